#pragma once

#include <QDialog>

class QLabel;

namespace quillby {

// About Quillby E-Library, with the program's version.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    // "Version  " (two blanks) and the file version; "Version  " alone when there is none.
    static QString VersionLine(const QString& fileVersion);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* label1_;
    QLabel* label5_;
    QLabel* label6_;
};

}  // namespace quillby
