#include "engines/browser/SharedGlContext.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

QT_BEGIN_NAMESPACE
// Qt's setter of the shared context (exported by Qt Gui, used by its web engine the same way).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace quillby {
namespace {

QOpenGLContext* reserved = nullptr;

void DeleteReserved()
{
    // While the display connection is still there: the application object's destructor runs this.
    if (QOpenGLContext::globalShareContext() == reserved)
        qt_gl_set_global_share_context(nullptr);
    delete reserved;
    reserved = nullptr;
}

}  // namespace

void ReserveSharedGlContext()
{
    if (reserved || QCoreApplication::instance())
        return;
    reserved = new QOpenGLContext;
    // With a shared context already set, neither Qt nor the browser engine makes one of their own.
    qt_gl_set_global_share_context(reserved);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qAddPostRoutine(DeleteReserved);
}

void CreateSharedGlContext()
{
    if (!reserved || reserved->isValid())
        return;
    reserved->setScreen(QGuiApplication::primaryScreen());
    reserved->setFormat(QSurfaceFormat::defaultFormat());
    reserved->create();
}

}  // namespace quillby
