// Render benchmark: pages per second of our render path as the render thread takes it (the
// page's size, MuPDF render into the power-of-two texture bitmap, colour filter; no OpenGL) on a
// book split into packs that each embed their own fonts and pictures (a colour title page, a page of
// grey figures in every pack, two pages of colour figures among them), beside `mutool draw` given the same
// packs at the same sizes, every page checked pixel for pixel against mutool's; and the time
// from opening a book to its first page delivered by the texture factory with a cold and a warm
// page cache.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include "bench/render/EmbeddedFontBook.h"
#include "engines/render/BookGeometry.h"
#include "engines/render/TMuRenderer.h"
#include "engines/textures/ColourFilters.h"
#include "engines/textures/TTextureFactory.h"
#include "engines/textures/TextureImage.h"

namespace fs = std::filesystem;
using namespace quillby;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// CPU seconds of this process so far: on a busy machine these hold where wall times do not.
double ProcessCpuSeconds()
{
    timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// CPU seconds of the children waited for so far.
double ChildrenCpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& v) { return static_cast<double>(v.tv_sec) + v.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Times {
    double wall = 1e9;
    double cpu = 1e9;
};

// Our path over every page of the book once, from a fresh renderer as a newly opened book has.
Times OurSeconds(const BookGeometry& book, int width, int height, int colourMode)
{
    const auto start = Clock::now();
    const double cpuStart = ProcessCpuSeconds();
    TMuRenderer renderer;
    renderer.Open(book);
    Bitmap32 texture;  // reused from page to page, as the render thread recycles its buffer
    for (int p = 1; p <= book.pageCount; ++p) {
        // The render thread asks for the page's size before it renders the page.
        if (renderer.PageSize(p).width <= 0 ||
            !RenderTextureImageInColours(renderer, p, width, height, colourMode, texture))
            std::exit(2);
    }
    return {Seconds(Clock::now() - start), ProcessCpuSeconds() - cpuStart};
}

struct MutoolTimes {
    double rendering;  // mutool's own total over the pages ("-s t")
    double process;  // wall time of the mutool process, start-up and opening of every pack included
    double cpu;  // its CPU time, start-up and opening of every pack included
};

std::string PackArguments(const BookGeometry& book)
{
    std::string arguments;
    for (int pack = 0; pack < PackCount(book.pageCount, book.packSize); ++pack)
        arguments += " '" + PackFilePath(book.bookFolder, book.bookId, pack) + "'";
    return arguments;
}

// `mutool draw` given all packs of the book in one call, as our renderer is given them, each
// page rendered on white (RGB, as our opaque page) to /dev/null as PAM; inverted (-I) for
// night, mutool's nearest to our night colours. mutool prints its total per pack.
MutoolTimes MutoolSeconds(const BookGeometry& book, int width, int height, bool invert)
{
    const auto start = Clock::now();
    const double cpuStart = ChildrenCpuSeconds();
    double total = 0;
    const std::string command = "mutool draw -s t -o /dev/null -F pam -w " + std::to_string(width) + " -h " +
        std::to_string(height) + " -c rgb" + (invert ? " -I" : "") + PackArguments(book) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        std::exit(3);
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        int ms = 0;
        if (std::sscanf(line, "total %dms", &ms) == 1)
            total += ms / 1000.0;
    }
    if (::pclose(pipe) != 0)
        std::exit(3);
    return {total, Seconds(Clock::now() - start), ChildrenCpuSeconds() - cpuStart};
}

// The PAM mutool wrote: its pixel bytes after the header, empty when it is not there.
std::string PamPixels(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto end = bytes.find("ENDHDR\n");
    return end == std::string::npos ? std::string() : bytes.substr(end + 7);
}

// The page in the texture's top-left corner against mutool's RGB rows of the same page and size:
// the same colours, and ours opaque.
bool SamePixels(const Bitmap32& texture, int width, int height, const std::string& pam)
{
    if (pam.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)
        return false;
    auto theirs = reinterpret_cast<const std::uint8_t*>(pam.data());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* ours = texture.Row(y);
        for (int x = 0; x < width; ++x, ours += 4, theirs += 3)
            if (ours[0] != theirs[0] || ours[1] != theirs[1] || ours[2] != theirs[2] || ours[3] != 255)
                return false;
    }
    return true;
}

struct PixelCheck {
    int dayEqual = 0;  // pages equal to mutool's
    int nightEqual = 0;  // pages equal to mutool's inverted ones
    int sepiaEqual = 0;  // sepia pages equal to the day page filtered after drawing
};

// Every page of the book on our render path (texture, colour pass) in day and night colours
// against mutool's rendering of the same pack at the same size, plain and inverted; in sepia
// against our day page filtered afterwards.
PixelCheck CheckEveryPage(const BookGeometry& book, int width, int height)
{
    PixelCheck result;
    TMuRenderer renderer;
    renderer.Open(book);
    Bitmap32 texture;
    const fs::path folder = fs::path(book.bookFolder) / "check";
    for (int pack = 0; pack < PackCount(book.pageCount, book.packSize); ++pack) {
        fs::create_directories(folder);
        const std::string path = PackFilePath(book.bookFolder, book.bookId, pack);
        for (const char* mode : {"day", "night"}) {
            const std::string command = "mutool draw -q -o '" + (folder / mode).string() + "%d.pam' -w " +
                std::to_string(width) + " -h " + std::to_string(height) + " -c rgb" + (mode[0] == 'n' ? " -I" : "") +
                " '" + path + "' 2>/dev/null";
            if (std::system(command.c_str()) != 0)
                std::exit(3);
        }
        for (int i = 1; i <= PagesInPack(book.pageCount, book.packSize, pack); ++i) {
            const int page = pack * book.packSize + i;
            // Each mode drawn as the timed runs draw it, the colours put in band by band.
            if (!RenderTextureImageInColours(renderer, page, width, height, kDayColours, texture))
                std::exit(2);
            result.dayEqual +=
                SamePixels(texture, width, height, PamPixels(folder / ("day" + std::to_string(i) + ".pam")));
            // mutool has no sepia: the page filtered band by band against the whole day page
            // filtered after drawing.
            Bitmap32 dayThenSepia = texture;
            ApplyColourModeToTexture(dayThenSepia, width, height, kSepiaColours);
            if (!RenderTextureImageInColours(renderer, page, width, height, kSepiaColours, texture))
                std::exit(2);
            result.sepiaEqual += texture == dayThenSepia;
            if (!RenderTextureImageInColours(renderer, page, width, height, kNightColours, texture))
                std::exit(2);
            result.nightEqual +=
                SamePixels(texture, width, height, PamPixels(folder / ("night" + std::to_string(i) + ".pam")));
        }
        fs::remove_all(folder);
    }
    return result;
}

class NullStore : public ITextureStore {
public:
    unsigned CreateTexture(const Bitmap32&) override { return ++last_; }
    void DeleteTexture(unsigned) override { }

private:
    unsigned last_ = 0;
};

struct FirstPage {
    double thumbnail;  // seconds until page 1's thumbnail is there
    double page;  // seconds until page 1's full texture is there
    double requests;  // seconds the requests themselves took (cached thumbnails are read there)
};

// Opens the book as the view does (thumbnails around page 1 and the page itself) and times
// the first page's thumbnail and texture.
FirstPage OpenToFirstPage(TTextureFactory& factory, const BookGeometry& book, const std::string& cacheFolder)
{
    factory.CloseBook();
    factory.SetCacheFolder(cacheFolder);
    const auto start = Clock::now();
    factory.OpenBook(book);
    std::vector<TNuvTexture*> thumbs;
    FirstPage result {-1, -1, 0};
    for (int p = 1; p <= 8; ++p) {
        thumbs.push_back(factory.Acquire(nullptr, p, 512, 512, true, false));
        if (p == 1 && thumbs[0]->TextureName != 0)
            result.thumbnail = Seconds(Clock::now() - start);  // straight from the page cache
    }
    TNuvTexture* page = factory.Acquire(nullptr, 1, 780, 1040, false, false);
    result.requests = Seconds(Clock::now() - start);
    while (result.page < 0 || result.thumbnail < 0) {
        if (result.thumbnail < 0 && thumbs[0]->TextureName != 0)
            result.thumbnail = Seconds(Clock::now() - start);
        if (result.page < 0 && page->TextureName != 0)
            result.page = Seconds(Clock::now() - start);
        if (result.page < 0 || result.thumbnail < 0)
            factory.HandOver().WaitAndDrain(std::chrono::milliseconds(50));
    }
    // Let the other thumbnails finish so the next run starts from a quiet thread.
    while (std::any_of(thumbs.begin(), thumbs.end(), [](TNuvTexture* t) { return t->TextureName == 0; }))
        factory.HandOver().WaitAndDrain(std::chrono::milliseconds(50));
    return result;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    const fs::path root = fs::temp_directory_path() / ("quillby-bench-render-" + std::to_string(::getpid()));
    fs::create_directories(root);
    // A book of running text split as the store splits it: 120 pages in packs of 10, each pack
    // with its own copies of the embedded fonts and their text maps.
    const BookGeometry book = bench::WriteEmbeddedFontBook(root, "4711", 120, 10);

    struct Size {
        int width, height;
    };
    // The widths the book view asks for: thumbnails (512), a page at 100 % and at 200 %.
    std::vector<Size> sizes = {Size {512, 768}, Size {790, 1185}, Size {1580, 2370}};
    if (argc > 2)  // one width only, for profiling
        sizes = {Size {std::atoi(argv[2]), std::atoi(argv[2]) * 3 / 2}};
    if (argc > 3 && std::string(argv[3]) == "ours") {
        // Our path alone in one mode (day unless named), for a profiler or to compare two builds by
        // their time a page; the packs stay for mutool's side.
        const std::string mode = argc > 4 ? argv[4] : "day";
        const int colourMode = mode == "night" ? kNightColours : mode == "sepia" ? kSepiaColours : kDayColours;
        std::vector<double> walls;
        for (int run = 0; run < runs; ++run)
            walls.push_back(OurSeconds(book, sizes[0].width, sizes[0].height, colourMode).wall);
        std::printf("%s: median %.2f ms a page, fastest %.2f\n", book.bookFolder.c_str(),
                    Median(walls) * 1000 / book.pageCount,
                    *std::min_element(walls.begin(), walls.end()) * 1000 / book.pageCount);
        return 0;
    }

    int figurePages = 0;
    for (int page = 1; page <= book.pageCount; ++page)
        figurePages += bench::FiguresOf(page).has_value();
    std::printf("Render path vs mutool draw: %d pages of 600 x 900 pt of text in DejaVu Sans, %d of them with\n"
                "pictures and figures across the edges of the bands (a colour title page, grey figures, colour\n"
                "figures), %d packs each embedding its own fonts, text maps and pictures; mutool given all packs in\n"
                "one call; %d runs interleaved\n",
                book.pageCount, figurePages, PackCount(book.pageCount, book.packSize), runs);
    std::printf("mutool: its own total (-s t, rendering and PAM to /dev/null), in brackets its whole process;\n"
                "night against mutool -I (inverted), day and sepia against plain mutool\n");
    std::printf("ratio: median over the runs of our time / mutool's own total in the same run (below 1 is faster);\n"
                "proc ratio: the same against mutool's whole process; CPU ratio: our CPU time / the CPU time of\n"
                "mutool's process (start-up and opening of every pack included on both sides), the figure to trust\n"
                "on a busy machine; p/s: medians\n");
    std::printf("%-11s %-7s %10s %12s %14s %7s %10s %10s\n", "size", "mode", "ours p/s", "mutool p/s", "(process)",
                "ratio", "proc ratio", "CPU ratio");
    const int modes[] = {kDayColours, kNightColours, kSepiaColours};
    for (const Size s : sizes) {
        const PixelCheck check = CheckEveryPage(book, s.width, s.height);
        std::printf("%4dx%-6d pixels equal to mutool's: day %d of %d pages, night (mutool -I) %d of %d; sepia equal to "
                    "day filtered: %d of %d%s\n",
                    s.width, s.height, check.dayEqual, book.pageCount, check.nightEqual, book.pageCount,
                    check.sepiaEqual, book.pageCount,
                    check.dayEqual == book.pageCount && check.nightEqual == book.pageCount &&
                            check.sepiaEqual == book.pageCount
                        ? ""
                        : "  <-- NOT EQUAL");
        // Each run times mutool plain and inverted and then our three modes back to back, so a
        // burst of load on the machine falls on both sides of a run's ratios; the modes take
        // turns at going first, the one right after mutool's processes.
        std::vector<double> theirRendering[2], theirProcess[2], ourWall[3], wallRatio[3], processRatio[3], cpuRatio[3];
        for (int run = 0; run < runs; ++run) {
            const MutoolTimes theirs[2] = {MutoolSeconds(book, s.width, s.height, false),
                                           MutoolSeconds(book, s.width, s.height, true)};
            for (int k = 0; k < 2; ++k) {
                theirRendering[k].push_back(theirs[k].rendering);
                theirProcess[k].push_back(theirs[k].process);
            }
            for (int turn = 0; turn < 3; ++turn) {
                const int m = (run + turn) % 3;
                const MutoolTimes& baseline = theirs[modes[m] == kNightColours ? 1 : 0];
                const Times ours = OurSeconds(book, s.width, s.height, modes[m]);
                ourWall[m].push_back(ours.wall);
                wallRatio[m].push_back(ours.wall / baseline.rendering);
                processRatio[m].push_back(ours.wall / baseline.process);
                cpuRatio[m].push_back(ours.cpu / baseline.cpu);
            }
        }
        for (int m = 0; m < 3; ++m) {
            const char* name = modes[m] == kDayColours ? "day" : modes[m] == kNightColours ? "night" : "sepia";
            const int k = modes[m] == kNightColours ? 1 : 0;
            std::printf("%4dx%-6d %-7s %10.1f %12.1f %14.1f %7.2f %10.2f %10.2f\n", s.width, s.height, name,
                        book.pageCount / Median(ourWall[m]), book.pageCount / Median(theirRendering[k]),
                        book.pageCount / Median(theirProcess[k]), Median(wallRatio[m]), Median(processRatio[m]),
                        Median(cpuRatio[m]));
        }
        std::fflush(stdout);
    }

    if (argc > 2) {
        fs::remove_all(root);
        return 0;
    }
    std::vector<double> coldThumb, coldPage, warmThumb, warmPage, coldRequests, warmRequests;
    {
        TTextureFactory factory(std::make_unique<NullStore>(), [] {});
        for (int run = 0; run < std::max(runs, 3); ++run) {
            const fs::path cache = root / ("cache" + std::to_string(run));
            const FirstPage cold = OpenToFirstPage(factory, book, cache.string() + "/");
            const FirstPage warm = OpenToFirstPage(factory, book, cache.string() + "/");
            coldThumb.push_back(cold.thumbnail);
            coldPage.push_back(cold.page);
            warmThumb.push_back(warm.thumbnail);
            warmPage.push_back(warm.page);
            coldRequests.push_back(cold.requests);
            warmRequests.push_back(warm.requests);
        }
    }
    std::printf("\nOpening the book to its first page: 8 thumbnails and page 1 at 780 wide requested (median of %zu)\n",
                coldPage.size());
    std::printf("  cold cache: page 1 thumbnail %.1f ms, page 1 %.1f ms (requests took %.1f ms)\n",
                Median(coldThumb) * 1000, Median(coldPage) * 1000, Median(coldRequests) * 1000);
    std::printf("  warm cache: page 1 thumbnail %.1f ms, page 1 %.1f ms (requests took %.1f ms)\n",
                Median(warmThumb) * 1000, Median(warmPage) * 1000, Median(warmRequests) * 1000);
    fs::remove_all(root);
    return 0;
}
