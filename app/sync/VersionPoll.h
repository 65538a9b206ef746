#pragma once

#include <string>

namespace quillby {

class CancelToken;
class ISyncStore;
class LocalDatabase;

// True when the store's isMyBooksValid reply asks for a synchronisation: it begins "nuvvalid" and
// either names another library version than the stored one (at most 20 characters are compared)
// or says the store holds no cached version.
bool PollReplyNeedsSync(const std::string& reply, const std::string& storedVersion);

// The poll's work on a pool thread: the stored version read through `database` (a copy of its
// own, as the users row belongs to no thread), then the store asked with the token copied when the
// poll started. False when the stored version cannot be read.
bool PollStore(ISyncStore& store, const LocalDatabase& database, const std::string& token, const CancelToken& cancel);

}  // namespace quillby
