#pragma once

#include "app/update/UpdateDialogModel.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QStatusBar;
class QCheckBox;
class QPushButton;

namespace quillby {

// What the update dialog's events do; the update area answers them.
class IUpdateDialogEvents {
public:
    virtual ~IUpdateDialogEvents() = default;
    virtual void FormShow() = 0;
    virtual void BtnDlClick() = 0;
    virtual void FormClose() = 0;
};

// The update dialog "Check For Update": a message line, a progress bar, a status bar of two panels
// and one button whose caption is the dialog's state. It only shows what UpdateDialogModel says
// and passes its events on.
class TfrmAutoUpdt : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAutoUpdt(QWidget* parent = nullptr);

    void SetEvents(IUpdateDialogEvents* events) { events_ = events; }
    void Render(const UpdateDialogModel::View& view);

protected:
    void showEvent(QShowEvent* event) override;
    // Every way the dialog closes (its button, the title bar, Escape) ends here.
    void done(int result) override;

private:
    IUpdateDialogEvents* events_ = nullptr;
    QLabel* lblInform_ = nullptr;
    QProgressBar* pgbDL_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* panel0_ = nullptr;
    QLabel* panel1_ = nullptr;
    QCheckBox* cbxAutoStart_ = nullptr;
    QPushButton* btnDl_ = nullptr;
};

}  // namespace quillby
