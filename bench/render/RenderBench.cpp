// Render benchmark: pages per second of our render path as the render thread takes it (the
// page's size, MuPDF render into the power-of-two texture bitmap, colour filter; no OpenGL) beside `mutool draw` on the same pages
// at the same sizes, and the time from opening a book to its first page delivered by the
// texture factory with a cold and a warm page cache.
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

// A page with a text column, a few curves and filled shapes, like a scanned-and-OCRed book
// page would carry: 600 x 900 points (2:3, so mutool's aspect-keeping fit matches our sizes).
void WritePageSource(const fs::path& file, int page)
{
    std::ofstream out(file);
    out << "%%MediaBox 0 0 600 900\n%%Font F1 Times-Roman\n%%Font F2 Helvetica-Bold\n";
    out << "1 1 1 rg 0 0 600 900 re f\n";
    out << "BT /F2 18 Tf 60 770 Td (Chapter " << page << ") Tj ET\n";
    out << "BT /F1 10 Tf 12 TL 60 740 Td\n";
    for (int line = 0; line < 52; ++line)
        out << "(Line " << line << " of page " << page
            << ": the quick brown fox jumps over the lazy dog, again and again and again.) '\n";
    out << "ET\n";
    for (int i = 0; i < 12; ++i)
        out << (0.1 + 0.07 * i) << " 0.3 0.6 RG 1.5 w 60 " << (60 + i * 8) << " m 200 " << (140 + i * 6) << " 350 "
            << (20 + i * 9) << " 535 " << (90 + i * 5) << " c S\n";
    out << "0.8 0.2 0.1 rg " << (60 + (page % 7) * 60) << " 700 40 40 re f\n";
}

BookGeometry WriteBenchBook(const fs::path& root, const std::string& id, int pageCount, int packSize)
{
    BookGeometry book {id, pageCount, packSize, false, (root / id).string()};
    fs::create_directories(book.bookFolder);
    for (int pack = 0; pack < PackCount(pageCount, packSize); ++pack) {
        std::string command = "mutool create -o '" + PackFilePath(book.bookFolder, id, pack) + "'";
        for (int i = 1; i <= PagesInPack(pageCount, packSize, pack); ++i) {
            const fs::path source = root / ("src" + std::to_string(pack) + "_" + std::to_string(i) + ".txt");
            WritePageSource(source, pack * packSize + i);
            command += " '" + source.string() + "'";
        }
        if (std::system((command + " 2>/dev/null").c_str()) != 0) {
            std::fprintf(stderr, "mutool create failed\n");
            std::exit(1);
        }
    }
    return book;
}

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
        if (renderer.PageSize(p).width <= 0 || !RenderTextureImage(renderer, p, width, height, texture))
            std::exit(2);
        ApplyColourModeToTexture(texture, width, height, colourMode);
    }
    return {Seconds(Clock::now() - start), ProcessCpuSeconds() - cpuStart};
}

struct MutoolTimes {
    double rendering;  // mutool's own total over the pages ("-s t")
    double process;  // wall time of the mutool processes, start-up and document opening included
    double cpu;  // their CPU time, start-up and document opening included
};

// All packs merged into one document, so that mutool loads its fonts once as our renderer does.
std::string MergedBook(const BookGeometry& book)
{
    const std::string merged = book.bookFolder + "/merged.pdf";
    std::string command = "mutool merge -o '" + merged + "'";
    for (int pack = 0; pack < PackCount(book.pageCount, book.packSize); ++pack)
        command += " '" + PackFilePath(book.bookFolder, book.bookId, pack) + "'";
    if (std::system((command + " 2>/dev/null").c_str()) != 0)
        std::exit(3);
    return merged;
}

// `mutool draw` rendering every page to /dev/null as PAM in one process.
MutoolTimes MutoolSeconds(const std::string& merged, int width, int height)
{
    const auto start = Clock::now();
    const double cpuStart = ChildrenCpuSeconds();
    double total = 0;
    const std::string command = "mutool draw -s t -o /dev/null -F pam -w " + std::to_string(width) + " -h " +
        std::to_string(height) + " -c rgba '" + merged + "' 2>&1";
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

// Our page against mutool's PAM of the same page and size.
bool SamePixelsAsMutool(const BookGeometry& book, const std::string& merged, int page, int width, int height)
{
    TMuRenderer renderer;
    renderer.Open(book);
    Bitmap32 ours;
    if (!renderer.RenderPage(page, width, height, ours))
        return false;
    const std::string pam = book.bookFolder + "/page.pam";
    const std::string command = "mutool draw -q -o '" + pam + "' -w " + std::to_string(width) + " -h " +
        std::to_string(height) + " -c rgba '" + merged + "' " + std::to_string(page) + " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return false;
    std::ifstream in(pam, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto end = bytes.find("ENDHDR\n");
    return end != std::string::npos && bytes.size() - end - 7 == ours.pixels.size() &&
        std::equal(ours.pixels.begin(), ours.pixels.end(), bytes.begin() + static_cast<std::ptrdiff_t>(end + 7),
                   [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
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
    const BookGeometry book = WriteBenchBook(root, "4711", 40, 10);
    const std::string merged = MergedBook(book);

    struct Size {
        int width, height;
    };
    // The widths the book view asks for: thumbnails (512), a page at 100 % and at 200 %.
    std::vector<Size> sizes = {Size {512, 768}, Size {790, 1185}, Size {1580, 2370}};
    if (argc > 2)  // one width only, for profiling
        sizes = {Size {std::atoi(argv[2]), std::atoi(argv[2]) * 3 / 2}};
    if (argc > 3 && std::string(argv[3]) == "ours") {
        // Our day path alone, for a profiler; the book and its merged copy stay for mutool's side.
        for (int run = 0; run < runs; ++run)
            OurSeconds(book, sizes[0].width, sizes[0].height, kDayColours);
        std::printf("%s\n", merged.c_str());
        return 0;
    }

    std::printf("Render path vs mutool draw: %d pages of 600 x 900 pt in %d packs, %d runs interleaved\n",
                book.pageCount, PackCount(book.pageCount, book.packSize), runs);
    std::printf("mutool: its own total (-s t, rendering and PAM to /dev/null); in brackets with process start\n");
    std::printf("ratio: median over the runs of our time / mutool's own time in the same run (below 1 is faster);\n"
                "CPU ratio: the same of our CPU time / the CPU time of mutool's process (start-up and opening\n"
                "included on both sides), the figure to trust on a busy machine; p/s: medians\n");
    std::printf("%-11s %-7s %10s %12s %14s %7s %10s\n", "size", "filter", "ours p/s", "mutool p/s", "(with start)",
                "ratio", "CPU ratio");
    const int modes[] = {kDayColours, kNightColours, kSepiaColours};
    for (const Size s : sizes) {
        std::printf("%4dx%-6d page 5 pixels equal to mutool's: %s\n", s.width, s.height,
                    SamePixelsAsMutool(book, merged, 5, s.width, s.height) ? "yes" : "NO");
        // Each run times mutool and then our three filters back to back, so a burst of load on
        // the machine falls on both sides of a run's ratios; the filters take turns at going
        // first, the one right after mutool's process.
        std::vector<double> theirRendering, theirProcess, ourWall[3], wallRatio[3], cpuRatio[3];
        for (int run = 0; run < runs; ++run) {
            const MutoolTimes theirs = MutoolSeconds(merged, s.width, s.height);
            theirRendering.push_back(theirs.rendering);
            theirProcess.push_back(theirs.process);
            for (int turn = 0; turn < 3; ++turn) {
                const int m = (run + turn) % 3;
                const Times ours = OurSeconds(book, s.width, s.height, modes[m]);
                ourWall[m].push_back(ours.wall);
                wallRatio[m].push_back(ours.wall / theirs.rendering);
                cpuRatio[m].push_back(ours.cpu / theirs.cpu);
            }
        }
        for (int m = 0; m < 3; ++m) {
            const char* name = modes[m] == kDayColours ? "day" : modes[m] == kNightColours ? "night" : "sepia";
            std::printf("%4dx%-6d %-7s %10.1f %12.1f %14.1f %7.2f %10.2f\n", s.width, s.height, name,
                        book.pageCount / Median(ourWall[m]), book.pageCount / Median(theirRendering),
                        book.pageCount / Median(theirProcess), Median(wallRatio[m]), Median(cpuRatio[m]));
        }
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
