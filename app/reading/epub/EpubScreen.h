#pragma once

#include <QWidget>

class QTreeWidget;

namespace quillby {

// The EPUB reading screen (PanelEpub): the toolbar with the font box, the table of contents and
// the chapter browser.
class EpubScreen : public QWidget {
    Q_OBJECT
public:
    explicit EpubScreen(QWidget* parent);

    // The screen's part of TFormMain.FormResize.
    void LayOut();

private:
    QWidget* panelEpubHead_ = nullptr;
    QTreeWidget* treeEpub_ = nullptr;
    QWidget* chromiumEpub_ = nullptr;
};

}  // namespace quillby
