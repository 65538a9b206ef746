#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillby {

// One JSON object of a store reply, read member by member as text: a string as it is, true and
// false as "True" and "False", a number as decimal text, null as empty text. A member that is
// missing, or is an object or an array, gives nullopt.
class StoreObject {
public:
    std::optional<std::string> Text(std::string_view name) const;
    std::string Text(std::string_view name, const std::string& fallback) const;
    bool IsNull(std::string_view name) const;  // present with the value null
    std::optional<StoreObject> Object(std::string_view name) const;
    // The objects of an array member (entries that are not objects are read as empty objects);
    // empty when the member is missing or not an array.
    std::vector<StoreObject> Objects(std::string_view name) const;
    size_t Size() const;  // number of members

    struct Value;

private:
    friend class StoreObjectFactory;
    std::shared_ptr<const Value> value_;
};

// A store reply in the store's frame: {"status":{"success":..,"message":..},"data":{..}, ...}.
class StoreReply {
public:
    // nullopt when the text is not a JSON object.
    static std::optional<StoreReply> Parse(std::string_view text);

    std::optional<std::string> Success() const;  // "status"."success"
    std::optional<std::string> Message() const;  // "status"."message"
    std::optional<std::string> Data(std::string_view name) const;  // "data".name
    std::optional<std::string> Top(std::string_view name) const;  // top-level name
    const StoreObject& Root() const { return root_; }
    std::optional<StoreObject> Status() const { return root_.Object("status"); }
    std::optional<StoreObject> DataObject() const { return root_.Object("data"); }

private:
    StoreObject root_;
};

}  // namespace quillby
