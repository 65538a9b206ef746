/*
 * Turns the shelf's selection and the store's reply to deleteFromMyBook into plain values. The
 * selected ids are picked by their flags, joined into the text the request carries, and the reply
 * body is read into a CloudReply.
 */
#include "app/cloud/CloudRules.h"

#include "core/util/TextUtil.h"
#include "core/ws/StoreReply.h"

namespace quillby {

// Example: {"a","b"} gives a","b with no quote at either end, and an empty list gives an empty
// string.
std::string JoinBookIds(const std::vector<std::string>& ids)
{
    std::string joined;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i)
            joined += "\",\"";
        joined += ids[i];
    }
    return joined;
}

CloudReply ReadCloudReply(std::string_view body)
{
    CloudReply reply;
    if (body.empty())
        return reply;
    const std::optional<StoreReply> parsed = StoreReply::Parse(body);
    if (!parsed)
        return reply;
    const std::optional<std::string> success = parsed->Success();
    const std::optional<std::string> message = parsed->Message();
    // A frame that lacks either member stays unreadable, the same as an empty or unparsable body.
    if (!success || !message)
        return reply;
    reply.readable = true;
    reply.code = *message;
    reply.removed = EqualsIgnoringAsciiCase(*success, "true") && reply.code == kMoveSuccessCode;
    return reply;
}

std::vector<std::string> SelectedBookIds(const std::vector<std::string>& bookIds, const std::vector<bool>& selected)
{
    std::vector<std::string> ids;
    // Flags past the last id, or ids past the last flag, are ignored.
    for (std::size_t i = 0; i < bookIds.size() && i < selected.size(); ++i)
        if (selected[i])
            ids.push_back(bookIds[i]);
    return ids;
}

}  // namespace quillby
