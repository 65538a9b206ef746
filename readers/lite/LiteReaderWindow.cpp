#include "readers/lite/LiteReaderWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QThreadPool>
#include <algorithm>
#include <ctime>
#include <optional>

#include "core/db/LocalDatabase.h"
#include "core/deploy/DeploymentSettings.h"
#include "core/state/Global.h"
#include "core/util/DebugLog.h"
#include "core/ws/DeployedStoreClient.h"
#include "engines/browser/MediaListUrl.h"
#include "engines/render/TMuRenderer.h"
#include "engines/textures/ColourFilters.h"
#include "readers/ReaderEntryPoints.h"
#include "readers/lite/LiteMediaViewer.h"

namespace quillby::lite {

namespace {

constexpr int kBarHeight = 40;
constexpr int kGap = 8;

QColor Backdrop(int colourMode)
{
    if (colourMode == kNightColours)
        return QColor(0x20, 0x20, 0x20);
    if (colourMode == kDayColours)
        return QColor(0xe6, 0xe6, 0xe6);
    return QColor(0xd9, 0xcf, 0xb8);
}

std::string Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[16] {};
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

// The store client of the reports: built once, from the deployment settings beside the program,
// with no proxy of its own.
StoreClient& ReportClient()
{
    static TGlobal global;
    static DeployedStoreClient client(global);
    return client.Client();
}

}  // namespace

LiteReaderWindow::LiteReaderWindow(LiteBook book) : book_(std::move(book)), renderer_(std::make_unique<TMuRenderer>())
{
    setObjectName(QStringLiteral("LiteReaderWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(book_.windowTitle));
    setFocusPolicy(Qt::StrongFocus);
    resize(1000, 800);
    view_ = LiteView {book_.pageCount, book_.twoPages, book_.rightToLeft};
    renderer_->Open(book_.bookId, book_.pageCount, book_.packSize, book_.bookFolder, book_.rightToLeft);

    bar_ = new QWidget(this);
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(kGap, 4, kGap, 4);
    auto* back = new QPushButton(QStringLiteral("Continue in the normal reader"), bar_);
    back->setObjectName(QStringLiteral("continueInNormalReader"));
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
    colours.setColor(QPalette::WindowText, book_.colourMode == kNightColours ? Qt::white : Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);
    GoToPage(book_.startPage);
}

LiteReaderWindow::~LiteReaderWindow() = default;

void LiteReaderWindow::GoToPage(int page)
{
    page_ = ClampPage(page, book_.pageCount);
    ShowPageNumber();
    update();
}

void LiteReaderWindow::ShowPageNumber()
{
    pageNumber_->setText(QStringLiteral("%1 / %2").arg(page_).arg(book_.pageCount));
}

QRect LiteReaderWindow::PageArea() const
{
    return QRect(kGap, kBarHeight + kGap, width() - 2 * kGap, height() - kBarHeight - 2 * kGap);
}

const QImage& LiteReaderWindow::Spread()
{
    const QRect area = PageArea();
    const std::vector<int> pages = PagesOnScreen(view_, page_);
    QString key = QStringLiteral("%1x%2").arg(area.width()).arg(area.height());
    for (int page : pages)
        key += QStringLiteral(":%1").arg(page);
    if (key == spreadKey_)
        return spread_;
    spreadKey_ = key;
    spread_ = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    spread_.fill(Qt::transparent);
    if (area.width() <= 0 || area.height() <= 0)
        return spread_;
    // Each page fitted into its share of the width and the whole height, the spread centred.
    const int share = (area.width() - kGap * (static_cast<int>(pages.size()) - 1)) / static_cast<int>(pages.size());
    std::vector<QImage> images;
    int total = 0;
    for (int page : pages) {
        const PageExtent extent = renderer_->PageSize(page);
        QImage image;
        if (extent.width > 0 && extent.height > 0) {
            const double scale =
                std::min(static_cast<double>(share) / extent.width, static_cast<double>(area.height()) / extent.height);
            const int w = std::max(1, static_cast<int>(extent.width * scale));
            const int h = std::max(1, static_cast<int>(extent.height * scale));
            Bitmap32 bitmap;
            if (renderer_->RenderPage(page, w, h, bitmap)) {
                ApplyColourMode(bitmap, book_.colourMode);
                image = QImage(bitmap.pixels.data(), bitmap.width, bitmap.height,
                               static_cast<qsizetype>(bitmap.RowBytes()), QImage::Format_RGBA8888)
                            .copy();
            }
        }
        total += image.isNull() ? share : image.width();
        images.push_back(image);
    }
    total += kGap * (static_cast<int>(pages.size()) - 1);
    QPainter painter(&spread_);
    int x = (area.width() - total) / 2;
    for (const QImage& image : images) {
        if (image.isNull()) {
            x += share + kGap;
            continue;
        }
        painter.drawImage(x, (area.height() - image.height()) / 2, image);
        x += image.width() + kGap;
    }
    return spread_;
}

void LiteReaderWindow::paintEvent(QPaintEvent*)
{
    bar_->setGeometry(0, 0, width(), kBarHeight);
    QPainter painter(this);
    painter.drawImage(PageArea().topLeft(), Spread());
}

void LiteReaderWindow::keyPressEvent(QKeyEvent* event)
{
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

void LiteReaderWindow::StorePage()
{
    if (stored_)
        return;
    stored_ = true;
    const LocalDatabase database(book_.databasePath);
    const std::string page = std::to_string(page_);
    database.SetBookField(book_.userName, "current_page", book_.bookId, page);
    database.SetBookField(book_.userName, "last_open_date", book_.bookId, Now());
    if (!book_.sync)
        return;
    // Off the user-interface thread; the reply changes nothing here.
    QThreadPool::globalInstance()->start([token = book_.token, page, bookId = book_.bookId] {
        try {
            ReportClient().WsSetReadingPagePdf(token, page, bookId);
        } catch (const std::exception&) { }
    });
}

void LiteReaderWindow::WriteUserColumn(const char* column, const char* value)
{
    try {
        LocalDatabase(book_.databasePath).SetUserField(column, value);
    } catch (const std::exception& error) {
        DebugLog(std::string("lite reader: ") + error.what());
    }
}

void LiteReaderWindow::ContinueInNormalReader()
{
    StorePage();
    WriteUserColumn("lite_mode", "0");
    WriteUserColumn("mode_switching", "1");
    handedBack_ = true;
    close();
}

void LiteReaderWindow::OpenMultimedia()
{
    // The address carries the token: it goes to the viewer and nowhere else (no log).
    const std::string address =
        MediaListUrl(GetDeploymentSettings().storeWebHost, book_.token, book_.bookId, std::to_string(page_))
            .toString(QUrl::FullyEncoded)
            .toStdString();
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
    StorePage();
    // The program acts on "1" once its window is active again; a "2" now would cancel it.
    if (!handedBack_)
        WriteUserColumn("mode_switching", "2");
    event->accept();
}

}  // namespace quillby::lite
