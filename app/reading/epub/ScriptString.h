#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <string>

#include "app/widgets/Text.h"

namespace quillby {

// A value for a page script: a JSON string literal.
inline QString ScriptString(const std::string& value)
{
    const QByteArray array = QJsonDocument(QJsonArray {Q(value)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

}  // namespace quillby
