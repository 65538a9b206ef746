#include "app/sync/LibrarySync.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <unordered_map>

#include "core/db/LocalDatabase.h"
#include "core/util/DebugLog.h"
#include "core/util/TextUtil.h"
#include "core/ws/StoreReply.h"

namespace quillby {
namespace {

// The book list's fields in the order of the mybooks columns they come from.
constexpr std::array<std::pair<const char*, std::string TBook::*>, 21> kBookColumns = {{
    {"book_id", &TBook::BookId},
    {"book_edition", &TBook::BookEdition},
    {"book_name", &TBook::BookName},
    {"author", &TBook::Author},
    {"publisher_id", &TBook::PublisherId},
    {"publisher_name", &TBook::PublisherName},
    {"category_id", &TBook::CategoryId},
    {"category_name", &TBook::CategoryName},
    {"is_sample", &TBook::IsSample},
    {"pack_size", &TBook::PackSize},
    {"buy_date", &TBook::BuyDate},
    {"page_count", &TBook::PageCount},
    {"related_book", &TBook::RelatedBook},
    {"related_score", &TBook::RelatedScore},
    {"file_type", &TBook::FileType},
    {"has_struct", &TBook::HasStruct},
    {"thumbnail_path", &TBook::ThumbnailPath},
    {"book_id_offset", &TBook::BookIdOffset},
    {"subs_id", &TBook::SubsId},
    {"subs_name", &TBook::SubsName},
    {"invert_read_direction", &TBook::InvertReadDirection},
}};

// A reply member, or its default when it is missing, null, an object or an array.
std::string Member(const StoreObject& book, std::string_view name, const char* fallback)
{
    std::optional<std::string> text = book.Text(name);
    if (!text || book.IsNull(name))
        return fallback;
    return std::move(*text);
}

// One book of the reply with every member read, defaults applied.
TBook ReadBook(const StoreObject& entry)
{
    TBook book;
    book.BookId = Member(entry, "book_id", "0");
    book.BookEdition = Member(entry, "book_edition", "0");
    book.BookName = Member(entry, "book_name", "");
    book.Author = Member(entry, "book_author", "");
    book.PublisherId = Member(entry, "publisher_id", "0");
    book.PublisherName = Member(entry, "publisher_name", "");
    book.CategoryId = Member(entry, "category_id", "0");
    book.CategoryName = Member(entry, "category_name", "");
    book.IsSample = Member(entry, "is_sample", "0");
    book.PackSize = Member(entry, "pack_size", "1");
    book.BuyDate = Member(entry, "buy_date", "2012-12-12 12:12:12");
    book.PageCount = Member(entry, "page_count", "0");
    book.RelatedBook = Member(entry, "book_related", "");
    book.RelatedScore = Member(entry, "book_related_score", "");
    book.FileType = Member(entry, "file_type", "NUV");
    book.HasStruct = Member(entry, "has_struct", "0");
    book.ThumbnailPath = Member(entry, "book_thumbnail_path", "");
    book.BookIdOffset = Member(entry, "book_id_offset", "0");
    if (book.BookIdOffset.empty())  // the store sends "" for no offset
        book.BookIdOffset.assign(1, '0');
    book.SubsId = Member(entry, "subs_id", "");
    book.SubsName = Member(entry, "subs_name", "");
    book.InvertReadDirection = Member(entry, "invert_read_direction", "0");
    return book;
}

// The members whose change alone rewrites a known book's row (the edition is not among them).
bool ComparedMembersDiffer(const TBook& a, const TBook& b)
{
    return a.BookName != b.BookName || a.Author != b.Author || a.PublisherId != b.PublisherId ||
        a.PublisherName != b.PublisherName || a.CategoryId != b.CategoryId || a.CategoryName != b.CategoryName ||
        a.BuyDate != b.BuyDate || a.PackSize != b.PackSize || a.HasStruct != b.HasStruct || a.FileType != b.FileType ||
        a.RelatedBook != b.RelatedBook || a.RelatedScore != b.RelatedScore ||
        a.InvertReadDirection != b.InvertReadDirection || a.PageCount != b.PageCount ||
        a.BookIdOffset != b.BookIdOffset || a.SubsId != b.SubsId || a.SubsName != b.SubsName ||
        a.ThumbnailPath != b.ThumbnailPath;
}

constexpr const char* kInsertBook =
    "INSERT INTO mybooks (user_name, book_id, book_edition, book_name, author, publisher_id, publisher_name, "
    "category_id, category_name, last_open_date, is_sample, has_new_edition, buy_date, has_struct, file_type, "
    "related_book, related_score, subs_id, subs_name, book_id_offset, invert_read_direction, refresh_name, "
    "thumbnail_path) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '0', ?, ?, ?, ?, ?, ?, ?, ?, ?, '0', ?)";

constexpr const char* kUpdateBook =
    "UPDATE mybooks SET book_edition = ?, book_name = ?, author = ?, publisher_id = ?, publisher_name = ?, "
    "category_id = ?, category_name = ?, is_sample = ?, book_filesize = '', sample_filesize = '', buy_date = ?, "
    "pack_size = ?, has_struct = ?, file_type = ?, related_book = ?, related_score = ?, subs_id = ?, "
    "subs_name = ?, book_id_offset = ?, invert_read_direction = ?, page_count = ?, has_new_edition = ?, "
    "is_active = '1', thumbnail_path = ? WHERE book_id = ? AND user_name = ?";

void InsertBook(SqliteConnection& db, const std::string& userName, const TBook& b)
{
    db.Execute(kInsertBook,
               {userName,       b.BookId,        b.BookEdition, b.BookName,     b.Author,
                b.PublisherId,  b.PublisherName, b.CategoryId,  b.CategoryName, LastOpenFromBuyDate(b.BuyDate),
                b.IsSample,     b.BuyDate,       b.HasStruct,   b.FileType,     b.RelatedBook,
                b.RelatedScore, b.SubsId,        b.SubsName,    b.BookIdOffset, b.InvertReadDirection,
                b.ThumbnailPath});
}

void UpdateBook(SqliteConnection& db, const std::string& userName, const TBook& b, bool newEdition)
{
    db.Execute(kUpdateBook, {b.BookEdition,   b.BookName,
                             b.Author,        b.PublisherId,
                             b.PublisherName, b.CategoryId,
                             b.CategoryName,  b.IsSample,
                             b.BuyDate,       b.PackSize,
                             b.HasStruct,     b.FileType,
                             b.RelatedBook,   b.RelatedScore,
                             b.SubsId,        b.SubsName,
                             b.BookIdOffset,  b.InvertReadDirection,
                             b.PageCount,     newEdition ? "1" : "0",
                             b.ThumbnailPath, b.BookId,
                             userName});
}

std::optional<long long> WholeNumber(const std::string& text)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || text.empty())
        return std::nullopt;
    return value;
}

}  // namespace

bool IsNewerEdition(const std::string& received, const std::string& stored)
{
    if (IsDecimalDigits(received) && IsDecimalDigits(stored)) {
        const auto significant = [](const std::string& digits) {
            const std::size_t first = digits.find_first_not_of('0');
            return first == std::string::npos ? std::string_view() : std::string_view(digits).substr(first);
        };
        const std::string_view a = significant(received);
        const std::string_view b = significant(stored);
        return a.size() != b.size() ? a.size() > b.size() : a > b;
    }
    return received > stored;
}

std::string LastOpenFromBuyDate(const std::string& buyDate)
{
    // Positions of year, month, day, hour, minute and second in "yyyy-mm-dd hh:nn:ss".
    constexpr std::array<std::pair<std::size_t, std::size_t>, 6> kParts = {
        {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}}};
    std::string digits;
    for (const auto& [at, length] : kParts)
        if (at < buyDate.size())
            digits += buyDate.substr(at, length);
    return digits;
}

LibrarySync::LibrarySync(const LocalDatabase& database, std::string userName)
    : database_(database), userName_(std::move(userName))
{ }

void LibrarySync::LoadBookList(TBookList& books, bool clear) const
{
    if (clear)
        books.clear();
    if (!books.empty())
        return;
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < kBookColumns.size(); ++i) {
        if (i > 0)
            sql += ", ";
        sql += kBookColumns[i].first;
    }
    sql += " FROM mybooks WHERE user_name = ?";
    SqliteConnection db = database_.Open();
    for (const DbRow& row : db.Query(sql, {userName_})) {
        TBook& book = books.emplace_back();
        for (std::size_t i = 0; i < kBookColumns.size(); ++i)
            book.*kBookColumns[i].second = row[i];
    }
}

SyncOutcome LibrarySync::ApplyReply(const std::string& reply, TBookList& books) const
{
    SyncOutcome outcome;
    const std::optional<StoreReply> parsed = reply.empty() ? std::nullopt : StoreReply::Parse(reply);
    const std::optional<std::string> message = parsed ? parsed->Message() : std::nullopt;
    if (!message)
        return outcome;
    if (*message == "MYBOOKInvalidToken") {
        outcome.kind = SyncOutcome::Kind::InvalidToken;
        return outcome;
    }
    const std::optional<StoreObject> data = parsed->DataObject();
    if (!data || data->Size() == 0) {
        outcome.kind = SyncOutcome::Kind::Unchanged;
        return outcome;
    }
    const std::optional<std::string> success = parsed->Success();
    const std::optional<std::string> version = parsed->Data("version");
    const std::optional<std::string> update = parsed->Top("update");
    const std::optional<long long> count = WholeNumber(parsed->Data("count").value_or(""));
    if (!success || !version || !update || !count)
        return outcome;

    std::string storedVersion;
    try {
        SqliteConnection db = database_.Open();
        storedVersion = db.QueryValue("SELECT mybooks_version FROM users");
        outcome.version = storedVersion;
        if (*success != "True" || *update != "1") {
            outcome.kind = SyncOutcome::Kind::Unchanged;
            return outcome;
        }
        LoadBookList(books, false);
        // Records change only once the rows did: the run works on a copy.
        TBookList staged = books;
        std::unordered_map<std::string, std::size_t> index;
        index.reserve(staged.size());
        for (std::size_t i = 0; i < staged.size(); ++i)
            index.emplace(staged[i].BookId, i);

        const std::vector<StoreObject> entries = data->Objects("books");
        const std::size_t rounds =
            std::min<std::size_t>(static_cast<std::size_t>(std::max(0LL, *count)), entries.size());
        TransactionGuard transaction(db, TransactionGuard::Kind::Immediate);
        for (std::size_t i = 0; i < rounds; ++i) {
            // Ids become paths and row keys: an entry without a plain decimal id is not a book.
            const std::optional<std::string> id = entries[i].Text("book_id");
            if (!id || !IsDecimalDigits(*id)) {
                DebugLogFmt("sync: book %zu skipped, its book_id is missing or not digits", i);
                continue;
            }
            const TBook received = ReadBook(entries[i]);
            const auto found = index.find(received.BookId);
            if (found == index.end()) {
                InsertBook(db, userName_, received);
                index.emplace(received.BookId, staged.size());
                staged.push_back(received);
                ++outcome.inserted;
                continue;
            }
            TBook& record = staged[found->second];
            const bool newer = IsNewerEdition(received.BookEdition, record.BookEdition);
            const bool filesOutdated = newer || received.IsSample != record.IsSample;
            if (!filesOutdated && !ComparedMembersDiffer(received, record))
                continue;
            UpdateBook(db, userName_, received, newer);
            record = received;
            ++outcome.updated;
            if (filesOutdated &&
                std::find(outcome.outdatedBooks.begin(), outcome.outdatedBooks.end(), received.BookId) ==
                    outcome.outdatedBooks.end())
                outcome.outdatedBooks.push_back(received.BookId);
        }
        db.Execute("UPDATE users SET mybooks_version = ?", {*version});
        transaction.Commit();
        books = std::move(staged);
        outcome.version = *version;
        outcome.kind = SyncOutcome::Kind::Updated;
    } catch (const SqliteError& e) {
        DebugLog(std::string("sync: rolled back: ") + e.what());
        outcome = SyncOutcome();
        outcome.version = storedVersion;
    }
    return outcome;
}

}  // namespace quillby
