#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillby {

// A syncMyBooks reply read in one pass over its text, without building a JSON tree: only the
// members the synchronisation uses are kept. Values read as StoreObject reads them: a string as it
// is, true and false as "True" and "False", a number as decimal text; null, an object or an array
// give no text. Where a member repeats, the last one counts, as in a parsed tree.
struct SyncReplyText {
    bool dataHasMembers = false;  // "data" is an object with at least one member
    std::optional<std::string> success;  // "status"."success"
    std::optional<std::string> message;  // "status"."message" (null reads as "")
    std::optional<std::string> update;  // top-level "update"
    std::optional<std::string> count;  // "data"."count"
    std::optional<std::string> version;  // "data"."version"
    // "data"."books": per entry, the asked-for members in the order asked (an entry that is not an
    // object has none).
    std::vector<std::vector<std::optional<std::string>>> books;
};

// nullopt when the text is not a JSON object. `bookMembers` names the members kept per book.
std::optional<SyncReplyText> ReadSyncReply(std::string_view text, const std::vector<std::string_view>& bookMembers);

}  // namespace quillby
