#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <string>

#include "readers/lite/LitePageTurn.h"

class QLabel;
class QPushButton;

namespace quillby {

class TMuRenderer;

namespace lite {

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

// The lite reader's window: the book's pages painted with QPainter from the pack files, one or
// two at a time, turned with the arrow keys. On every close it stores the page; it tells the
// program it closed (users.mode_switching "2") or that the user wants the normal reader
// (users.lite_mode "0", mode_switching "1"), always after the page, which the program reads next.
// A book with a structure has its own multimedia button, opening the list at the page on screen.
class LiteReaderWindow : public QWidget {
    Q_OBJECT
public:
    explicit LiteReaderWindow(LiteBook book);
    ~LiteReaderWindow() override;

    int Page() const { return page_; }
    void GoToPage(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ContinueInNormalReader();
    void OpenMultimedia();
    void StorePage();
    void WriteUserColumn(const char* column, const char* value);
    QRect PageArea() const;
    // The pages on screen at the page area's size, in the colour mode (rendered once per change).
    const QImage& Spread();
    void ShowPageNumber();

    LiteBook book_;
    LiteView view_;
    int page_ = 1;
    bool handedBack_ = false;
    bool stored_ = false;
    std::unique_ptr<TMuRenderer> renderer_;
    QWidget* bar_ = nullptr;
    QLabel* pageNumber_ = nullptr;
    QImage spread_;
    QString spreadKey_;
};

}  // namespace lite
}  // namespace quillby
