// Opening an EPUB book on the reading screen until its first chapter shows (the load's end and
// the page's first position report), for a 300 KB Thai chapter and a 2 MB chapter, beside the
// bare baseline: the same built page loaded through the same book scheme with the same fonts, in
// the same run, alternating. Also the first opening, which unpacks the container.
// Run: QTWEBENGINE_DISABLE_SANDBOX=1 xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_epub_open
// With --smoke, one round of the smaller book only: the tests run it so, to see it still runs to its end.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <unistd.h>
#include <zip.h>

#include "app/reading/ReadingPorts.h"
#include "app/reading/epub/ChapterBrowser.h"
#include "app/reading/epub/ChapterPage.h"
#include "app/reading/epub/EpubPorts.h"
#include "app/reading/epub/EpubScreen.h"
#include "app/seams/UrlOpener.h"
#include "app/tasks/BackgroundWork.h"
#include "core/state/Global.h"
#include "core/tasks/TaskPool.h"

namespace {

namespace fs = std::filesystem;
using namespace quillby;

// Seven rounds give an odd count, so Median's index 3 is the exact middle. Under Measure's
// alternation the screen goes first in rounds 0, 2, 4 and 6, and the bare page in rounds 1, 3 and
// 5.
constexpr int kRounds = 7;
// With a single round every median is that round's value, and the paired ratio equals the plain
// one.
constexpr int kSmokeRounds = 1;

// No book field is ever stored. The user field "fontSize" answers "0" and every other column
// answers empty, so each opening starts from the same settings.
class Records final : public IEpubRecords {
public:
    std::string BookField(const std::string&, const std::string&) override { return {}; }
    void SetBookField(const std::string&, const std::string&, const std::string&) override { }
    std::string UserField(const std::string& column) override { return column == "fontSize" ? "0" : ""; }
    void SetUserField(const std::string&, const std::string&) override { }
};

// It returns an empty string for every book and drops every saved reading position, so no round
// remembers where an earlier one stopped.
class Store final : public IEpubStore {
public:
    std::string UserOpenBook(const std::string&, const std::string&, const CancelToken&) override { return {}; }
    void SetReadingPageEpub(const std::string&, const std::string&, const std::string&, const std::string&,
                            const CancelToken&) override
    { }
};

// Any request to queue the book again throws, ending the run with this message if the exception
// reaches main's handler.
class Requeue final : public IBookRequeue {
public:
    void QueueBookAgain(const std::string&) override { throw std::runtime_error("the bench book was damaged"); }
};

// Refuses every link.
class Urls final : public IUrlOpener {
public:
    bool Open(const QUrl&) override { return false; }
};

// One paragraph is appended until the text reaches at least `bytes`, so the result overshoots by
// less than one paragraph plus the closing tags. For 300 KB the loop stops at the first size of
// 307200 bytes or more. Every paragraph repeats the same anchor id.
std::string ThaiChapter(std::size_t bytes)
{
    std::string html = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">"
                       "<head><title>t</title></head><body>";
    const std::string paragraph = "<p>\xE0\xB9\x81\xE0\xB8\xA1\xE0\xB9\x88\xE0\xB8\x99\xE0\xB9\x89\xE0\xB8\xB3 "
                                  "\xE0\xB8\x81\xE0\xB8\xA7\xE0\xB9\x89\xE0\xB8\xB2\xE0\xB8\x87 "
                                  "\xE0\xB9\x81\xE0\xB8\xA5\xE0\xB8\xB0\xE0\xB9\x84\xE0\xB8\xAB\xE0\xB8\xA5 the river "
                                  "was wide and slow<a id=\"p\"/> and the lanterns drifted on it.</p>\n";
    while (html.size() < bytes)
        html += paragraph;
    return html + "</body></html>";
}

void Put(zip_t* archive, const std::string& name, const std::string& data)
{
    // The buffer source is given no ownership flag, so libzip does not copy or free `data` and
    // reads it only at zip_close; the caller's string must stay alive until then.
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
        throw std::runtime_error("cannot add " + name);
}

// A downloaded book: <folder>/01.nvbk with one chapter.
void WriteBook(const fs::path& folder, const std::string& chapter)
{
    // ZIP_TRUNCATE replaces a container left in the same folder. container.xml points to
    // content.opf, whose manifest and spine name the one chapter.
    fs::create_directories(folder);
    int error = 0;
    zip_t* archive = zip_open((folder / "01.nvbk").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot write the container");
    const std::string container =
        "<container><rootfiles><rootfile full-path=\"OEBPS/content.opf\"/></rootfiles></container>";
    const std::string opf = "<package><manifest><item id=\"c\" href=\"Text/chapter.xhtml\"/></manifest>"
                            "<spine><itemref idref=\"c\"/></spine></package>";
    Put(archive, "META-INF/container.xml", container);
    Put(archive, "OEBPS/content.opf", opf);
    Put(archive, "OEBPS/Text/chapter.xhtml", chapter);
    // The archive is written here, reading the three local strings, which are still in scope.
    if (zip_close(archive) != 0)
        throw std::runtime_error("cannot close the container");
}

double Median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Runs the event loop until `done` or 60 s.
template <typename Done>
void WaitFor(Done done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 60000)
            throw std::runtime_error("timed out");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

struct Figures {
    double open = 0;
    double bare = 0;
    double prepare = 0;  // of the open: the screen's own work until the browser has the page
    // The median of each round's open / bare: the two run back to back, so a load on the machine
    // that comes and goes weighs on both sides of one ratio.
    double pairedRatio = 0;
};

// The page the bare browser loads is built once, before any clock starts, from the same chapter
// with its footnotes extracted and with the program's chapter-head fragment. The screen's opening
// has to do this work inside its own timing.
Figures Measure(EpubScreen& screen, ChapterBrowser& bare, const fs::path& temp, const std::string& bookId,
                const std::string& chapter, int rounds)
{
    QFile fragmentFile(QStringLiteral(QUILLBY_PROGRAM_DIR "/system/chapter-head.dat"));
    fragmentFile.open(QIODevice::ReadOnly);
    const std::string fragment = fragmentFile.readAll().toStdString();
    const std::string page =
        BuildChapterPage(ExtractFootnotes(chapter).html, ChapterStyle {0, "Angsa", "AngsanaUPC"}, fragment);
    bare.SetBookFolder(temp);
    std::vector<double> opens;
    std::vector<double> bares;
    std::vector<double> prepares;
    for (int round = 0; round < rounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            // The condition (which == 0) == screenFirst picks the screen first in even rounds. In
            // round 1, for example, which 0 gives false, so the bare page runs first, and which 1
            // then runs the screen.
            const bool screenFirst = round % 2 == 0;
            QElapsedTimer clock;
            if ((which == 0) == screenFirst) {
                bool shown = false;
                // The handler is connected before the clock starts, so the signal cannot be
                // missed. It is disconnected before `shown` goes out of scope at the end of the
                // round.
                auto connection = QObject::connect(&screen, &EpubScreen::firstChapterShown, [&shown] { shown = true; });
                clock.start();
                // Without the store the opening runs to the chapter's load before it returns.
                screen.OpenEpubBook(bookId);
                // This is the time until OpenEpubBook returns, while the open time keeps the same
                // clock running until the signal arrives.
                prepares.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
                WaitFor([&] { return shown; });
                opens.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
                QObject::disconnect(connection);
                // Going back lets the next round open the book anew rather than find it already
                // open.
                screen.Back();
            } else {
                bool ended = false;
                bool reported = false;
                // The bare side waits for both the load's end and the first position report, the
                // same two events the screen's opening counts as its end.
                auto a = QObject::connect(&bare, &ChapterBrowser::loadEnded, [&ended](bool) { ended = true; });
                auto b = QObject::connect(&bare, &ChapterBrowser::positionReported,
                                          [&reported](const PagePosition&) { reported = true; });
                clock.start();
                bare.LoadPage("OEBPS/Text/chapter.xhtml", QByteArray::fromStdString(page));
                WaitFor([&] { return ended && reported; });
                bares.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
                QObject::disconnect(a);
                QObject::disconnect(b);
                // Clearing the browser keeps the next round's load from starting over a page that
                // is already shown.
                bare.Clear();
            }
        }
    }
    // opens[i] and bares[i] come from the same round, and both vectors hold exactly `rounds`
    // entries.
    std::vector<double> ratios;
    for (std::size_t round = 0; round < opens.size(); ++round)
        ratios.push_back(opens[round] / bares[round]);
    return {Median(opens), Median(bares), Median(prepares), Median(ratios)};
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool smoke = QCoreApplication::arguments().contains(QStringLiteral("--smoke"));
    const int rounds = smoke ? kSmokeRounds : kRounds;
    // The process id keeps runs that happen at the same time out of each other's folders;
    // everything under root is removed before main returns.
    const fs::path root = fs::temp_directory_path() / ("bench-epub-" + std::to_string(::getpid()));
    const fs::path resources = root / "resource";
    TGlobal global;
    global.CurrentUser = std::make_unique<TUser>();
    global.CurrentUser->UserName = "bench";
    global.CurrentUser->DisplayName = "Bench";
    Records records;
    Store store;
    Requeue requeue;
    NoLiteReader lite;
    Urls urls;
    TaskPool pool(2);
    BackgroundWork work;
    EpubScreen screen(nullptr);
    screen.resize(1200, 800);
    screen.Attach({records, store, pool, work, global, lite, requeue, urls, nullptr, resources.string() + "/",
                   fs::path(QUILLBY_PROGRAM_DIR), nullptr, [](const QString&) {}, nullptr});
    screen.show();
    screen.LayOut();
    // The bare browser is given the program's font folder, so both sides draw with the same fonts.
    ChapterBrowser bare(fs::path(QUILLBY_PROGRAM_DIR) / "fonts", nullptr);
    bare.resize(940, 750);
    bare.show();

    int status = 0;
    try {
        std::printf("EPUB open to first chapter shown, median of %d, beside the same built page through the scheme\n",
                    rounds);
        // These sizes are 307200 and 2097152 bytes.
        const std::pair<const char*, std::size_t> sizes[] = {{"300 KB Thai", 300 * 1024}, {"2 MB", 2 * 1024 * 1024}};
        int book = 1;
        // In smoke mode first(1) keeps only the 300 KB book.
        for (const auto& [label, bytes] : std::span(sizes).first(smoke ? 1 : std::size(sizes))) {
            // The books get the ids "1" and "2", each in resources/bench/<id>.
            const std::string bookId = std::to_string(book++);
            const fs::path folder = resources / "bench" / bookId;
            const std::string chapter = ThaiChapter(bytes);
            WriteBook(folder, chapter);
            // The first opening unpacks the container.
            bool shown = false;
            auto connection = QObject::connect(&screen, &EpubScreen::firstChapterShown, [&shown] { shown = true; });
            QElapsedTimer clock;
            clock.start();
            screen.OpenEpubBook(bookId);
            WaitFor([&] { return shown; });
            const double first = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            QObject::disconnect(connection);
            screen.Back();
            // The bare browser is given the book's temp folder inside its download folder.
            const Figures figures = Measure(screen, bare, folder / "temp", bookId, chapter, rounds);
            std::printf(
                "  %-12s first open with unpacking %8.1f ms | open %8.1f ms (screen's own work %6.2f ms) | bare "
                "page %8.1f ms | ratio %.2f (paired %.2f)\n",
                label, first, figures.open, figures.prepare, figures.bare, figures.open / figures.bare,
                figures.pairedRatio);
        }
    } catch (const std::exception& error) {
        // The status becomes 1, and the clean-up below still runs.
        std::fprintf(stderr, "bench_epub_open: %s\n", error.what());
        status = 1;
    }
    std::error_code ignored;
    // The error_code overload reports failures through `ignored` instead of throwing, so a folder
    // that cannot be removed does not change the exit status.
    fs::remove_all(root, ignored);
    return status;
}
