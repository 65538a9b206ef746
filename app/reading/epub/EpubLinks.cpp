/*
 * Gives the EPUB screen its outside services behind one object. Book and user fields go to the
 * local database under the current user's name. Opening a book and saving the reading place go to
 * the store's web calls, each with a cancel token. Queueing a book again goes to the downloads.
 * The global state, store and downloads are held by reference and must outlive this object.
 */
#include "app/reading/epub/EpubLinks.h"

#include <exception>
#include <utility>

#include "core/state/Global.h"
#include "core/ws/StoreClient.h"

namespace quillby {

EpubLinks::EpubLinks(const std::string& databasePath, TGlobal& global, StoreClient& store, IBookRequeue& downloads)
    : database_(databasePath), global_(global), store_(store), downloads_(downloads)
{ }

std::string EpubLinks::UserName() const
{
    // With no user signed in, the name is empty.
    return global_.CurrentUser ? global_.CurrentUser->UserName : std::string();
}

std::string EpubLinks::BookField(const std::string& column, const std::string& bookId)
{
    return database_.GetBookField(UserName(), column, bookId);
}

void EpubLinks::SetBookField(const std::string& column, const std::string& bookId, const std::string& value)
{
    database_.SetBookField(UserName(), column, bookId, value);
}

std::string EpubLinks::UserField(const std::string& column)
{
    // A field that cannot be read comes back empty instead of throwing.
    try {
        return database_.GetUserField(column);
    } catch (const std::exception&) {
        return {};
    }
}

void EpubLinks::SetUserField(const std::string& column, const std::string& value)
{
    try {
        database_.SetUserField(column, value);
    } catch (const std::exception&) {
        // A setting that cannot be stored keeps its old value.
    }
}

std::string EpubLinks::UserOpenBook(const std::string& token, const std::string& bookId, const CancelToken& cancel)
{
    // The token is passed by address and must stay alive until the call returns.
    return store_.WsUserOpenBook(token, bookId, &cancel);
}

void EpubLinks::SetReadingPageEpub(const std::string& token, const std::string& position, const std::string& chapter,
                                   const std::string& bookId, const CancelToken& cancel)
{
    store_.WsSetReadingPageEpub(token, position, chapter, bookId, &cancel);
}

void EpubLinks::QueueBookAgain(const std::string& bookId)
{
    downloads_.QueueBookAgain(bookId);
}

}  // namespace quillby
