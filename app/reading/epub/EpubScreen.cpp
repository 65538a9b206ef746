#include "app/reading/epub/EpubScreen.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include "app/widgets/FormParts.h"

namespace quillby {

namespace {

constexpr int kToolbarHeight = 50;
constexpr int kContentsWidth = 260;

}  // namespace

EpubScreen::EpubScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelEpub"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#PanelEpub { background-color: white; }"));
    panelEpubHead_ = MakePanel(this, "PanelEpubHead", "QWidget#PanelEpubHead { background-color: white; }");
    const char* const buttons[][2] = {
        {"RzBmpButtonEpubBack", "ui-07.dat"},     {"RzBmpButtonEpubIndex", "ui-23.dat"},
        {"RzBmpButtonEpubPrev", "ui-10.dat"},     {"RzBmpButtonEpubPrevSection", "ui-11.dat"},
        {"RzBmpButtonNextSection", "ui-12.dat"},  {"RzBmpButtonEpubNext", "ui-13.dat"},
        {"RzBmpButtonEpubZoomOut", "ui-18.dat"},  {"RzBmpButtonEpubZoomIn", "ui-17.dat"},
        {"RzBmpButtonEpubDay", "ui-24.dat"},      {"RzBmpButtonEpubNight", "ui-25.dat"},
        {"RzBmpButtonEpubSepia", "ui-26.dat"},    {"RzBmpButtonFullEpub", "ui-16.dat"},
        {"RzBmpButtonContentTable", "ui-27.dat"},
    };
    int left = 8;
    for (const auto& entry : buttons) {
        MakePictureButton(panelEpubHead_, entry[0], entry[1], QRect(left, 7, 36, 36));
        left += 40;
    }
    auto* fonts = MakeChild<QComboBox>(panelEpubHead_, "RzComboBoxEpubFont", QRect(left + 8, 11, 140, 28));
    fonts->addItems({QStringLiteral("AngsanaUPC"), QStringLiteral("BrowalliaUPC"), QStringLiteral("CordiaUPC"),
                     QStringLiteral("FreesiaUPC"), QStringLiteral("IrisUPC")});
    fonts->setCurrentIndex(0);
    MakePictureButton(this, "RzBmpButtonExitFullEpub", "ui-28.dat", QRect(0, 0, 36, 36))->hide();
    treeEpub_ = new QTreeWidget(this);
    treeEpub_->setObjectName(QStringLiteral("RzTreeViewEpub"));
    treeEpub_->setHeaderHidden(true);
    chromiumEpub_ = MakePanel(this, "ChromiumEpub1", "QWidget#ChromiumEpub1 { background-color: white; }");
}

void EpubScreen::LayOut()
{
    const int W = width();
    const int H = height();
    panelEpubHead_->setGeometry(0, 0, W, kToolbarHeight);
    treeEpub_->setGeometry(0, kToolbarHeight, kContentsWidth, H - kToolbarHeight);
    chromiumEpub_->setGeometry(kContentsWidth, kToolbarHeight, W - kContentsWidth, H - kToolbarHeight);
}

}  // namespace quillby
