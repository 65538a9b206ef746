// Opening a page-image book on the reading screen (sync off) until the first frame that shows the
// start page at its fitted size, not its thumbnail: warm (page cache filled, OpenGL in use) and
// cold (empty page cache, a fresh process, the first OpenGL use in it), beside `mutool draw` of the
// same page at the same size in the same run. The book is the local store's demo book of 300 pages.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_pdf_open [rounds]

#include <QApplication>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/reading/ReadingPorts.h"
#include "app/reading/pdf/PageRendering.h"
#include "app/reading/pdf/PdfScreen.h"
#include "app/seams/Clock.h"
#include "app/tasks/BackgroundWork.h"
#include "bench/transfers/BenchStore.h"
#include "core/db/LocalDatabase.h"
#include "core/db/SchemaUpgrade.h"
#include "core/state/Global.h"
#include "core/tasks/TaskPool.h"
#include "core/ws/StoreClient.h"
#include "engines/animation/TAnimateThread.h"
#include "engines/bookview/GLBookRenderer.h"
#include "engines/bookview/TextureFactoryAdapter.h"
#include "engines/render/BookGeometry.h"
#include "engines/textures/GlTextureStore.h"
#include "engines/textures/TextureSize.h"
#include "tests/support/TeststoreProcess.h"
#include "tests/widget/app_support/FakeServices.h"

namespace {

namespace fs = std::filesystem;
using namespace quillby;
using Clock = std::chrono::steady_clock;

// The demo catalogue's "A Field Guide to Clouds": 300 A5 pages in packs of 20.
constexpr const char* kBook = "100103";
constexpr int kPages = 300;
constexpr int kPackSize = 20;
constexpr const char* kUser = "bench";
constexpr int kStartPage = 1;

class Requeue : public IBookRequeue {
public:
    void QueueBookAgain(const std::string&) override { throw std::runtime_error("the bench book was refused"); }
};

// Sync is off: the store is never asked.
class NoStore : public IStoreTransport {
public:
    std::optional<std::string> Post(const StoreRequest&) override { return std::nullopt; }
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The packs of the demo book, written by the local store into its catalogue, copied into a
// resource folder laid out as the program's: <resources>/<user>/<book>/.
void CopyDemoBook(const fs::path& resources)
{
    const fs::path data = bench::BenchTempDir("bench-pdf-store");
    {
        test::TeststoreProcess store(data);
        const fs::path folder = resources / kUser / kBook;
        fs::create_directories(folder);
        for (int pack = 0; pack < PackCount(kPages, kPackSize); ++pack) {
            const std::string name = PackFileName(kBook, pack);
            fs::copy_file(data / "catalogue" / "packs" / name, folder / name, fs::copy_options::overwrite_existing);
        }
    }
    fs::remove_all(data);
}

void MakeDatabase(const std::string& path)
{
    UpgradeDatabase({path, QUILLBY_PROGRAM_DIR "/system/Excdi2.dll", {}});
    const LocalDatabase database(path);
    database.Open().Execute(
        "INSERT INTO mybooks (user_name, book_id, book_name, page_count, pack_size, current_page, last_open_date, "
        "has_struct, invert_read_direction) VALUES (?, ?, 'A Field Guide to Clouds', ?, ?, ?, '20260101000000', "
        "'0', '0')",
        {std::string(kUser), std::string(kBook), std::to_string(kPages), std::to_string(kPackSize),
         std::to_string(kStartPage)});
}

// What the first fitted frame showed.
struct Opening {
    double fittedMs = -1;  // the start page at its fitted size
    double anyMs = -1;  // the first frame with anything of the start page (its thumbnail)
    double returnMs = -1;  // OpenPdfBook returned
    double paintMs = -1;  // the view's first frame
    int width = 0;  // the fitted page texture's size
    int height = 0;
};

// The reading screen in a frame stacked over a blank shelf, as the main window holds it: the
// screen shows (and its book view gets its window) when an opening asks for it.
class Reading {
public:
    Reading(const fs::path& resources, const std::string& databasePath)
    {
        global.CurrentUser = std::make_unique<TUser>();
        global.CurrentUser->UserName = kUser;
        global.CurrentUser->DisplayName = "Bench";
        users.columns = {{"syncLastRead", "0"}, {"doublePageMode", "0"}, {"colorMode", "0"}, {"lite_mode", "0"}};
        frame.resize(1200, 900);
        frame.addWidget(&shelf);
        screen = new PdfScreen(&adapter, &animations, &frame);
        frame.addWidget(screen);
        frame.setCurrentWidget(&shelf);
        viewPointer = screen->BookView();
        QObject::connect(screen, &PdfScreen::ReadingShown, &frame, [this] { frame.setCurrentWidget(screen); });
        QObject::connect(screen, &PdfScreen::ShelfRequested, &frame, [this] { frame.setCurrentWidget(&shelf); });
        screen->Attach({global, users, settings, messages, requeue, lite, pool, client, work, clock, databasePath,
                        resources.string() + "/", &rendering, nullptr});
        frame.show();
        if (!QTest::qWaitForWindowExposed(&frame))
            throw std::runtime_error("the window did not show");
    }

    ~Reading()
    {
        work.StopAndWait(std::chrono::seconds(20), [](std::chrono::milliseconds limit) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(limit.count()));
        });
    }

    // Opens the book and runs the event loop until the view painted the start page from a
    // texture rendered at the row's fitted size.
    Opening Open()
    {
        Opening result;
        bool done = false;
        const auto start = Clock::now();
        const auto afterPaint = [&](GLBookRenderer& view) {
            if (result.paintMs < 0)
                result.paintMs = bench::MillisecondsSince(start);
            const BookViewModel& model = view.Model();
            if (!model.Attached() || model.GetCurrentPage() != kStartPage)
                return;
            const TGLPage& row = *model.PageRows()[1];
            if (!row.left.texture)
                return;
            const ViewTextureState state = adapter.State(row.left.texture);
            if (result.anyMs < 0 && (state.textureName != 0 || state.placeholderName != 0))
                result.anyMs = bench::MillisecondsSince(start);
            if (model.FirstPageFitPending() || state.textureName == 0 || state.thumbnail)
                return;
            // The size the row asks for at the present zoom: the fitted one once the fit is done.
            const TextureSize fitted =
                ClampTextureSize({static_cast<int>(std::lround(model.Zoom() * row.RowWidth())),
                                  static_cast<int>(std::lround(model.Zoom() * row.QuadHeight()))});
            if (state.requestedWidth != fitted.width)
                return;
            result.fittedMs = bench::MillisecondsSince(start);
            result.width = state.requestedWidth;
            result.height = state.pageWidth > 0 ? state.requestedWidth * state.pageHeight / state.pageWidth : 0;
            done = true;
        };
        // The view exists from the screen's construction; it paints only once the screen showed.
        screen->BookView()->SetOnAfterPaint(afterPaint);
        screen->OpenPdfBook(kBook);
        result.returnMs = bench::MillisecondsSince(start);
        QElapsedTimer limit;
        limit.start();
        while (!done) {
            if (limit.elapsed() > 60000)
                throw std::runtime_error("the page did not show at its fitted size");
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        screen->BookView()->SetOnAfterPaint(nullptr);
        return result;
    }

    void Back() { screen->ButtonBackClick(); }

    TGlobal global;
    test::FakeUserRow users;
    test::FakeSettings settings;
    test::FakeMessages messages;
    Requeue requeue;
    NoLiteReader lite;
    SystemClock clock;
    TaskPool pool {2};
    NoStore transport;
    StoreClient client {transport, StoreEndpoints {}, "QuillbyDemo", "2.1.3.187"};
    BackgroundWork work;
    TAnimateThread animations;
    QPointer<GLBookRenderer> viewPointer;
    TTextureFactory factory {std::make_unique<GlTextureStore>([this] {
        if (viewPointer)
            viewPointer->MakeContextCurrent();
    })};
    TextureFactoryAdapter adapter {factory};
    FactoryPageRendering rendering {adapter};
    QStackedWidget frame;
    QWidget shelf;
    PdfScreen* screen = nullptr;
};

fs::path CacheFolder(const fs::path& resources)
{
    return resources / kUser / kBook / "temp";
}

// One cold opening in this process: the page cache emptied first, OpenGL not used yet.
int RunCold(const fs::path& resources, const std::string& databasePath)
{
    fs::remove_all(CacheFolder(resources));
    Reading reading(resources, databasePath);
    const Opening opening = reading.Open();
    std::printf("cold %.3f %.3f %d %d %.3f %.3f\n", opening.fittedMs, opening.anyMs, opening.width, opening.height,
                opening.returnMs, opening.paintMs);
    reading.Back();
    return 0;
}

// A fresh process of this benchmark for one cold opening.
Opening ColdInFreshProcess(const std::string& self, const fs::path& resources, const std::string& databasePath)
{
    const std::string command = "'" + self + "' --cold '" + resources.string() + "' '" + databasePath + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot start the cold run");
    Opening opening;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        std::sscanf(line, "cold %lf %lf %d %d %lf %lf", &opening.fittedMs, &opening.anyMs, &opening.width,
                    &opening.height, &opening.returnMs, &opening.paintMs);
    if (::pclose(pipe) != 0 || opening.fittedMs < 0)
        throw std::runtime_error("the cold run failed");
    return opening;
}

struct MutoolFigures {
    double processMs;  // the whole `mutool draw` process: start, opening the pack, rendering
    double renderMs;  // mutool's own time for the page ("-s t")
};

// `mutool draw` of the start page at the fitted size, to /dev/null.
MutoolFigures MutoolDraw(const fs::path& resources, int width, int height)
{
    const fs::path pack = resources / kUser / kBook / PackFileName(kBook, (kStartPage - 1) / kPackSize);
    const std::string command = "mutool draw -s t -o /dev/null -F pam -c rgba -w " + std::to_string(width) + " -h " +
        std::to_string(height) + " '" + pack.string() + "' " + std::to_string((kStartPage - 1) % kPackSize + 1) +
        " 2>&1";
    const auto start = Clock::now();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot start mutool");
    MutoolFigures figures {0, -1};
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        int ms = 0;
        if (std::sscanf(line, "total %dms", &ms) == 1)
            figures.renderMs = ms;
    }
    if (::pclose(pipe) != 0)
        throw std::runtime_error("mutool draw failed (is MuPDF's mutool installed?)");
    figures.processMs = bench::MillisecondsSince(start);
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--cold") {
        try {
            return RunCold(argv[2], argv[3]);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "bench_pdf_open --cold: %s\n", error.what());
            return 1;
        }
    }
    // One round is the smoke run of the tests; figures want the default.
    const int rounds = std::max(argc > 1 ? std::atoi(argv[1]) : 7, 1);
    const fs::path root = bench::BenchTempDir("bench-pdf-open");
    const fs::path resources = root / "resource";
    const std::string databasePath = (root / "tomeva.dll").string();
    int status = 0;
    try {
        CopyDemoBook(resources);
        MakeDatabase(databasePath);
        const std::string self = fs::canonical("/proc/self/exe").string();

        std::vector<double> cold, coldAny, coldReturn, coldPaint, warm, warmAny, warmReturn, warmPaint, mutoolProcess,
            mutoolRender;
        Opening fitted;
        for (int round = 0; round < rounds; ++round) {
            const Opening opening = ColdInFreshProcess(self, resources, databasePath);
            cold.push_back(opening.fittedMs);
            coldAny.push_back(opening.anyMs);
            coldReturn.push_back(opening.returnMs);
            coldPaint.push_back(opening.paintMs);
            fitted = opening;
        }
        {
            // Warm: the cache the cold runs filled, OpenGL in use after a first opening.
            Reading reading(resources, databasePath);
            reading.Open();
            reading.Back();
            for (int round = 0; round < rounds; ++round) {
                const Opening opening = reading.Open();
                warm.push_back(opening.fittedMs);
                warmAny.push_back(opening.anyMs);
                warmReturn.push_back(opening.returnMs);
                warmPaint.push_back(opening.paintMs);
                reading.Back();
            }
        }
        for (int round = 0; round < rounds; ++round) {
            const MutoolFigures figures = MutoolDraw(resources, fitted.width, fitted.height);
            mutoolProcess.push_back(figures.processMs);
            mutoolRender.push_back(figures.renderMs);
        }
        std::printf("Opening a %d-page book on the reading screen (1200 x 900 window, sync off) to the first frame\n"
                    "showing page %d at its fitted size (%d x %d), median of %d\n",
                    kPages, kStartPage, fitted.width, fitted.height, rounds);
        std::printf("  warm (page cache filled, OpenGL in use): %8.1f ms   (first frame with its thumbnail %6.1f ms)\n",
                    Median(warm), Median(warmAny));
        std::printf("  cold (empty cache, fresh process):       %8.1f ms   (first frame with its thumbnail %6.1f ms)\n",
                    Median(cold), Median(coldAny));
        std::printf("  on the way (medians): OpenPdfBook returned warm %.1f / cold %.1f ms, first frame of the view\n"
                    "  warm %.1f / cold %.1f ms\n",
                    Median(warmReturn), Median(coldReturn), Median(warmPaint), Median(coldPaint));
        std::printf("  mutool draw of the same page and size:   %8.1f ms   process, %.1f ms its own rendering\n",
                    Median(mutoolProcess), Median(mutoolRender));
        std::printf("  ratio warm / mutool process %.2f, cold / mutool process %.2f\n",
                    Median(warm) / Median(mutoolProcess), Median(cold) / Median(mutoolProcess));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_pdf_open: %s\n", error.what());
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return status;
}
