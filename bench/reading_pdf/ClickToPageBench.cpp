// Opening a page-image book as a user meets it: from the click on its cover, sent to the X server,
// to the X server's picture of the book view showing the page sharp (the picture the view settles
// on, not its blurred thumbnail), with the whole reader running against the local store. Warm: the
// book was opened once before in the same process. Beside it, in the same run, `mutool draw` of
// the same page at the view's size from the same pack, start-up included.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_pdf_click [rounds]

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/util/DebugLog.h"
#include "tests/e2e/app/ReaderHarness.h"
#include "tests/e2e/app/RealInput.h"
#include "tests/support/TestEnvironment.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

namespace fs = std::filesystem;
using namespace quillby;
using namespace quillby::e2e;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The demo catalogue's "A Field Guide to Clouds": 300 A5 pages in packs of 20.
const std::string kBook = "100103";

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench_pdf_click: %s\n", what.c_str());
    std::exit(1);
}

// The X server's picture of a place on the screen, as a digest of its pixels.
QByteArray Picture(const ScreenPlace& place)
{
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, place.x, place.y, place.width, place.height)
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    return QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(shot.constBits()), shot.sizeInBytes()),
                                    QCryptographicHash::Md5);
}

// The picture the place settles on: unchanged for `quiet` in a row.
QByteArray SettledPicture(const ScreenPlace& place, std::chrono::milliseconds quiet)
{
    QByteArray last = Picture(place);
    auto since = Clock::now();
    const auto giveUp = Clock::now() + 30s;
    while (Clock::now() - since < quiet) {
        if (Clock::now() > giveUp)
            Fail("the book view never settled");
        std::this_thread::sleep_for(20ms);
        QByteArray now = Picture(place);
        if (now != last) {
            last = now;
            since = Clock::now();
        }
    }
    return last;
}

// The middle of the book view, inside the fitted page: the hints and the banner that float over
// the view's edges come and go on timers of their own and are no part of the page's picture.
ScreenPlace PageArea(const ScreenPlace& view)
{
    return {view.x + view.width * 3 / 10, view.y + view.height * 3 / 20, view.width * 2 / 5, view.height * 3 / 5};
}

// The X server's test input, sent from this process: the clock starts as the click goes out,
// with no helper process started in between.
class XTestPointer {
public:
    XTestPointer() : display_(XOpenDisplay(nullptr))
    {
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        if (!display_ || !XTestQueryExtension(display_, &event, &error, &major, &minor))
            Fail("the X server has no XTEST extension");
    }
    ~XTestPointer() { XCloseDisplay(display_); }
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;

    void MoveTo(int x, int y)
    {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XSync(display_, False);
    }
    // Press and release of the left button; back once the server has taken both.
    void Click()
    {
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XSync(display_, False);
    }

private:
    Display* display_;
};

struct Opening {
    double clickMs;  // sending the click until the X server had taken it
    double changedMs;  // from the click sent to the first change of the picture there (shelf or view)
    double sharpMs;  // from the click sent to the sharp page on the X server's picture
};

class ClickBench {
public:
    ClickBench() : reader_(store_)
    {
        reader_.Start();
        // A busy machine starts the reader slowly; the sign-in's own wait is a test's.
        if (!reader_.WaitFor("visible FormLogin", "1", 120s))
            Fail("no login form");
        SignIn(reader_);
        if (!reader_.WaitFor("visible ImageEnViewShelf", "1"))
            Fail("no shelf");
        const auto covers = reader_.WaitUntil("covers ImageEnViewShelf", [](const std::string& answer) {
            return answer.find(kBook + ":") != std::string::npos;
        });
        if (!covers)
            Fail("the book is not on the shelf");
        if (covers->find(kBook + ":0") != std::string::npos) {
            RealInput::Click(reader_, "ImageEnViewShelf", kBook);
            if (!reader_.WaitUntil(
                    "covers ImageEnViewShelf",
                    [](const std::string& answer) { return answer.find(kBook + ":1") != std::string::npos; }, 120s))
                Fail("the book did not download");
            RealInput::PauseBetweenClicks();
        }
        // A first opening, untimed: where the view lies and the picture its page settles on.
        RealInput::Click(reader_, "ImageEnViewShelf", kBook);
        if (!reader_.WaitFor("visible PanelReader", "1", 30s))
            Fail("the reading screen did not show");
        view_ = PageArea(RealInput::PlaceOf(reader_, "BookView"));
        sharp_ = SettledPicture(view_, 1500ms);
        Back();
    }

    // Clicks the cover and follows the X server's picture of the view until it has stood still
    // for a while: the page has its sharp picture from the moment that picture first showed.
    Opening Open()
    {
        const ScreenPlace cover = RealInput::PlaceOf(reader_, "ImageEnViewShelf", kBook);
        pointer_.MoveTo(cover.CentreX(), cover.CentreY());
        const QByteArray shelf = Picture(view_);
        const auto start = Clock::now();
        pointer_.Click();
        const auto sent = Clock::now();
        // With QUILLBY_DEBUG=1 the click and the changes are logged beside the reader's own
        // stamped lines.
        DebugLog("bench_pdf_click: click sent");
        std::string trace;
        std::optional<Clock::time_point> changed;
        QByteArray last = shelf;
        auto lastChange = sent;
        for (;;) {
            const QByteArray now = Picture(view_);
            const auto at = Clock::now();
            if (now != last) {
                if (!changed)
                    changed = at;
                last = now;
                lastChange = at;
                trace += " " + std::to_string(static_cast<int>(Ms(at - start)));
            }
            if (changed && at - lastChange > 1500ms) {
                if (DebugEnabled())
                    DebugLog("bench_pdf_click: the picture changed after the click (ms):" + trace);
                if (last != sharp_)
                    ++unlike_;
                return {Ms(sent - start), Ms(*changed - start), Ms(lastChange - start)};
            }
            if (at - sent > 30s)
                Fail("the view never settled");
        }
    }

    // Openings that settled on another picture than the first opening did.
    int Unlike() const { return unlike_; }

    void Back()
    {
        RealInput::Click(reader_, "ButtonBack");
        if (!reader_.WaitFor("visible ImageEnViewShelf", "1"))
            Fail("no way back to the shelf");
        RealInput::PauseBetweenClicks();
    }

    const ScreenPlace& Area() const { return view_; }

private:
    StoreProcess store_;
    ReaderProcess reader_;
    XTestPointer pointer_;
    ScreenPlace view_;  // the part of the book view watched
    QByteArray sharp_;
    int unlike_ = 0;
};

// `mutool draw` of the book's first page, fitted into the book view's size, from the downloaded pack:
// the whole process, as the user's wait includes opening the pack.
double MutoolMs(const ScreenPlace& area)
{
    std::optional<fs::path> pack;
    for (const auto& entry : fs::recursive_directory_iterator(test::TestEnvironment::Root()))
        if (entry.path().filename() == "0000" + kBook + "_0.nuv")
            pack = entry.path();
    if (!pack)
        Fail("the downloaded pack is not in the reader's home");
    const std::string command = "mutool draw -q -o /dev/null -F pam -c rgb -w " + std::to_string(area.width * 5 / 2) +
        " -h " + std::to_string(area.height * 5 / 3) + " '" + pack->string() + "' 1 2>/dev/null";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0)
        Fail("mutool draw failed (is MuPDF's mutool installed?)");
    return Ms(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv)
{
    // What ctest gives the end-to-end tests: the program folder, and the browser engine's
    // sandbox off, which it needs when run as root.
    ::setenv("QUILLBY_PROGRAM_DIR", QUILLBY_PROGRAM_DIR, 0);
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    test::TestEnvironment::Install();
    QGuiApplication app(argc, argv);
    const int rounds = std::max(argc > 1 ? std::atoi(argv[1]) : 7, 3);
    std::vector<double> click, changed, sharp, mutool;
    ClickBench bench;
    for (int round = 0; round < rounds; ++round) {
        const Opening opening = bench.Open();
        click.push_back(opening.clickMs);
        changed.push_back(opening.changedMs);
        sharp.push_back(opening.sharpMs);
        bench.Back();
        mutool.push_back(MutoolMs(bench.Area()));
    }
    std::printf(
        "Click on a page-image book's cover (sent to the X server through its XTEST extension) to the sharp first "
        "page\n"
        "on the X server's picture (the middle %d x %d of the book view, where the page lies), the whole reader\n"
        "against the local store; warm (opened before in the same process); median of %d, rounds interleaved\n"
        "with mutool\n",
        bench.Area().width, bench.Area().height, rounds);
    std::printf("  click to sharp page:             %8.1f ms   (min %.1f, max %.1f)\n", Median(sharp),
                *std::min_element(sharp.begin(), sharp.end()), *std::max_element(sharp.begin(), sharp.end()));
    std::printf("  click to the first change there (the shelf answering the press, or the view): %.1f ms\n",
                Median(changed));
    std::printf(
        "  mutool draw of page 1 fitted into the book view, process: %.1f ms; ratio click-to-sharp / mutool %.2f\n",
        Median(mutool), Median(sharp) / Median(mutool));
    std::printf("  openings that settled on another picture than the first opening: %d\n", bench.Unlike());
    std::printf("  (the clock starts as the click is sent; the X server had taken it %.1f ms later)\n", Median(click));
    return 0;
}
