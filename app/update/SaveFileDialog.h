#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace quillby {

// Where to save a file, asked of the user (tests answer it without a display).
class ISaveFileDialog {
public:
    virtual ~ISaveFileDialog() = default;
    // `fileName` is proposed, `filter` is a pattern such as "*.exe"; an existing file is only
    // chosen after the user agreed to overwrite it. Nothing when the user cancelled.
    virtual std::optional<QString> Choose(QWidget* owner, const QString& fileName, const QString& filter) = 0;
};

class QtSaveFileDialog final : public ISaveFileDialog {
public:
    std::optional<QString> Choose(QWidget* owner, const QString& fileName, const QString& filter) override;
};

}  // namespace quillby
