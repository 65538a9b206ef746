/*
 * Shows the lite reader's book one or two pages at a time: a key goes through PageAfterKey into
 * GoToPage, which clamps the page, updates the label and asks the renderer for the pages on
 * screen. Each rendered spread comes back from the render thread, queued to ShowSpread, which
 * keeps only the newest request's image and repaints. Leaving, by either button or a close, runs
 * Leave once, which queues the database writes and, when syncing, the page report on the shared
 * LiteBackground.
 */
#include "readers/lite/LiteReaderWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <optional>

#include "core/db/LocalDatabase.h"
#include "core/deploy/DeploymentSettings.h"
#include "core/state/Global.h"
#include "core/util/DebugLog.h"
#include "core/util/TimeStamp.h"
#include "core/ws/DeployedStoreClient.h"
#include "engines/browser/MediaListUrl.h"
#include "engines/textures/ColourFilters.h"
#include "readers/ReaderEntryPoints.h"
#include "readers/lite/LiteBackground.h"
#include "readers/lite/LiteMediaViewer.h"
#include "readers/lite/LiteSpreadRenderer.h"

namespace quillby::lite {

namespace {

constexpr int kBarHeight = 40;
constexpr int kGap = 8;

// Night and day modes have their own backdrops; any other colour mode value gets the third.
QColor Backdrop(int colourMode)
{
    if (colourMode == kNightColours)
        return QColor(0x20, 0x20, 0x20);
    if (colourMode == kDayColours)
        return QColor(0xe6, 0xe6, 0xe6);
    return QColor(0xd9, 0xcf, 0xb8);
}

}  // namespace

LiteReaderWindow::LiteReaderWindow(LiteBook book, LiteBackground& background)
    : book_(std::move(book)), background_(background)
{
    setObjectName(QStringLiteral("LiteReaderWindow"));
    // Closing the window also deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(book_.windowTitle));
    setFocusPolicy(Qt::StrongFocus);
    resize(1000, 800);
    view_ = LiteView {book_.pageCount, book_.twoPages, book_.rightToLeft};
    renderer_ = std::make_unique<LiteSpreadRenderer>(
        LiteBookFiles {book_.bookId, book_.bookFolder, book_.pageCount, book_.packSize, book_.rightToLeft},
        [this](std::uint64_t serial, QImage spread) {
            // The render thread is joined before this window goes, so the call can be posted to it.
            QMetaObject::invokeMethod(
                this, [this, serial, spread = std::move(spread)] { ShowSpread(serial, spread); }, Qt::QueuedConnection);
        });

    bar_ = new QWidget(this);
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(kGap, 4, kGap, 4);
    auto* back = new QPushButton(QStringLiteral("Continue in the normal reader"), bar_);
    back->setObjectName(QStringLiteral("continueInNormalReader"));
    // Without focus the buttons never take the arrow keys or Space, so those keys keep reaching
    // keyPressEvent.
    back->setFocusPolicy(Qt::NoFocus);
    connect(back, &QPushButton::clicked, this, &LiteReaderWindow::ContinueInNormalReader);
    auto* multimedia = new QPushButton(QStringLiteral("Open mulimedia"), bar_);
    multimedia->setObjectName(QStringLiteral("openMultimedia"));
    multimedia->setFocusPolicy(Qt::NoFocus);
    multimedia->setVisible(book_.hasMultimedia);
    connect(multimedia, &QPushButton::clicked, this, &LiteReaderWindow::OpenMultimedia);
    pageNumber_ = new QLabel(bar_);
    pageNumber_->setObjectName(QStringLiteral("pageNumber"));
    row->addWidget(back);
    row->addWidget(multimedia);
    row->addStretch();
    row->addWidget(pageNumber_);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Backdrop(book_.colourMode));
    // White text on the dark night backdrop, black on the others.
    colours.setColor(QPalette::WindowText, book_.colourMode == kNightColours ? Qt::white : Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);
    // This first request uses the 1000x800 size set above; a later resize asks again only if the
    // page area's size differs.
    GoToPage(book_.startPage);
}

LiteReaderWindow::~LiteReaderWindow() = default;

void LiteReaderWindow::GoToPage(int page)
{
    page_ = ClampPage(page, book_.pageCount);
    ShowPageNumber();
    RequestSpread();
}

void LiteReaderWindow::ShowPageNumber()
{
    pageNumber_->setText(QStringLiteral("%1 / %2").arg(page_).arg(book_.pageCount));
}

QRect LiteReaderWindow::PageArea() const
{
    // Example: a 1000x800 window gives QRect(8, 48, 984, 744), below the 40-pixel bar.
    return QRect(kGap, kBarHeight + kGap, width() - 2 * kGap, height() - kBarHeight - 2 * kGap);
}

void LiteReaderWindow::RequestSpread()
{
    const QSize area = PageArea().size();
    const std::vector<int> pages = PagesOnScreen(view_, page_);
    // Example key "984x744:6:5" for pages 5 and 6 of a right-to-left book; an unchanged key (a
    // resize to the same size, or a turn clamped to the same page) starts no new render.
    QString key = QStringLiteral("%1x%2").arg(area.width()).arg(area.height());
    for (int page : pages)
        key += QStringLiteral(":%1").arg(page);
    if (key == requestedKey_)
        return;
    requestedKey_ = key;
    // The serial rises with every request, so ShowSpread can drop any spread that arrives for an
    // older one.
    renderer_->Request(SpreadRequest {++requestedSerial_, pages, area, book_.colourMode});
}

void LiteReaderWindow::ShowSpread(std::uint64_t serial, const QImage& spread)
{
    if (serial != requestedSerial_)
        return;  // overtaken by a later page or size
    spread_ = spread;
    update();
}

void LiteReaderWindow::resizeEvent(QResizeEvent* event)
{
    bar_->setGeometry(0, 0, width(), kBarHeight);
    RequestSpread();
    QWidget::resizeEvent(event);
}

void LiteReaderWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Until the first spread arrives spread_ is a null image and only the backdrop shows.
    painter.drawImage(PageArea().topLeft(), spread_);
}

void LiteReaderWindow::keyPressEvent(QKeyEvent* event)
{
    // Up and Down turn like PageUp and PageDown, Space turns forward; every other key goes to
    // QWidget.
    std::optional<TurnKey> key;
    switch (event->key()) {
    case Qt::Key_Left:
        key = TurnKey::Left;
        break;
    case Qt::Key_Right:
        key = TurnKey::Right;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_Up:
        key = TurnKey::PageUp;
        break;
    case Qt::Key_PageDown:
    case Qt::Key_Down:
    case Qt::Key_Space:
        key = TurnKey::PageDown;
        break;
    case Qt::Key_Home:
        key = TurnKey::Home;
        break;
    case Qt::Key_End:
        key = TurnKey::End;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    GoToPage(PageAfterKey(view_, page_, *key));
}

void LiteReaderWindow::Leave(Leaving how)
{
    // Runs once: the button calls Leave(HandedBack) and then close(), whose closeEvent calls
    // Leave(Closed) and stops here, so the hand-back is what gets written.
    if (left_)
        return;
    left_ = true;
    const std::string page = std::to_string(page_);
    // The lambda captures copies only, not this, so the write can still run after the window is
    // gone.
    background_.PostWrite([databasePath = book_.databasePath, userName = book_.userName, bookId = book_.bookId, page,
                           now = LocalStamp(std::chrono::system_clock::now()), how](const CancelToken&) {
        const LocalDatabase database(databasePath);
        database.SetBookField(userName, "current_page", bookId, page);
        database.SetBookField(userName, "last_open_date", bookId, now);
        // A failing user-field write is logged, and the next write still runs.
        const auto write = [&database](const char* column, const char* value) {
            try {
                database.SetUserField(column, value);
            } catch (const std::exception& error) {
                DebugLog(std::string("lite reader: ") + error.what());
            }
        };
        // The program acts on "1" once its window is active again; a "2" after it would cancel it.
        if (how == Leaving::HandedBack) {
            write("lite_mode", "0");
            write("mode_switching", "1");
        } else {
            write("mode_switching", "2");
        }
    });
    // Without sync only the database writes are made.
    if (!book_.sync)
        return;
    // The reply changes nothing here. The client is the report's own, from the deployment settings
    // beside the program, with no proxy of its own.
    background_.PostReport([token = book_.token, page, bookId = book_.bookId](const CancelToken& cancel) {
        TGlobal global;
        DeployedStoreClient client(global);
        // The job's cancel token is handed to the call, so AwaitIdle's cancel can reach it.
        client.Client().WsSetReadingPagePdf(token, page, bookId, &cancel);
    });
}

void LiteReaderWindow::ContinueInNormalReader()
{
    Leave(Leaving::HandedBack);
    close();
}

void LiteReaderWindow::OpenMultimedia()
{
    // The address carries the token: it goes to the viewer and nowhere else (no log).
    const std::string address =
        MediaListUrl(GetDeploymentSettings().storeWebHost, book_.token, book_.bookId, std::to_string(page_))
            .toString(QUrl::FullyEncoded)
            .toStdString();
    // On success nothing more happens; otherwise the reader sees the library-failed text.
    if (OpenMediaList(address))
        return;
    // Not modal: the reader keeps reading while the message shows.
    auto* message = new QMessageBox(QMessageBox::Warning, windowTitle(), QString::fromUtf8(readers::kLibraryFailedText),
                                    QMessageBox::Ok, this);
    message->setObjectName(QStringLiteral("mediaViewerFailed"));
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->setWindowModality(Qt::NonModal);
    message->show();
}

void LiteReaderWindow::closeEvent(QCloseEvent* event)
{
    Leave(Leaving::Closed);
    // Accepting lets the close go ahead, and WA_DeleteOnClose then deletes the window.
    event->accept();
}

}  // namespace quillby::lite
