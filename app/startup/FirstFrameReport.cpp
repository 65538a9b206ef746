/*
 * Reports when each top-level window first paints by writing a line to a file descriptor named by
 * the environment. An application-wide event filter watches paint events and defers each report by
 * one event-loop turn.
 */
#include "app/startup/FirstFrameReport.h"

#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace quillby {

void FirstFrameReport::InstallIfRequested()
{
    bool ok = false;
    const int fd = qEnvironmentVariableIntValue("QUILLBY_FIRST_FRAME_FD", &ok);
    // No filter is installed when the variable is missing, not a number, or negative, or when no
    // application exists yet.
    if (!ok || fd < 0 || !qApp)
        return;
    qApp->installEventFilter(new FirstFrameReport(fd));
}

FirstFrameReport::FirstFrameReport(int fd) : QObject(qApp), fd_(fd)
{ }

bool FirstFrameReport::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Reports are keyed by object name, so windows that share a name, unnamed ones included,
        // report only once.
        if (widget->isWindow() && !reported_.contains(widget->objectName())) {
            const QString name = widget->objectName();
            reported_.insert(name);
            // The window's pixels are flushed to the screen right after its paint events.
            QTimer::singleShot(0, this, [this, name] { Report(name); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void FirstFrameReport::Report(const QString& name)
{
    const QByteArray line = "frame " + name.toUtf8() + '\n';
    // The result of the write is ignored, so a failed or short write loses the line.
    [[maybe_unused]] const ssize_t written = ::write(fd_, line.constData(), static_cast<size_t>(line.size()));
}

}  // namespace quillby
