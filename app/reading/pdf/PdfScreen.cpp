#include "app/reading/pdf/PdfScreen.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRegion>
#include <QSlider>
#include <QTimer>

#include "app/reading/pdf/PageRendering.h"
#include "app/reading/pdf/PdfLayout.h"
#include "app/reading/pdf/PositionReports.h"
#include "app/seams/AppServices.h"
#include "app/tasks/BackgroundWork.h"
#include "app/tasks/UiTasks.h"
#include "engines/bookview/GLBookRenderer.h"

namespace quillby {

PdfScreen::PdfScreen(IBookTextureSource* textures, TAnimateThread* animations, QWidget* parent)
    : QWidget(parent), reports_(std::make_shared<ReportLedger>())
{
    setObjectName(QStringLiteral("PanelReader"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#PanelReader { background-color: #505050; }"));
    BuildToolbar();
    BuildPanels();
    BuildContextMenu();
    if (textures && animations) {
        // A window of its own, embedded in PanelBookView the first time the screen shows, so
        // the main window's own widgets are never composited through OpenGL.
        bookView_ = new GLBookRenderer(*textures, *animations);
        bookView_->setObjectName(QStringLiteral("BookView"));
    }
    ConnectControls();
}

PdfScreen::~PdfScreen()
{
    for (QWidget* tip : tips_.windows)
        tip->close();
    // Once attached, the view belongs to its container in PanelBookView.
    if (bookView_ && !bookView_->Container())
        delete bookView_;
}

void PdfScreen::Attach(Links links)
{
    links_ = std::make_unique<Links>(std::move(links));
    tasks_ = std::make_unique<UiTasks>(links_->pool, this);
    tasks_->RegisterWith(links_->work, "page-image start page");
    links_->work.Register({"page-image position reports", {}, [ledger = reports_] { return ledger->Finished(); }});
    if (links_->rendering)
        links_->rendering->SetOnPackDamaged([this](const std::string& bookId) {
            // The factory is in the middle of its hand-over: the book closes after it returns.
            QMetaObject::invokeMethod(
                this, [this, bookId] { PackDamaged(bookId); }, Qt::QueuedConnection);
        });
    if (links_->closeHintTimer)
        connect(links_->closeHintTimer, &QTimer::timeout, this, &PdfScreen::CloseTips);
    tips_.showTips->setChecked(links_->settings.Get("nuv show tips") != "0");
}

void PdfScreen::showEvent(QShowEvent* event)
{
    if (bookView_ && !bookView_->Container()) {
        // The view fixes its row width from the panel it joins: the panel takes the screen's
        // present size first. A page of the main window's stack gets its size only when it is
        // first shown, after the frame last laid it out; a view joined to the panel of that
        // earlier size fits its pages with a zoom far above the track bar's range.
        LayOut();
        bookView_->AttachToPanel(panelBookView_);
        StackOverBookView();
    }
    QWidget::showEvent(event);
}

void PdfScreen::StackOverBookView()
{
    // The book view is a native window, and a native window lies over every plain widget of the
    // main window. Its container is a native window itself (without making its ancestors
    // native); the panels shown over the view stay plain widgets (a native child of a window
    // that composes through OpenGL, as the main window does for its browser, is never flushed
    // and shows stale pixels), and the container leaves out the places they cover.
    QWidget* container = bookView_->Container();
    container->setAttribute(Qt::WA_DontCreateNativeAncestors);
    container->winId();
    for (QObject* child : children())
        if (child->isWidgetType())
            child->installEventFilter(this);
    UpdateBookViewMask();
}

void PdfScreen::UpdateBookViewMask()
{
    QWidget* container = bookView_ ? bookView_->Container() : nullptr;
    if (!container)
        return;
    // The container fills the panel (it may not have followed the panel's new size yet).
    const QRegion whole(panelBookView_->rect());
    QRegion shown = whole;
    for (QObject* child : children()) {
        auto* overlay = qobject_cast<QWidget*>(child);
        if (!overlay || overlay == panelBookView_ || overlay->isWindow() || !overlay->isVisibleTo(this))
            continue;
        shown -= QRect(panelBookView_->mapFrom(this, overlay->pos()), overlay->size());
    }
    // Both the container's window and the view's own window inside it are cut: the X server
    // does not clip a child window by its parent's shape.
    if (shown == whole) {
        container->clearMask();
        bookView_->setMask(QRegion());
    } else {
        container->setMask(shown);
        bookView_->setMask(shown);
    }
}

void PdfScreen::childEvent(QChildEvent* event)
{
    // Panels added later (the lite-mode hint) are left out of the view like the screen's own.
    if (event->added() && event->child()->isWidgetType() && bookView_ && bookView_->Container())
        event->child()->installEventFilter(this);
    QWidget::childEvent(event);
}

void PdfScreen::WheelTurned(int delta, bool ctrl)
{
    if (ctrl) {
        SetZoomPosition(layout::ZoomAfterWheel(toolbar_.zoomTrack->value(), delta));
    } else if (bookView_) {
        bookView_->ScrollByWheel(delta * 0.7);
    }
}

int PdfScreen::ZoomPosition() const
{
    return toolbar_.zoomTrack->value();
}

void PdfScreen::SetZoomPosition(int position)
{
    // The track bar's change handler sets the view's zoom and the zoom box; setting the same
    // position again still reaches the view.
    if (toolbar_.zoomTrack->value() == position) {
        if (bookView_)
            bookView_->SetZoom(position / 100.0);
        toolbar_.zoomBox->setText(QString::number(position));
    } else {
        toolbar_.zoomTrack->setValue(position);
    }
}

std::string PdfScreen::PageBoxText() const
{
    return toolbar_.pageBox->text().toStdString();
}

void PdfScreen::CloseBook()
{
    session_.Close();
    if (startTask_)
        startTask_->Cancel();
    startTask_.reset();
    if (bookView_)
        bookView_->CloseBook();
}

bool PdfScreen::MakeViewContextCurrent()
{
    return bookView_ && bookView_->MakeContextCurrent();
}

}  // namespace quillby
