#pragma once

#include <QDialog>

#include "app/mainwindow/MainCloseFlow.h"

namespace quillby {

// The close-book dialog: Close, Cancel or Back to Shelf while a book is open.
class TCloseDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCloseDlg(QWidget* parent = nullptr);

    CloseChoice Choice = CloseChoice::None;

    // Shown modally, centred on its parent; the answer is Choice.
    CloseChoice Ask();

    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace quillby
