#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace quillby {

// How the store writes its date texts ("2024-05-06 07:08:09"), whatever the user's locale.
struct StoreFormatSettings {
    QLocale locale = QLocale::c();
    QString dateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

    QDateTime Parse(const QString& text) const { return locale.toDateTime(text, dateTimeFormat); }
    QString Print(const QDateTime& moment) const { return locale.toString(moment, dateTimeFormat); }
};

inline StoreFormatSettings GetStoreFormatSettings()
{
    return {};
}

}  // namespace quillby
