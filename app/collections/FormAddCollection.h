#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillby {

class IMessageBoxes;

// The name a collection gets when it is added or renamed.
class IAddCollectionDialog {
public:
    virtual ~IAddCollectionDialog() = default;
    // Shows the dialog modally with this caption and text; the accepted name, empty for a cancel.
    // `taken` refuses a name the user already has.
    virtual std::string AskName(const QString& caption, const QString& text,
                                std::function<bool(const std::string&)> taken) = 0;
};

// TFormAddCollection: "Enter collection name", OK and Cancel. OK refuses a name that is taken
// (the unchanged old name of a rename included) and stays open; an empty name closes with an
// empty result, which callers treat as a cancel.
class TFormAddCollection : public QDialog, public IAddCollectionDialog {
    Q_OBJECT
public:
    explicit TFormAddCollection(IMessageBoxes& messages, QWidget* parent = nullptr);

    std::string AskName(const QString& caption, const QString& text,
                        std::function<bool(const std::string&)> taken) override;

    // The parts AskName uses, for a test that drives the dialog without a nested event loop.
    void Prepare(const QString& caption, const QString& text, std::function<bool(const std::string&)> taken);
    const QString& ResultName() const { return resultName_; }

    void ButtonOKClick();
    void ButtonCancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    IMessageBoxes& messages_;
    QLabel* label_ = nullptr;
    QLineEdit* editCollection_ = nullptr;
    QPushButton* buttonOk_ = nullptr;
    QPushButton* buttonCancel_ = nullptr;
    std::function<bool(const std::string&)> taken_;
    QString resultName_;
};

}  // namespace quillby
