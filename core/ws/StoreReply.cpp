#include "core/ws/StoreReply.h"

#include <nlohmann/json.hpp>

namespace quillby {

struct StoreObject::Value {
    nlohmann::json json;  // always an object
};

namespace {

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
    static StoreObject Make(nlohmann::json json)
    {
        StoreObject o;
        o.value_ = std::make_shared<const StoreObject::Value>(StoreObject::Value {std::move(json)});
        return o;
    }
};

namespace {
StoreObject Wrap(nlohmann::json json)
{
    return StoreObjectFactory::Make(std::move(json));
}
}  // namespace

std::optional<std::string> StoreObject::Text(std::string_view name) const
{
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

bool StoreObject::Has(std::string_view name) const
{
    return value_ && value_->json.contains(name);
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
    return Wrap(*it);
}

std::vector<StoreObject> StoreObject::Objects(std::string_view name) const
{
    std::vector<StoreObject> out;
    if (!value_)
        return out;
    const auto it = value_->json.find(name);
    if (it == value_->json.end() || !it->is_array())
        return out;
    for (const auto& entry : *it)
        out.push_back(Wrap(entry.is_object() ? entry : nlohmann::json::object()));
    return out;
}

size_t StoreObject::Size() const
{
    return value_ ? value_->json.size() : 0;
}

std::optional<StoreReply> StoreReply::Parse(std::string_view text)
{
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    StoreReply reply;
    reply.root_ = Wrap(std::move(json));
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
