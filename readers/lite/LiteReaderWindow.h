#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "readers/lite/LitePageTurn.h"

class QLabel;
class QPushButton;

namespace quillby::lite {

class LiteBackground;
class LiteSpreadRenderer;

// What start_read_book hands the lite reader.
struct LiteBook {
    std::string bookFolder;
    std::string userName;
    std::string windowTitle;
    std::string bookId;
    std::string databasePath;
    int pageCount = 0;
    int packSize = 0;
    int startPage = 1;
    bool rightToLeft = false;
    bool twoPages = false;
    int colourMode = 0;
    std::string token;
    bool sync = false;
    bool hasMultimedia = false;  // the book has a structure: its multimedia list can be opened
};

// The lite reader's window: the book's pages from the pack files, one or two at a time, turned
// with the arrow keys. A render thread makes each spread; painting draws the last one that arrived.
// On every close it stores the page; it tells the program it closed (users.mode_switching "2") or
// that the user wants the normal reader (users.lite_mode "0", mode_switching "1"), always after
// the page, which the program reads next. These writes and the page's report to the store run in
// `background`, never on the window's thread.
// A book with a structure has its own multimedia button, opening the list at the page on screen.
class LiteReaderWindow : public QWidget {
    Q_OBJECT
public:
    LiteReaderWindow(LiteBook book, LiteBackground& background);
    ~LiteReaderWindow() override;

    int Page() const { return page_; }
    void GoToPage(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Leaving { Closed, HandedBack };
    void ContinueInNormalReader();
    void OpenMultimedia();
    // Stores the page, then writes how the reader left; then reports the page when syncing.
    void Leave(Leaving how);
    QRect PageArea() const;
    // Asks the render thread for the pages on screen at the page area's size, once per change.
    void RequestSpread();
    void ShowSpread(std::uint64_t serial, const QImage& spread);
    void ShowPageNumber();

    LiteBook book_;
    LiteBackground& background_;
    LiteView view_;
    int page_ = 1;
    bool left_ = false;
    QWidget* bar_ = nullptr;
    QLabel* pageNumber_ = nullptr;
    QImage spread_;  // the last spread that arrived
    QString requestedKey_;
    std::uint64_t requestedSerial_ = 0;
    std::unique_ptr<LiteSpreadRenderer> renderer_;  // last: its thread stops before the rest goes
};

}  // namespace quillby::lite
