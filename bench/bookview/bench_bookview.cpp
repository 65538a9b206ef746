// Benchmarks of the book view on the X display (run under Xvfb):
//  1. frames per second while a script scrolls a generated book in two-page mode at zoom 1 and
//     2.5, with the peak texture memory; the baseline is the same scroll over an empty view;
//  2. CPU used over 5 s with a book open and nothing moving; the baseline is 5 s of an idle
//     event loop in the same process before any view exists.
#include <sys/resource.h>

#include <cstdio>

#include "bench/bookview/ViewerSetup.h"

namespace {

using quillby::bench::RunFor;
using quillby::bench::RunUntil;
using quillby::bench::ViewerSetup;

double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

double IdleCpu(int ms)
{
    const double before = CpuSeconds();
    RunFor(ms);
    return CpuSeconds() - before;
}

struct ScrollResult {
    double framesPerSecond = 0;
    int frames = 0;
    int lastPage = 0;
    double peakTextureMb = 0;
    double paintMs = 0;  // a frame's painting, on average
    double eventsMs = 0;  // a frame's event processing (texture uploads), on average
};

// Scrolls towards the end by `contentStep` units a frame (the same pages at every zoom), as
// auto-scrolling does, painting every frame synchronously and letting rendered pages arrive.
ScrollResult ScriptedScroll(ViewerSetup& viewer, double contentStep, int durationMs)
{
    quillby::BookViewModel& model = viewer.view.Model();
    ScrollResult r;
    QElapsedTimer clock;
    clock.start();
    std::size_t peak = 0;
    while (clock.elapsed() < durationMs) {
        auto& scroll = model.ScrollPosition();
        const auto p =
            model.ClampScroll(scroll.TargetX(), scroll.TargetY() - contentStep, scroll.TargetY(), scroll.TargetX());
        model.JumpScrollTo(scroll.TargetX(), p.y);
        model.DetectCurrentPage(false);
        QElapsedTimer part;
        part.start();
        viewer.view.PaintNow();
        r.paintMs += part.nsecsElapsed() / 1e6;
        part.restart();
        QCoreApplication::processEvents();
        r.eventsMs += part.nsecsElapsed() / 1e6;
        ++r.frames;
        if (r.frames % 10 == 0)
            peak = std::max(peak, viewer.TextureBytes());
    }
    peak = std::max(peak, viewer.TextureBytes());
    r.framesPerSecond = r.frames * 1000.0 / clock.elapsed();
    r.paintMs /= r.frames;
    r.eventsMs /= r.frames;
    r.lastPage = model.GetCurrentPage();
    r.peakTextureMb = peak / (1024.0 * 1024.0);
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    QSurfaceFormat::setDefaultFormat(quillby::GLBookRenderer::ViewFormat());
    QApplication app(argc, argv);
    const int kWidth = 1280, kHeight = 900, kPages = 300, kScrollMs = 4000;
    const double kStep = 30.0;  // content units a frame

    const double baselineIdle = IdleCpu(5000);

    std::printf("scripted scroll, two pages a row, %dx%d window, %.0f units a frame, %d ms each\n", kWidth, kHeight,
                kStep, kScrollMs);
    std::printf("%-26s %8s %8s %10s %14s %10s %10s\n", "case", "frames", "fps", "last page", "peak tex MB", "paint ms",
                "events ms");
    {
        ViewerSetup empty(kWidth, kHeight);
        empty.Show();
        empty.view.SetPagesPerRow(2);
        const ScrollResult r = ScriptedScroll(empty, kStep, kScrollMs);
        std::printf("%-26s %8d %8.1f %10d %14.1f %10.2f %10.2f\n", "baseline: empty view", r.frames, r.framesPerSecond,
                    r.lastPage, r.peakTextureMb, r.paintMs, r.eventsMs);
    }
    for (double zoom : {1.0, 2.5}) {
        ViewerSetup viewer(kWidth, kHeight);
        viewer.Show();
        viewer.OpenGeneratedBook(kPages, 10, true, false, 0);
        viewer.view.GoToPage(1, true, false);
        RunUntil([&] { return viewer.CurrentRowRendered(); }, 20000);
        viewer.view.SetZoom(zoom);
        RunFor(800);  // the zoom settles and the pages are requested at their new size
        RunUntil([&] { return viewer.factory.QueuedPages().empty(); }, 20000);
        viewer.view.Model().ScrollPosition().JumpToTargets();
        const ScrollResult r = ScriptedScroll(viewer, kStep, kScrollMs);
        char name[64];
        std::snprintf(name, sizeof name, "book, zoom %.1f", zoom);
        std::printf("%-26s %8d %8.1f %10d %14.1f %10.2f %10.2f\n", name, r.frames, r.framesPerSecond, r.lastPage,
                    r.peakTextureMb, r.paintMs, r.eventsMs);
    }

    {
        ViewerSetup viewer(kWidth, kHeight);
        viewer.Show();
        viewer.OpenGeneratedBook(kPages, 10, true, false, 0);
        viewer.view.GoToPage(1, true, false);
        RunUntil([&] { return viewer.CurrentRowRendered(); }, 20000);
        RunFor(1000);  // first-page fit, its zoom settling and the re-rendering
        RunUntil([&] { return viewer.factory.QueuedPages().empty() && !viewer.animations.TimerActive(); }, 20000);
        RunFor(500);
        const int paints = viewer.view.PaintCount();
        const double used = IdleCpu(5000);
        std::printf("\nidle for 5 s\n%-26s %10.3f s CPU\n%-26s %10.3f s CPU, %d paints\n", "baseline: event loop",
                    baselineIdle, "book open, nothing moving", used, viewer.view.PaintCount() - paints);
    }
    return 0;
}
