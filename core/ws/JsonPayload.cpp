/*
 * Builds the text of a store request's JSON object by appending each member straight onto one
 * string. Name writes the separating comma and the quoted key, the typed members write their
 * values after it, and JsonQuote escapes each string. Validity is a separate flag that a non-digit
 * bare value or Invalidate clears; the text is still written either way.
 */
#include "core/ws/JsonPayload.h"

#include "core/util/TextUtil.h"

#include <cstdio>

namespace quillby {

std::string JsonQuote(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + 2);
    out += '"';
    // Bytes at or above 0x80 are copied as they are, so CP874 or UTF-8 text keeps its encoding;
    // only quote, backslash and control bytes change.
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", u);
                out += esc;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

void JsonPayload::Name(std::string_view name)
{
    if (!members_.empty())
        members_ += ',';
    members_ += JsonQuote(name);
    members_ += ':';
}

JsonPayload& JsonPayload::String(std::string_view name, std::string_view value)
{
    Name(name);
    members_ += JsonQuote(value);
    return *this;
}

JsonPayload& JsonPayload::Bare(std::string_view name, std::string_view digits)
{
    if (!IsDecimalDigits(digits))
        valid_ = false;
    Name(name);
    members_ += digits;
    return *this;
}

JsonPayload& JsonPayload::StringArray(std::string_view name, const std::vector<std::string>& values)
{
    Name(name);
    members_ += '[';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            members_ += ',';
        members_ += JsonQuote(values[i]);
    }
    members_ += ']';
    return *this;
}

JsonPayload& JsonPayload::AppMembers(std::string_view appVersion)
{
    String("app_id", "ZVR");
    String("app_platform", "WIN");
    // The space before app_ver is written by hand instead of through Name, which would write a
    // bare comma; the String calls on either side still add their own commas.
    members_ += ", ";
    members_ += JsonQuote("app_ver");
    members_ += ':';
    members_ += JsonQuote(appVersion);
    String("app_type_id", "2");
    return *this;
}

}  // namespace quillby
