#include "app/cloud/CloudRules.h"

#include <algorithm>
#include <cctype>

#include "core/ws/StoreReply.h"

namespace quillby {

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
    if (!success || !message)
        return reply;
    reply.readable = true;
    reply.code = *message;
    std::string lower = *success;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    reply.removed = lower == "true" && reply.code == kMoveSuccessCode;
    return reply;
}

std::vector<std::string> SelectedBookIds(const std::vector<std::string>& bookIds, const std::vector<bool>& selected)
{
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < bookIds.size() && i < selected.size(); ++i)
        if (selected[i])
            ids.push_back(bookIds[i]);
    return ids;
}

}  // namespace quillby
