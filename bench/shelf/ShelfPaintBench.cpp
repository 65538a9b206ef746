// The painted thumbnail shelf over 10,000 books with 10,000 covers on disk, under Xvfb:
//   first paint: the shelf query, the build and the first paint of the visible rows, beside a bare
//     baseline that decodes the same visible covers and draws them into a picture of the same size;
//   scrolling: the time of a frame (scroll 115 pixels, repaint the whole view) over a page, beside
//     the bare drawing of the same number of already decoded covers;
//   memory: the process's resident size before the shelf and after every page was shown and scrolled through;
//   the test socket's `where` for a cover in sight, beside the bare listing of the shelf's books it reads.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_shelf_paint

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <stdexcept>

#include "app/shelf/ShelfQuery.h"
#include "app/shelf/ThumbnailShelf.h"
#include "app/sync/LibrarySync.h"
#include "app/testhook/ControlChecks.h"
#include "bench/shelf/BenchDatabase.h"
#include "core/db/LocalDatabase.h"

namespace {

constexpr int kRounds = 7;

// The process's resident size now, after handing freed heap back to the system.
long ResidentKb()
{
    ::malloc_trim(0);
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

double Percentile(std::vector<double> ms, double share)
{
    std::sort(ms.begin(), ms.end());
    return ms[static_cast<std::size_t>(share * (ms.size() - 1))];
}

// Covers of the sizes the store sends, each a little different so none decodes from a cache.
void WriteCovers(const QString& folder)
{
    QDir().mkpath(folder);
    for (int i = 0; i < bench::kBooks; ++i) {
        QImage cover(150, 220, QImage::Format_RGB32);
        cover.fill(QColor::fromHsv(i % 360, 120, 200));
        QPainter painter(&cover);
        painter.fillRect(10, 20 + i % 50, 130, 40, QColor::fromHsv((i * 7) % 360, 200, 120));
        painter.drawText(QRect(10, 100, 130, 100), Qt::AlignCenter, QString::number(100000 + i));
        painter.end();
        cover.save(folder + QStringLiteral("/%1.jpg").arg(100000 + i), "JPG", 85);
    }
}

// What any shelf must do for its first paint: read and decode the visible covers, draw them.
double BareFirstPaint(const QString& folder, const std::vector<quillby::ShelfRow>& rows, int visible, QSize size)
{
    return bench::TimeMs([&] {
        QImage view(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&view);
        painter.fillRect(view.rect(), QColor(0xF0, 0xF0, 0xF0));
        for (int i = 0; i < visible; ++i) {
            QImageReader reader(folder + QLatin1Char('/') + QString::fromStdString(rows[i].bookId) + ".jpg");
            painter.drawImage((i % 8) * 160, (i / 8) * 230, reader.read());
        }
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::string path = bench::FreshDatabase("shelf-paint.db");
    const quillby::LocalDatabase database(path);
    quillby::TBookList books;
    if (quillby::LibrarySync(database, "bench").ApplyReply(bench::SyncReply(), books).inserted != bench::kBooks)
        throw std::runtime_error("the books did not arrive");
    const QString covers = QString::fromStdString(std::filesystem::path(path).parent_path().string()) + "/small";
    WriteCovers(covers);

    QWidget window;
    window.resize(1700, 900);
    auto* scrollBox = new QScrollArea(&window);
    scrollBox->setGeometry(0, 0, 1400, 900);
    scrollBox->setWidgetResizable(true);
    auto* shelf = new quillby::ThumbnailShelf(quillby::ShelfPictures::Load(QStringLiteral(QUILLBY_SYSTEM_DIR)), covers);
    scrollBox->setWidget(shelf);
    window.show();
    QApplication::processEvents();
    const long residentBefore = ResidentKb();

    const quillby::ShelfFilter all {"bench", std::nullopt, quillby::SortFor(quillby::ShelfSortKey::RecentActivity), ""};
    std::vector<double> ours, bare;
    std::vector<quillby::ShelfRow> rows;
    for (int round = 0; round < kRounds; ++round) {
        // Each round starts from a cold cover cache: a new shelf.
        auto* fresh =
            new quillby::ThumbnailShelf(quillby::ShelfPictures::Load(QStringLiteral(QUILLBY_SYSTEM_DIR)), covers);
        delete scrollBox->takeWidget();
        scrollBox->setWidget(fresh);
        shelf = fresh;
        QApplication::processEvents();
        ours.push_back(bench::TimeMs([&] {
            rows = quillby::LoadShelfRows(database, all);
            shelf->BuildShelfPages(rows);
            scrollBox->viewport()->repaint();
        }));
        const int visible = shelf->Geometry().columns * (scrollBox->viewport()->height() / 230 + 1);
        bare.push_back(bench::TimeMs([&] { rows = quillby::LoadShelfRows(database, all); }) +
                       BareFirstPaint(covers, rows, visible, scrollBox->viewport()->size()));
    }

    // Scrolling one page down in steps of 115 pixels, every frame repainted whole.
    QScrollBar* bar = scrollBox->verticalScrollBar();
    std::vector<double> frames;
    for (int value = 0; value <= bar->maximum(); value += 115) {
        frames.push_back(bench::TimeMs([&] {
            bar->setValue(value);
            scrollBox->viewport()->repaint();
        }));
    }
    // The same number of covers drawn bare, from pictures decoded beforehand.
    std::vector<QImage> decoded;
    const int perFrame = shelf->Geometry().columns * (scrollBox->viewport()->height() / 230 + 2);
    for (int i = 0; i < perFrame; ++i)
        decoded.push_back(QImageReader(covers + "/" + QString::number(100000 + i) + ".jpg").read());
    std::vector<double> bareFrames;
    QImage view(scrollBox->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        bareFrames.push_back(bench::TimeMs([&] {
            QPainter painter(&view);
            painter.fillRect(view.rect(), QColor(0xF0, 0xF0, 0xF0));
            for (int i = 0; i < perFrame; ++i)
                painter.drawImage((i % 8) * 160, (i / 8) * 230 - int(f % 230), decoded[i]);
        }));
    }

    // The test socket's question for the last cover in sight on the first page.
    bar->setValue(0);
    QApplication::processEvents();
    const int lastInSight = shelf->Geometry().columns * (scrollBox->viewport()->height() / 230) - 1;
    const QString inSight = QString::fromStdString(rows[lastInSight].bookId);
    std::vector<double> places, listings;
    QString place;
    for (int i = 0; i < 50; ++i) {
        places.push_back(bench::TimeMs([&] { place = quillby::PlaceOnScreen(*shelf, inSight); }));
        listings.push_back(bench::TimeMs([&] { (void)shelf->ShownBooks(); }));
    }

    // Every page shown and scrolled through: all 10,000 covers decoded once.
    do {
        for (int value = 0; value <= bar->maximum(); value += 690) {
            bar->setValue(value);
            scrollBox->viewport()->repaint();
        }
        const int page = shelf->Paging().page;
        shelf->ShowNextPage();
        if (shelf->Paging().page == page)
            break;
    } while (true);
    const long residentAfter = ResidentKb();

    const bench::Spread o = bench::SpreadOf(ours);
    const bench::Spread b = bench::SpreadOf(bare);
    const bench::Spread fo = bench::SpreadOf(frames);
    const bench::Spread fb = bench::SpreadOf(bareFrames);
    std::printf("thumbnail shelf of %d books, %d columns, view %dx%d:\n", bench::kBooks, shelf->Geometry().columns,
                scrollBox->viewport()->width(), scrollBox->viewport()->height());
    std::printf("first paint after the query (ms, min/median/max of %d):\n", kRounds);
    std::printf("  query + build + paint        %7.2f %7.2f %7.2f (aim <= 100 ms)\n", o.min, o.median, o.max);
    std::printf("  query + bare decode and draw %7.2f %7.2f %7.2f\n", b.min, b.median, b.max);
    std::printf("frame while scrolling, whole view repainted (ms, min/median/max of %zu):\n", frames.size());
    std::printf("  shelf                        %7.2f %7.2f %7.2f (aim <= 16.7 ms); 90th %.2f, 99th %.2f\n", fo.min,
                fo.median, fo.max, Percentile(frames, 0.9), Percentile(frames, 0.99));
    std::printf("  bare draw of %3d covers      %7.2f %7.2f %7.2f\n", perFrame, fb.min, fb.median, fb.max);
    std::printf("resident size: %ld MB with the window shown, %ld MB after every cover was shown (aim <= 150 MB); "
                "cover cache %zu entries, %.1f MB\n",
                residentBefore / 1024, residentAfter / 1024, shelf->Covers().Entries(),
                shelf->Covers().Bytes() / 1048576.0);
    const bench::Spread wo = bench::SpreadOf(places);
    const bench::Spread wl = bench::SpreadOf(listings);
    std::printf("test socket's where for book %s (ms, min/median/max of %zu): answer \"%s\"\n", qPrintable(inSight),
                places.size(), qPrintable(place));
    std::printf("  where                        %7.2f %7.2f %7.2f (aim <= 200 ms)\n", wo.min, wo.median, wo.max);
    std::printf("  bare listing of the books    %7.2f %7.2f %7.2f\n", wl.min, wl.median, wl.max);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    return 0;
}
