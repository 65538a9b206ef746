#pragma once

#include <QDialog>

#include "app/account/AccountWidgets.h"
#include "app/widgets/BusyCursor.h"

class QCloseEvent;
class QPushButton;

namespace quillby {

// What the account dialogs that send to the store share: while one of their requests runs the
// hourglass shows, the confirm button is off, and the dialog stays open whatever asks it to close
// (its close button, Esc, Cancel, or code calling done), since the request's answer belongs to
// this opening.
class AccountDialog : public QDialog {
    Q_OBJECT
public:
    bool Busy() const { return busyCursor_.On(); }

    void reject() override;
    void done(int result) override;

signals:
    // A store request finished and its message, if any, was shown (for tests and the test hook).
    void RequestFinished();

protected:
    explicit AccountDialog(QWidget* parent = nullptr);

    // The button that sends the request: off while Busy.
    void SetConfirmButton(QPushButton* button) { confirm_ = button; }
    void SetBusy(bool busy);
    // After the dialog has closed: what must not outlive the opening is emptied here.
    virtual void Closed(int result);

    // The fixed-size dialog's panel (Panel1) with its backdrop picture (Image1) stretched over it.
    QWidget* MakeBackdrop(QSize size, const char* picture);
    // A caption for a label found by its name; a missing label is skipped.
    void SetLabelText(const char* name, const QString& text);

    void closeEvent(QCloseEvent* event) override;

private:
    BusyCursor busyCursor_;
    QPushButton* confirm_ = nullptr;
};

}  // namespace quillby
