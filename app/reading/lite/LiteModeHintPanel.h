#pragma once

#include <QWidget>

namespace quillby {

// The lite-mode hint on the page-image screen (PanelLiteModeHint): a dark panel whose picture
// accepts the hint and whose small close button dismisses it. It is a frameless window of its own
// kept over its anchor's bottom-left corner: a plain child over the OpenGL book view is not drawn
// by the main window, which composes through OpenGL for its browser.
class LiteModeHintPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 404;
    static constexpr int kHeight = 141;
    static constexpr int kCloseSide = 29;

    explicit LiteModeHintPanel(QWidget* anchor);

    // At the anchor's left edge, its bottom one pixel above the anchor's, in front of the view.
    void ShowAtBottomLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void Accepted();
    void Closed();

private:
    void FollowAnchor();

    QWidget* anchor_;
};

}  // namespace quillby
