// The toolbar's, the menus' and the keys' operations on the book view.
#include <QLineEdit>
#include <QSlider>

#include "app/reading/ErrorReport.h"
#include "app/reading/pdf/PdfScreen.h"
#include "app/reading/pdf/ZoomRules.h"
#include "app/seams/AppServices.h"
#include "core/util/TextUtil.h"
#include "engines/bookview/GLBookRenderer.h"

namespace quillby {

// Before Attach, links_ is null, so only the view changes and users.doublePageMode is not stored.
void PdfScreen::Singlepage1Click()
{
    if (bookView_)
        bookView_->SetPagesPerRow(1);
    if (links_)
        links_->users.Set("doublePageMode", "0");
}

void PdfScreen::Twopage1Click()
{
    if (bookView_)
        bookView_->SetPagesPerRow(2);
    if (links_)
        links_->users.Set("doublePageMode", "1");
}

void PdfScreen::ButtonBackwardClick()
{
    if (bookView_)
        bookView_->PreviousPage();
}

void PdfScreen::ButtonForwardClick()
{
    if (bookView_)
        bookView_->NextPage();
}

void PdfScreen::Previoussectionup1Click()
{
    if (bookView_)
        bookView_->PreviousSection();
}

void PdfScreen::Nextsectiondown1Click()
{
    if (bookView_)
        bookView_->NextSection();
}

// The fit result goes only into the zoom box text; the track bar keeps its old position.
void PdfScreen::ButtonViewWidthClick()
{
    if (bookView_)
        toolbar_.zoomBox->setText(QString::number(bookView_->FitWidth()));
}

void PdfScreen::ButtonViewHeightClick()
{
    if (bookView_)
        toolbar_.zoomBox->setText(QString::number(bookView_->FitHeight()));
}

// SetZoomPosition moves the track bar, whose change handler updates the view and the zoom box.
void PdfScreen::ButtonZoomInClick()
{
    SetZoomPosition(pdfreading::ZoomIn(toolbar_.zoomTrack->value()));
}

void PdfScreen::ButtonZoomOutClick()
{
    SetZoomPosition(pdfreading::ZoomOut(toolbar_.zoomTrack->value()));
}

void PdfScreen::EditZoomEnter()
{
    const std::optional<int> position = pdfreading::ZoomBoxValue(toolbar_.zoomBox->text().toStdString());
    // Rejected text gets the error report and stays in the box unchanged.
    if (!position) {
        ReportNotWholeNumber(toolbar_.zoomBox->text());
        return;
    }
    // The box is rewritten with the number as parsed, before the zoom follows it.
    toolbar_.zoomBox->setText(QString::number(*position));
    SetZoomPosition(*position);
    // The keys go back to the book, so arrows and page keys turn pages again.
    panelBookView_->setFocus();
}

void PdfScreen::EditPageNumberEnter()
{
    const QString text = toolbar_.pageBox->text();
    // An empty box is ignored without any error report.
    if (text.isEmpty())
        return;
    // Text that is not a number gets an error, but a number outside the book is dropped quietly
    // below.
    if (!WholeNumber<int>(text.toStdString())) {
        ReportNotWholeNumber(text);
        return;
    }
    // A page the book does not have goes nowhere, and the keys go back to the book all the same.
    const std::optional<int> page = session_.PageBoxTarget(text.toStdString());
    if (page && bookView_)
        bookView_->GoToPage(*page, true, false);
    panelBookView_->setFocus();
}

void PdfScreen::ReportNotWholeNumber(const QString& text)
{
    // Nothing changes: the box keeps the text and the keys, to be put right.
    if (links_)
        ShowErrorReport(links_->messages, this, ConversionErrorText(text));
}

void PdfScreen::TypeIntoPageBox(QChar digit)
{
    // Keys that are not digits leave the page box untouched.
    if (!digit.isDigit())
        return;
    // The first digit replaces the box's contents, and later ones append: with "12" shown, typing
    // 3 then 4 gives "34".
    if (!toolbar_.pageBox->hasFocus()) {
        toolbar_.pageBox->setFocus();
        toolbar_.pageBox->clear();
    }
    toolbar_.pageBox->insert(QString(digit));
}

}  // namespace quillby
