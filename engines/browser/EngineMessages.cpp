#include "engines/browser/EngineMessages.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>

#include "core/util/DebugLog.h"

namespace quillby {
namespace {

QtMessageHandler g_next = nullptr;

void DropInformation(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtInfoMsg)
        return;
    if (g_next) {
        g_next(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
}

}  // namespace

void QuietEngineMessages()
{
    if (DebugEnabled())
        return;
    // Chromium takes its switches from this variable when the engine starts; one the user set
    // there stays as it is.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--log-level")) {
        flags += flags.isEmpty() ? "--log-level=3" : " --log-level=3";  // 3: fatal errors only
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    g_next = qInstallMessageHandler(DropInformation);
}

}  // namespace quillby
