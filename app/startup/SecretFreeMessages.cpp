#include "app/startup/SecretFreeMessages.h"

#include <QRegularExpression>
#include <QUrl>
#include <cstdio>

namespace quillby {
namespace {

QtMessageHandler g_next = nullptr;

void FilterMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString safe = WithoutAddressSecrets(message);
    if (g_next) {
        g_next(type, context, safe);
        return;
    }
    // With no earlier handler, qFormatLogMessage still applies the process's message pattern. The
    // flush keeps lines in order with other stderr output.
    std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, safe)));
    std::fflush(stderr);
}

}  // namespace

QString WithoutAddressSecrets(const QString& message)
{
    // A span is a letter, then letters, digits, '+', '.' or '-', then "://", then everything up to
    // whitespace, a quote or an angle bracket.
    static const QRegularExpression address(QStringLiteral(R"([A-Za-z][A-Za-z0-9+.-]*://[^\s'"<>]+)"));
    QString result;
    qsizetype last = 0;
    for (QRegularExpressionMatchIterator it = address.globalMatch(message); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QUrl url(match.captured(0));
        // Taken before the parts are cleared, so the "?…" marker can still tell that something was
        // removed.
        const bool hadSecret = url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty();
        url.setUserInfo(QString());
        url.setQuery(QString());
        url.setFragment(QString());
        result += message.mid(last, match.capturedStart() - last);
        // A span that does not parse as a valid address is replaced whole.
        result += url.isValid() ? url.toString() : QStringLiteral("(address)");
        if (hadSecret)
            result += QStringLiteral("?…");
        last = match.capturedEnd();
    }
    result += message.mid(last);
    return result;
}

void InstallSecretFreeMessages()
{
    // The returned handler is kept so filtered messages still reach it.
    g_next = qInstallMessageHandler(FilterMessage);
}

}  // namespace quillby
