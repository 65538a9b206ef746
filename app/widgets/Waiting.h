#pragma once

#include <QWidget>

class QLabel;

namespace quillby {

// The please-wait form shown while the shelf is synchronised.
class TWaiting : public QWidget {
    Q_OBJECT
public:
    explicit TWaiting(QWidget* parent = nullptr);

    // The synchronisation shows this form only while the field is set.
    bool ShowOnSync = false;

    void ShowSyncLine(bool synchronising);

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QLabel* labelSync_;
    QLabel* labelInit_;
    QLabel* animator_;
    int frame_ = 0;
    int animationTimer_ = 0;
};

}  // namespace quillby
