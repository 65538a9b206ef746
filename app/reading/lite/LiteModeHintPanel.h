#pragma once

#include <QWidget>

namespace quillby {

// The lite-mode hint on the page-image screen (PanelLiteModeHint): a dark panel whose picture
// accepts the hint and whose small close button dismisses it.
class LiteModeHintPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 404;
    static constexpr int kHeight = 141;
    static constexpr int kCloseSide = 29;

    explicit LiteModeHintPanel(QWidget* parent);

    // At the parent's left edge, its bottom one pixel above the parent's, in front of the view.
    void ShowAtBottomLeft();

signals:
    void Accepted();
    void Closed();
};

}  // namespace quillby
