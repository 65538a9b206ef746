#pragma once

#include <QProxyStyle>

namespace quillby {

// The platform's style, with the toolbar extension arrows read as the PNG pictures they are.
// The menu bar asks for one when it is made; the base style adds it to the icon by file name,
// and Qt finds the format of such a file by loading every image format plugin (and the
// libraries behind them), while the first window is still being built.
class ProgramStyle final : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace quillby
