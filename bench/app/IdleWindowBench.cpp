// What the idle main window costs: CPU seconds (user + system, every thread of the process) over
// ten seconds with the shelf showing and the search box focused, its caret blinking; beside it
// the baseline, an empty window whose only control is a focused QLineEdit, in the same run. The
// shelf is measured before any book and again after the reading screen showed once.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_app_idle_window [seconds]
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/mainwindow/FormMain.h"
#include "engines/animation/TAnimateThread.h"
#include "engines/bookview/GLBookRenderer.h"
#include "engines/bookview/TextureFactoryAdapter.h"
#include "engines/textures/GlTextureStore.h"
#include "engines/textures/TTextureFactory.h"
#include "tests/support/FakeConnectivity.h"
#include "tests/widget/app_support/FakeServices.h"

namespace {

using namespace quillby;

double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void RunEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Shows the window, focuses the edit box once the window is active, lets it settle, then measures.
double IdleCpuSeconds(QWidget& window, QLineEdit& edit, int seconds)
{
    window.activateWindow();
    QElapsedTimer waited;
    waited.start();
    while (!window.isActiveWindow() && waited.elapsed() < 3000)
        RunEventLoop(20);
    if (!window.isActiveWindow())
        std::fprintf(stderr, "%s did not become active; its caret may not blink\n", qPrintable(window.objectName()));
    edit.setFocus(Qt::OtherFocusReason);
    RunEventLoop(1000);
    const double before = CpuSeconds();
    RunEventLoop(seconds * 1000);
    return CpuSeconds() - before;
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QApplication application(argc, argv);

    double baseline = 0;
    {
        QWidget window;
        window.setObjectName(QStringLiteral("baseline"));
        window.resize(1240, 745);
        QLineEdit edit(&window);
        edit.setGeometry(20, 20, 200, 30);
        window.show();
        baseline = IdleCpuSeconds(window, edit, seconds);
    }

    double mainWindow = 0;
    double afterReading = 0;
    {
        test::FakeLanguage language;
        test::FakeSettings settings;
        test::FakeUserRow users;
        test::FakeMessages messages;
        test::FakeConnectivity connectivity {false};
        TGlobal global;
        TAnimateThread animations;
        TFormMain* form = nullptr;
        TTextureFactory factory(std::make_unique<GlTextureStore>([&form] {
            if (form)
                form->MakeBookViewContextCurrent();
        }));
        TextureFactoryAdapter adapter(factory);
        auto owned = std::make_unique<TFormMain>(
            TFormMain::Services {language, settings, users, messages, connectivity, &adapter, &animations}, global);
        form = owned.get();
        form->resize(1240, 745);
        form->show();
        auto* search = form->findChild<QLineEdit*>(QStringLiteral("EditSearchShelf"));
        if (!search)
            return 1;
        mainWindow = IdleCpuSeconds(*form, *search, seconds);
        // Once the reading screen has shown, its book view belongs to the window for good; it is
        // readied and paints as it does when a book opens.
        form->ShowScreen(TFormMain::Screen::Pdf);
        RunEventLoop(200);
        GLBookRenderer* view = nullptr;
        for (QWindow* window : QGuiApplication::allWindows())
            if (auto* candidate = qobject_cast<GLBookRenderer*>(window))
                view = candidate;
        if (!view)
            return 1;
        view->InitGL();
        QElapsedTimer waited;
        waited.start();
        while (view->PaintCount() == 0 && waited.elapsed() < 5000)
            RunEventLoop(20);
        if (view->PaintCount() == 0)
            std::fprintf(stderr, "the book view never painted\n");
        form->ShowScreen(TFormMain::Screen::Shelf);
        afterReading = IdleCpuSeconds(*form, *search, seconds);
        form = nullptr;
    }

    std::printf("idle for %d s, focused edit box blinking\n", seconds);
    std::printf("  baseline (empty window, QLineEdit): %.3f CPU s (%.2f %% of a core)\n", baseline,
                100.0 * baseline / seconds);
    std::printf("  main window, shelf showing:         %.3f CPU s (%.2f %% of a core)\n", mainWindow,
                100.0 * mainWindow / seconds);
    std::printf("  ratio: %.2f\n", baseline > 0 ? mainWindow / baseline : 0.0);
    std::printf("  main window, shelf after the reading screen showed and its book view painted: %.3f CPU s "
                "(ratio %.2f)\n",
                afterReading, baseline > 0 ? afterReading / baseline : 0.0);
    return 0;
}
