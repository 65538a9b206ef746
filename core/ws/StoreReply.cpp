/*
 * Parses a store reply once into a JSON tree held by a shared pointer, then hands out StoreObject
 * views that point into that tree instead of copying parts of it. Each view holds the root, so a
 * member object stays readable after the StoreReply that produced it is gone. StoreObjectFactory,
 * a friend of StoreObject, is what sets a view's value. The frame readers Success, Message and
 * Data go through Status and DataObject, and give nullopt when a level is missing or not an
 * object.
 */
#include "core/ws/StoreReply.h"

#include <nlohmann/json.hpp>

namespace quillby {

// A member object shares the parsed reply instead of copying its part of it: a sync reply's
// thousands of books are read in place.
struct StoreObject::Value {
    std::shared_ptr<const nlohmann::json> root;  // keeps the whole reply alive
    // The reference stays valid because root owns the tree it points into; the other target is the
    // static EmptyObject.
    const nlohmann::json& json;  // an object inside root
};

namespace {

// For example, 3 gives "3", 2.5 gives dump's "2.5" and false gives "False"; objects and arrays
// reach default and give nullopt.
std::optional<std::string> AsText(const nlohmann::json& v)
{
    switch (v.type()) {
    case nlohmann::json::value_t::string:
        return v.get<std::string>();
    case nlohmann::json::value_t::boolean:
        return v.get<bool>() ? "True" : "False";
    case nlohmann::json::value_t::number_integer:
        return std::to_string(v.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned:
        return std::to_string(v.get<uint64_t>());
    case nlohmann::json::value_t::number_float:
        return v.dump();
    case nlohmann::json::value_t::null:
        return std::string();
    default:
        return std::nullopt;
    }
}

}  // namespace

class StoreObjectFactory {
public:
    static StoreObject Make(std::shared_ptr<const nlohmann::json> root, const nlohmann::json& node)
    {
        StoreObject o;
        o.value_ = std::make_shared<const StoreObject::Value>(StoreObject::Value {std::move(root), node});
        return o;
    }
};

namespace {

// Static, so it outlives every view made from it; each non-object array entry points here, so its
// reads give nullopt and its Size is 0.
const nlohmann::json& EmptyObject()
{
    static const nlohmann::json empty = nlohmann::json::object();
    return empty;
}

}  // namespace

std::optional<std::string> StoreObject::Text(std::string_view name) const
{
    // A default-constructed StoreObject has no value; every read then acts as on a missing member.
    if (!value_)
        return std::nullopt;
    const auto it = value_->json.find(name);
    if (it == value_->json.end())
        return std::nullopt;
    return AsText(*it);
}

std::string StoreObject::Text(std::string_view name, const std::string& fallback) const
{
    return Text(name).value_or(fallback);
}

bool StoreObject::IsNull(std::string_view name) const
{
    if (!value_)
        return false;
    const auto it = value_->json.find(name);
    return it != value_->json.end() && it->is_null();
}

std::optional<StoreObject> StoreObject::Object(std::string_view name) const
{
    if (!value_)
        return std::nullopt;
    const auto it = value_->json.find(name);
    if (it == value_->json.end() || !it->is_object())
        return std::nullopt;
    return StoreObjectFactory::Make(value_->root, *it);
}

std::vector<StoreObject> StoreObject::Objects(std::string_view name) const
{
    std::vector<StoreObject> out;
    if (!value_)
        return out;
    const auto it = value_->json.find(name);
    if (it == value_->json.end() || !it->is_array())
        return out;
    out.reserve(it->size());
    for (const auto& entry : *it)
        out.push_back(StoreObjectFactory::Make(value_->root, entry.is_object() ? entry : EmptyObject()));
    return out;
}

size_t StoreObject::Size() const
{
    return value_ ? value_->json.size() : 0;
}

std::optional<StoreReply> StoreReply::Parse(std::string_view text)
{
    // With exceptions off, bad text gives a discarded value instead of throwing; a valid top-level
    // array or scalar is refused as well.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    auto root = std::make_shared<const nlohmann::json>(std::move(json));
    StoreReply reply;
    reply.root_ = StoreObjectFactory::Make(root, *root);
    return reply;
}

std::optional<std::string> StoreReply::Success() const
{
    const auto status = Status();
    return status ? status->Text("success") : std::nullopt;
}

std::optional<std::string> StoreReply::Message() const
{
    const auto status = Status();
    return status ? status->Text("message") : std::nullopt;
}

std::optional<std::string> StoreReply::Data(std::string_view name) const
{
    const auto data = DataObject();
    return data ? data->Text(name) : std::nullopt;
}

std::optional<std::string> StoreReply::Top(std::string_view name) const
{
    return root_.Text(name);
}

}  // namespace quillby
