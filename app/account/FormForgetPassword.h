#pragma once

#include <QDialog>

namespace quillby {

// The forgotten-password form: created with the account dialogs and never opened (the login asks
// the store for a new password itself), so it holds no browser view.
class TFormForget : public QDialog {
    Q_OBJECT
public:
    explicit TFormForget(QWidget* parent = nullptr);
};

}  // namespace quillby
