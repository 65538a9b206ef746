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
};

// Takes the entries of "data"."books" as they are read, so that no list of them in between is
// built: the whole list is what was added since the last restart.
class SyncBookSink {
public:
    virtual ~SyncBookSink() = default;
    // The list begins anew: a repeated "data" or "books" member replaces what came before.
    virtual void Restart() = 0;
    // One entry: the asked-for members in the order asked (an entry that is not an object has
    // none). Its values may be moved from. False stops the reading: the reply is then not read.
    virtual bool Add(std::vector<std::optional<std::string>>& entry) = 0;
};

// nullopt when the text is not a JSON object, or the sink stopped the reading (the sink may then
// have taken entries of a part read before). `bookMembers` names the members kept per book.
std::optional<SyncReplyText> ReadSyncReply(std::string_view text, const std::vector<std::string_view>& bookMembers,
                                           SyncBookSink& books);

}  // namespace quillby
