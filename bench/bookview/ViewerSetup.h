/*
 * Test scaffolding for benchmarks of the book view. RunUntil and RunFor spin the event loop in
 * short slices. ViewerSetup owns a panel, the GL book view and the texture factory and adapter it
 * draws through. Call Show before OpenGeneratedBook so the GL context exists. The factory reaches
 * the view's context only through a QPointer, because the members are built and destroyed in
 * declaration order.
 */
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "engines/animation/TAnimateThread.h"
#include "engines/bookview/GLBookRenderer.h"
#include "engines/bookview/TextureFactoryAdapter.h"
#include "engines/textures/GlTextureStore.h"
#include "engines/textures/TTextureFactory.h"
#include "tests/gl/bookview/GeneratedBook.h"

namespace quillby::bench {

// Runs the event loop until `done` holds or the time is up; true when it held.
inline bool RunUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is checked before each 5 ms slice, so a condition that already holds returns
    // true without running the loop.
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

inline void RunFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A window holding the book view over the program's texture factory, with a generated book
// of marker pages written to a temporary folder.
class ViewerSetup {
public:
    ViewerSetup(int width, int height)
    {
        panel.resize(width, height);
        panel.setWindowTitle("Quillby book view");
        view.AttachToPanel(&panel);
        // The pointer is set only once the view exists; until then the factory's callback finds it
        // null and does nothing.
        viewPointer = &view;
    }

    ~ViewerSetup()
    {
        // The book is closed while the factory, adapter and animations still exist, since they are
        // destroyed only after this body runs.
        view.CloseBook();
        std::error_code ec;
        // The folder is empty unless OpenGeneratedBook ran, so nothing is removed otherwise.
        if (!folder.empty())
            std::filesystem::remove_all(folder.parent_path(), ec);
    }

    void Show()
    {
        panel.show();
        view.InitGL();
        // The wait is capped at 5 s and its result is ignored; callers go on even if GL never
        // became ready.
        RunUntil([&] { return view.GlReady(); }, 5000);
    }

    void OpenGeneratedBook(int pageCount, int packSize, bool twoPages, bool rightToLeft, int colourMode)
    {
        // The process id keeps concurrent benchmark runs from writing into each other's folders.
        const auto base = std::filesystem::temp_directory_path() /
            ("quillby-viewer-" + std::to_string(QCoreApplication::applicationPid()));
        folder = base / "4711/";
        test::WriteGeneratedBook(folder, "4711", pageCount, packSize);
        factory.SetColorMode(colourMode);
        // The adapter and the view both get the same direction, so that textures and page
        // placement agree.
        adapter.SetInvertReadDirection(rightToLeft);
        view.SetInvertReadDirection(rightToLeft);
        view.SetPagesPerRow(twoPages ? 2 : 1);
        view.SetCacheFolder((folder / "temp/").string());
        view.OpenBook("4711", pageCount, packSize, folder.string());
    }

    bool CurrentRowRendered()
    {
        // Only the second entry of PageRows is checked.
        const TGLPage& row = *view.Model().PageRows()[1];
        // A side counts as unrendered only if it is visible, shows a page in 1..PageCount, and
        // lacks a texture or a GL name for it. Hidden or out-of-range sides pass.
        for (const TGlObject* q : {&row.left, &row.right})
            if (q->visible && q->page >= 1 && q->page <= view.Model().PageCount() &&
                (!q->texture || adapter.State(q->texture).textureName == 0))
                return false;
        return true;
    }

    // Bytes of every live OpenGL texture (4 bytes a texel, as drivers store RGB).
    std::size_t TextureBytes()
    {
        if (!view.MakeContextCurrent())
            return 0;
        // The queries need the view's context current, which the check above ensures.
        auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(view.context());
        gl->initializeOpenGLFunctions();
        // A set counts a GL name shared by several factory textures only once.
        std::set<unsigned> names;
        for (const auto& t : factory.Textures())
            if (t->TextureName != 0)
                names.insert(t->TextureName);
        std::size_t bytes = 0;
        for (unsigned name : names) {
            GLint w = 0, h = 0;
            gl->glBindTexture(GL_TEXTURE_2D, name);
            gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
            gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
            // Only mip level 0 is counted: a 1024×1024 texture adds 4,194,304 bytes.
            bytes += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        }
        return bytes;
    }

    std::filesystem::path folder;
    TAnimateThread animations;
    QWidget panel;
    QPointer<GLBookRenderer> viewPointer;
    // The store calls this whenever it needs the view's GL context. The QPointer is null once
    // view, the last member, is destroyed first, so teardown of the factory makes no call into a
    // dead view.
    TTextureFactory factory {std::make_unique<GlTextureStore>([this] {
        if (viewPointer)
            viewPointer->MakeContextCurrent();
    })};
    TextureFactoryAdapter adapter {factory};
    GLBookRenderer view {adapter, animations};
};

}  // namespace quillby::bench
