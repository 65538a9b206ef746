#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class QEvent;

namespace quillby {

// Tells a start-up benchmark when each window first reached the screen. Only when the
// environment variable QUILLBY_FIRST_FRAME_FD names an open file descriptor: then one line
// "frame <window object name>\n" goes to it the first time each top-level window has been
// painted and flushed. Without the variable nothing is installed.
class FirstFrameReport final : public QObject {
public:
    // Installs the report on the application when it is asked for.
    static void InstallIfRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FirstFrameReport(int fd);
    void Report(const QString& name);

    int fd_;
    QSet<QString> reported_;
};

}  // namespace quillby
