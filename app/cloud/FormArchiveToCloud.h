#pragma once

#include <QDialog>

class QRadioButton;

namespace quillby {

// TFormArchiveToCloud: what happens to the books of the old archive. It closes only through
// Confirm: Escape and the window manager's close are ignored. It has no disabled owner, so it
// can be answered while the main window is still disabled and minimised at the shelf set-up.
class TFormArchiveToCloud : public QDialog {
    Q_OBJECT
public:
    explicit TFormArchiveToCloud(QWidget* parent = nullptr);

    // 1 My Cloud, 2 My Shelf, 3 a new collection.
    int GetChoice() const { return choice_; }
    void OnDialogConfirm();

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Choose(int choice);

    QRadioButton* choices_[3] {};
    int choice_ = 1;
    bool confirmed_ = false;
};

}  // namespace quillby
