#pragma once

#include <QLineEdit>

class QTimer;

namespace quillby {

// EditSearchShelf: the placeholder text in silver italics while the box is idle and empty, and the
// delayed search: TimerSearchShelf ticks every 200 ms and the search runs on the 11th tick after
// the last key release (2.2 s), so typing does not query the database on every key.
class ShelfSearchBox : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kTickInterval = 200;
    static constexpr int kTicksBeforeSearch = 11;

    ShelfSearchBox(QWidget* parent, QTimer* searchTimer);

    // The text typed; the placeholder counts as none.
    std::string SearchText() const;
    void EditSearchShelfEnter();
    void EditSearchShelfExit();
    void EditSearchShelfKeyUp();
    void TimerSearchShelfTimer();
    // A sign-out drops a search still waiting to run.
    void StopSearchTimer();

signals:
    void SearchDue();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void ShowPlaceholder();

    QTimer* timer_;
    int ticks_ = 0;
};

}  // namespace quillby
