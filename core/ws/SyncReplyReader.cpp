#include "core/ws/SyncReplyReader.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/ws/JsonEvents.h"

namespace quillby {
namespace {

using Json = nlohmann::json;

// Feeds on the parser's events and keeps what the synchronisation reads; everything else is
// skipped as it passes.
class Reader {
public:
    Reader(const std::vector<std::string_view>& members, SyncReplyText& out, SyncBookSink& books)
        : members_(members), out_(out), books_(books), entry_(members.size())
    { }

    bool RootIsObject() const { return rootIsObject_; }

    bool null() { return Scalar(std::nullopt, true); }
    bool boolean(bool value) { return Scalar(std::string(value ? "True" : "False")); }
    bool number_integer(Json::number_integer_t value) { return Scalar(std::to_string(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Scalar(std::to_string(value)); }
    // As a parsed tree writes it, so a book reads the same either way.
    bool number_float(Json::number_float_t value, const Json::string_t&) { return Scalar(Json(value).dump()); }
    bool string(Json::string_t& value) { return Scalar(std::move(value)); }
    bool start_object(std::size_t) { return Open(true); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(Json::string_t& name)
    {
        key_.assign(name);
        if (roles_.back() == Role::Data)
            out_.dataHasMembers = true;
        else if (roles_.back() == Role::Book)
            ++keyPlace_;
        return true;
    }

private:
    enum class Role { Root, Status, Data, Books, Book, Skipped };

    // A value inside an object or an array; `isNull` tells null from the other values without text.
    bool Scalar(std::optional<std::string> text, bool isNull = false)
    {
        if (roles_.empty())
            return true;  // a bare value is no object
        // Top-level members read null as empty text, as StoreObject::Text does.
        auto topText = [&] { return isNull ? std::optional<std::string>(std::string()) : std::move(text); };
        switch (roles_.back()) {
        case Role::Root:
            if (key_ == "status")
                ResetStatus();
            else if (key_ == "data")
                ResetData();
            else if (key_ == "update")
                out_.update = topText();
            break;
        case Role::Status:
            if (key_ == "success")
                out_.success = topText();
            else if (key_ == "message")
                out_.message = topText();
            break;
        case Role::Data:
            if (key_ == "count")
                out_.count = topText();
            else if (key_ == "version")
                out_.version = topText();
            else if (key_ == "books")
                books_.Restart();
            break;
        case Role::Books:
            return AddEntry();  // not an object: a book without members
        case Role::Book:
            // A book member that is null gives no text: the member's default applies.
            if (std::optional<std::string>* slot = Slot())
                *slot = std::move(text);
            break;
        case Role::Skipped:
            break;
        }
        return true;
    }

    bool Open(bool isObject)
    {
        if (roles_.empty()) {
            rootIsObject_ = isObject;
            roles_.push_back(isObject ? Role::Root : Role::Skipped);
            return true;
        }
        Role role = Role::Skipped;
        switch (roles_.back()) {
        case Role::Root:
            if (key_ == "status") {
                ResetStatus();
                role = isObject ? Role::Status : Role::Skipped;
            } else if (key_ == "data") {
                ResetData();
                role = isObject ? Role::Data : Role::Skipped;
            } else if (key_ == "update") {
                out_.update.reset();
            }
            break;
        case Role::Status:
            if (key_ == "success")
                out_.success.reset();
            else if (key_ == "message")
                out_.message.reset();
            break;
        case Role::Data:
            if (key_ == "count")
                out_.count.reset();
            else if (key_ == "version")
                out_.version.reset();
            else if (key_ == "books") {
                books_.Restart();
                role = isObject ? Role::Skipped : Role::Books;
            }
            break;
        case Role::Books:
            // An object is handed on at its end, anything else now as a book without members.
            if (isObject) {
                role = Role::Book;
                keyPlace_ = 0;
            } else if (!AddEntry()) {
                return false;
            }
            break;
        case Role::Book:
            if (std::optional<std::string>* slot = Slot())
                slot->reset();
            break;
        case Role::Skipped:
            break;
        }
        roles_.push_back(role);
        return true;
    }

    bool Close()
    {
        const bool book = roles_.back() == Role::Book;
        roles_.pop_back();
        return !book || AddEntry();
    }

    // Hands the entry read on, and starts the next one empty; false when the sink stops the reading.
    bool AddEntry()
    {
        const bool more = books_.Add(entry_);
        for (std::optional<std::string>& value : entry_)
            value.reset();
        return more;
    }

    // The slot of the current book member. Books list their members in one order: the member
    // found at this place in the book before is tried first.
    std::optional<std::string>* Slot()
    {
        if (keyPlace_ >= slotAt_.size())
            slotAt_.resize(keyPlace_ + 1, kNoSlot);
        std::size_t& guess = slotAt_[keyPlace_];
        if (guess == kNoSlot || members_[guess] != key_) {
            const auto found = std::find(members_.begin(), members_.end(), key_);
            if (found == members_.end())
                return nullptr;
            guess = static_cast<std::size_t>(found - members_.begin());
        }
        return &entry_[guess];
    }

    void ResetStatus()
    {
        out_.success.reset();
        out_.message.reset();
    }

    void ResetData()
    {
        out_.dataHasMembers = false;
        out_.count.reset();
        out_.version.reset();
        books_.Restart();
    }

    const std::vector<std::string_view>& members_;
    SyncReplyText& out_;
    SyncBookSink& books_;
    std::vector<std::optional<std::string>> entry_;  // the book being read
    std::vector<Role> roles_;
    std::string key_;
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
    std::vector<std::size_t> slotAt_;  // by the member's place in its book
    std::size_t keyPlace_ = 0;  // of the current key in its book (its number, from 1)
    bool rootIsObject_ = false;
};

}  // namespace

std::optional<SyncReplyText> ReadSyncReply(std::string_view text, const std::vector<std::string_view>& bookMembers,
                                           SyncBookSink& books)
{
    SyncReplyText out;
    Reader reader(bookMembers, out, books);
    if (!ReadJsonEvents(text, reader) || !reader.RootIsObject())
        return std::nullopt;
    return out;
}

}  // namespace quillby
