/*
 * Builds the update dialog by hand, with widgets at fixed positions, and shows each
 * UpdateDialogModel::View it is given through Render. Clicking the button reports BtnDlClick to
 * events_ and then closes the dialog. Showing and closing report FormShow and FormClose when
 * events_ is set.
 */
#include "app/update/TfrmAutoUpdt.h"

#include <algorithm>

#include "app/widgets/FormParts.h"
#include "app/widgets/Text.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>

#include <limits>

namespace quillby {
namespace {

QString Text(const std::string& utf8)
{
    return Q(utf8);
}

}  // namespace

TfrmAutoUpdt::TfrmAutoUpdt(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAutoUpdt"));
    setWindowTitle(QStringLiteral("Check For Update"));
    // The fixed 378 by 108 size matches the status bar placed at y 88 (108 - 20) below.
    setFixedSize(378, 108);

    lblInform_ = new QLabel(this);
    lblInform_->setObjectName(QStringLiteral("lblInform"));
    lblInform_->setGeometry(8, 8, 362, 22);
    QFont thai = lblInform_->font();
    thai.setFamilies({QStringLiteral("Loma"), QStringLiteral("Garuda")});  // Thai faces of fonts-thai-tlwg
    lblInform_->setFont(thai);

    pgbDL_ = new QProgressBar(this);
    pgbDL_->setObjectName(QStringLiteral("pgbDL"));
    pgbDL_->setGeometry(8, 34, 362, 16);
    pgbDL_->setTextVisible(false);

    // Starts with the model's design caption; Render replaces it.
    btnDl_ = new QPushButton(Q(UpdateDialogModel::kCaptionDesign), this);
    btnDl_->setObjectName(QStringLiteral("btnDl"));
    btnDl_->setGeometry(290, 56, 80, 26);
    connect(btnDl_, &QPushButton::clicked, this, [this] {
        if (events_)
            events_->BtnDlClick();
        // The dialog closes after every click, whether or not events_ is set.
        close();
    });

    cbxAutoStart_ = new QCheckBox(QStringLiteral("Automatically Check for Update"), this);
    cbxAutoStart_->setObjectName(QStringLiteral("cbxAutoStart"));
    cbxAutoStart_->setGeometry(8, 60, 200, 20);
    cbxAutoStart_->setChecked(true);
    // Hidden, yet Render still sets its tick from the view.
    cbxAutoStart_->setVisible(false);

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("StatusBar1"));
    statusBar_->setSizeGripEnabled(false);
    statusBar_->setGeometry(0, 108 - 20, 378, 20);
    panel0_ = new QLabel(statusBar_);
    panel0_->setObjectName(QStringLiteral("StatusBar1Panel0"));
    // Wide enough for the longest of its texts in the label's own font.
    int widest = 80;
    // Example: a 100-pixel text with margin 0 gives 108. The panel never goes below 80.
    for (const char* text : {UpdateDialogModel::kPanelConnected, UpdateDialogModel::kPanelNotConnected})
        widest = std::max(widest, panel0_->fontMetrics().horizontalAdvance(Q(text)) + 2 * panel0_->margin() + 8);
    panel0_->setFixedWidth(widest);
    panel1_ = new QLabel(statusBar_);
    panel1_->setObjectName(QStringLiteral("StatusBar1Panel1"));
    panel1_->setMinimumWidth(50);
    statusBar_->addWidget(panel0_);
    // Stretch 1 gives the second panel the rest of the bar's width.
    statusBar_->addWidget(panel1_, 1);
}

void TfrmAutoUpdt::Render(const UpdateDialogModel::View& view)
{
    btnDl_->setText(Text(view.caption));
    lblInform_->setText(Text(view.inform));
    switch (view.colour) {
    case UpdateDialogModel::Colour::Blue:
        lblInform_->setStyleSheet(QStringLiteral("color: blue;"));
        break;
    case UpdateDialogModel::Colour::Red:
        lblInform_->setStyleSheet(QStringLiteral("color: red;"));
        break;
    case UpdateDialogModel::Colour::Default:
        lblInform_->setStyleSheet(QString());
        break;
    }
    panel0_->setText(Text(view.panel0));
    panel1_->setText(Text(view.panel1));
    cbxAutoStart_->setChecked(view.autoStartTicked);
    // The bar counts in whatever unit keeps the size within its int range.
    std::uint64_t value = view.barValue;
    std::uint64_t maximum = view.barMaximum;
    // Example: a maximum of 3 000 000 000 exceeds 2 147 483 647, so the maximum and the value are
    // both divided once by 1024, and the maximum becomes 2 929 687.
    while (maximum > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
        value /= 1024;
        maximum /= 1024;
    }
    pgbDL_->setRange(0, static_cast<int>(maximum));
    // The value is capped at the maximum so the bar never reads past full.
    pgbDL_->setValue(static_cast<int>(std::min(value, maximum)));
}

void TfrmAutoUpdt::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as a restore from the window system, neither recentres nor reports
    // FormShow. Only a show the program asks for does.
    if (event->spontaneous())
        return;
    CentreOnScreen(this);
    if (events_)
        events_->FormShow();
}

void TfrmAutoUpdt::done(int result)
{
    // FormClose goes out only while the dialog is visible, so done on an already hidden dialog
    // stays silent.
    if (isVisible() && events_)
        events_->FormClose();
    QDialog::done(result);
}

}  // namespace quillby
