// Opens a generated book in the book view. With --screenshot FILE it waits for the current
// page to be rendered, saves the view's picture and quits; otherwise the window stays open.
//
//   bookview_viewer [--pages N] [--two-pages] [--rtl] [--colour 0|1|2] [--page P]
//                   [--zoom Z | --fit-width | --fit-height] [--size WxH] [--screenshot FILE]
#include <QCommandLineParser>
#include <cstdio>

#include "bench/bookview/ViewerSetup.h"

int main(int argc, char** argv)
{
    QSurfaceFormat::setDefaultFormat(quillby::GLBookRenderer::ViewFormat());
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOptions({
        {"pages", "Page count of the generated book.", "n", "40"},
        {"two-pages", "Two pages per row."},
        {"rtl", "A right-to-left book."},
        {"colour", "Colour mode: 0 day, 1 night, 2 sepia.", "mode", "0"},
        {"page", "Page to open at.", "p", "1"},
        {"zoom", "Zoom factor.", "z"},
        {"fit-width", "Fit the width."},
        {"fit-height", "Fit the height (the default at opening)."},
        {"size", "Window size.", "WxH", "1000x800"},
        {"screenshot", "Save the view as a PNG and quit.", "file"},
    });
    args.process(app);
    const QStringList size = args.value("size").split('x');
    quillby::bench::ViewerSetup viewer(size.value(0).toInt(), size.value(1).toInt());
    viewer.Show();
    viewer.OpenGeneratedBook(args.value("pages").toInt(), 10, args.isSet("two-pages"), args.isSet("rtl"),
                             args.value("colour").toInt());
    viewer.view.GoToPage(args.value("page").toInt(), true, false);

    const bool rendered = quillby::bench::RunUntil([&] { return viewer.CurrentRowRendered(); }, 15000);
    if (args.isSet("zoom"))
        viewer.view.SetZoom(args.value("zoom").toDouble());
    if (args.isSet("fit-width"))
        viewer.view.FitWidth();
    if (args.isSet("fit-height"))
        viewer.view.FitHeight();
    if (!args.isSet("screenshot"))
        return app.exec();

    // Let a zoom settle and its re-rendered pages arrive.
    quillby::bench::RunFor(800);
    quillby::bench::RunUntil([&] { return viewer.CurrentRowRendered() && viewer.factory.QueuedPages().empty(); },
                             15000);
    viewer.view.Model().ScrollPosition().JumpToTargets();
    viewer.view.PaintNow();
    const QImage image = viewer.view.grabFramebuffer();
    if (!rendered || !image.save(args.value("screenshot"))) {
        std::fprintf(stderr, "no picture saved\n");
        return 1;
    }
    return 0;
}
