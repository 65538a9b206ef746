#include "app/sync/LibrarySync.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/db/LocalDatabase.h"
#include "core/util/DebugLog.h"
#include "core/util/HugePages.h"
#include "core/util/TextUtil.h"
#include "core/ws/SyncReplyReader.h"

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

// The reply's book members with their defaults and the fields they fill, in the order read.
struct BookMember {
    std::string_view name;
    const char* fallback;
    std::string TBook::*field;
};
constexpr std::array<BookMember, 21> kBookMembers = {{
    {"book_id", "0", &TBook::BookId},
    {"book_edition", "0", &TBook::BookEdition},
    {"book_name", "", &TBook::BookName},
    {"book_author", "", &TBook::Author},
    {"publisher_id", "0", &TBook::PublisherId},
    {"publisher_name", "", &TBook::PublisherName},
    {"category_id", "0", &TBook::CategoryId},
    {"category_name", "", &TBook::CategoryName},
    {"is_sample", "0", &TBook::IsSample},
    {"pack_size", "1", &TBook::PackSize},
    {"buy_date", "2012-12-12 12:12:12", &TBook::BuyDate},
    {"page_count", "0", &TBook::PageCount},
    {"book_related", "", &TBook::RelatedBook},
    {"book_related_score", "", &TBook::RelatedScore},
    {"file_type", "NUV", &TBook::FileType},
    {"has_struct", "0", &TBook::HasStruct},
    {"book_thumbnail_path", "", &TBook::ThumbnailPath},
    {"book_id_offset", "0", &TBook::BookIdOffset},
    {"subs_id", "", &TBook::SubsId},
    {"subs_name", "", &TBook::SubsName},
    {"invert_read_direction", "0", &TBook::InvertReadDirection},
}};

const std::vector<std::string_view>& BookMemberNames()
{
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> list;
        for (const BookMember& member : kBookMembers)
            list.push_back(member.name);
        return list;
    }();
    return names;
}

// One book of the reply, each member read or given its default (missing, null, an object or an
// array take the default).
TBook ReadBook(std::vector<std::optional<std::string>>& entry)
{
    TBook book;
    for (std::size_t i = 0; i < kBookMembers.size(); ++i)
        book.*kBookMembers[i].field = entry[i] ? std::move(*entry[i]) : std::string(kBookMembers[i].fallback);
    if (book.BookIdOffset.empty())  // the store sends "" for no offset
        book.BookIdOffset.assign(1, '0');
    return book;
}

// How many books a reply of this text lists, about: its "book_id" members. Reading the books
// into room made for them at once writes each into memory only once; a list that grows moves
// them and touches twice as much new memory, which costs more than the reading itself.
std::size_t ExpectedBookCount(std::string_view reply)
{
    constexpr std::string_view kMember = "\"book_id\"";
    const std::boyer_moore_horspool_searcher searcher(kMember.begin(), kMember.end());
    std::size_t count = 0;
    for (auto at = reply.begin(); count < kMostSyncReplyEntries; ++count) {
        at = std::search(at, reply.end(), searcher);
        if (at == reply.end())
            break;
        at += static_cast<std::ptrdiff_t>(kMember.size());
    }
    return count;
}

// The reply's books, each made as it is read into the list that the run then works on. An entry
// without a plain decimal id (ids become paths and row keys) is no book: it is only counted. An
// entry that repeats the book before it with the same id word for word would change nothing, and
// is only counted too. Past the most entries a reply may have, the reading stops.
class ReceivedBooks final : public SyncBookSink {
public:
    explicit ReceivedBooks(std::size_t expected)
    {
        books_.reserve(expected);
        AdviseHugePages(books_.data(), books_.capacity() * sizeof(TBook));
        entryOf_.reserve(expected);
        latest_.reserve(expected);
    }
    void Restart() override
    {
        books_.clear();
        entryOf_.clear();
        latest_.clear();
        entries_ = 0;
        noBooks_ = 0;
    }
    bool Add(std::vector<std::optional<std::string>>& entry) override
    {
        if (entries_ == kMostSyncReplyEntries) {
            tooMany_ = true;
            return false;
        }
        const std::size_t at = entries_++;
        const std::optional<std::string>& id = entry[0];  // book_id comes first
        if (!id || !IsDecimalDigits(*id)) {
            ++noBooks_;
            return true;
        }
        TBook book = ReadBook(entry);
        const auto [latest, first] = latest_.try_emplace(book.BookId, books_.size());
        if (!first) {
            if (books_[latest->second] == book)
                return true;
            latest->second = books_.size();
        }
        books_.push_back(std::move(book));
        entryOf_.push_back(at);
        return true;
    }
    TBookList& Books() { return books_; }
    // The books among the first `entries` entries: the first ones of the list.
    std::size_t BooksWithin(std::size_t entries) const
    {
        return static_cast<std::size_t>(std::lower_bound(entryOf_.begin(), entryOf_.end(), entries) - entryOf_.begin());
    }
    std::size_t Entries() const { return entries_; }
    bool AllBooks() const { return noBooks_ == 0; }
    bool TooMany() const { return tooMany_; }

private:
    TBookList books_;
    std::vector<std::size_t> entryOf_;  // each book's place among the entries
    std::unordered_map<std::string, std::size_t> latest_;  // each id's last book read
    std::size_t entries_ = 0;
    std::size_t noBooks_ = 0;
    bool tooMany_ = false;
};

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

// The run's two statements, prepared once and bound without copying the values.
class BookStatements {
public:
    BookStatements(SqliteConnection& db, const std::string& userName)
        : insert_(db, kInsertBook), update_(db, kUpdateBook), userName_(userName)
    { }

    void Insert(const TBook& b)
    {
        const std::string lastOpen = LastOpenFromBuyDate(b.BuyDate);
        Run(insert_, {userName_,      b.BookId,        b.BookEdition, b.BookName,     b.Author,
                      b.PublisherId,  b.PublisherName, b.CategoryId,  b.CategoryName, lastOpen,
                      b.IsSample,     b.BuyDate,       b.HasStruct,   b.FileType,     b.RelatedBook,
                      b.RelatedScore, b.SubsId,        b.SubsName,    b.BookIdOffset, b.InvertReadDirection,
                      b.ThumbnailPath});
    }

    void Update(const TBook& b, bool newEdition)
    {
        Run(update_, {b.BookEdition,   b.BookName,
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
                      userName_});
    }

private:
    static void Run(SqliteStatement& statement, std::initializer_list<std::string_view> values)
    {
        int index = 1;
        for (std::string_view value : values)
            statement.BindText(index++, value);
        statement.Run();
        statement.Reset();
    }

    SqliteStatement insert_;
    SqliteStatement update_;
    const std::string& userName_;
};

// The marks taken when the request went out: a book the store's whole list no longer holds was
// moved (its row goes, also from the run's book list); the others stayed in My Books and keep
// their place on the shelf. A mark made since, by a move still out, is left to that move.
void SettleMovesToCloud(SqliteConnection& db, const MovingToCloudMarks& marks,
                        const std::unordered_set<std::string>& listed, TBookList& books, const std::string& userName,
                        std::vector<std::string>& moved)
{
    for (const auto& [id, mark] : marks) {
        if (listed.contains(id)) {
            db.Execute("UPDATE mybooks SET moving_to_cloud = 0 WHERE book_id = ? AND user_name = ? AND "
                       "moving_to_cloud = ?",
                       {id, userName, mark});
        } else if (db.Execute("DELETE FROM mybooks WHERE book_id = ? AND user_name = ? AND moving_to_cloud = ?",
                              {id, userName, mark}) > 0) {
            moved.push_back(id);
        }
    }
    std::erase_if(books,
                  [&](const TBook& book) { return std::find(moved.begin(), moved.end(), book.BookId) != moved.end(); });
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
            digits.append(buyDate, at, length);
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

MovingToCloudMarks LibrarySync::MarksMovingToCloud() const
{
    SqliteConnection db = database_.Open();
    MovingToCloudMarks marks;
    for (const DbRow& row : db.Query(
             "SELECT book_id, moving_to_cloud FROM mybooks WHERE user_name = ? AND moving_to_cloud <> 0", {userName_}))
        marks.emplace_back(row[0], row[1]);
    return marks;
}

SyncOutcome LibrarySync::ApplyReply(const std::string& reply, TBookList& books,
                                    const MovingToCloudMarks* wholeList) const
{
    SyncOutcome outcome;
    if (reply.size() > kMostSyncReplyBytes) {
        DebugLogFmt("sync: a reply of %zu bytes is not read", reply.size());
        outcome.kind = SyncOutcome::Kind::TooLarge;
        return outcome;
    }
    ReceivedBooks replyBooks(reply.empty() ? 0 : ExpectedBookCount(reply));
    std::optional<SyncReplyText> parsed =
        reply.empty() ? std::nullopt : ReadSyncReply(reply, BookMemberNames(), replyBooks);
    if (replyBooks.TooMany()) {
        DebugLogFmt("sync: a reply of more than %zu entries is not read", kMostSyncReplyEntries);
        outcome.kind = SyncOutcome::Kind::TooLarge;
        return outcome;
    }
    if (!parsed || !parsed->message)
        return outcome;
    if (*parsed->message == "MYBOOKInvalidToken") {
        outcome.kind = SyncOutcome::Kind::InvalidToken;
        return outcome;
    }
    if (!parsed->dataHasMembers) {
        outcome.kind = SyncOutcome::Kind::Unchanged;
        return outcome;
    }
    const std::optional<long long> count = WholeNumber<long long>(parsed->count.value_or(""));
    if (!parsed->success || !parsed->version || !parsed->update || !count)
        return outcome;

    std::string storedVersion;
    try {
        SqliteConnection db = database_.Open();
        storedVersion = db.QueryValue("SELECT mybooks_version FROM users");
        outcome.version = storedVersion;
        if (*parsed->success != "True" || *parsed->update != "1") {
            outcome.kind = SyncOutcome::Kind::Unchanged;
            return outcome;
        }
        LoadBookList(books, false);
        // The loop runs over the first `count` entries, no further than there are.
        const std::size_t entries = replyBooks.Entries();
        const std::size_t rounds = std::min<std::size_t>(static_cast<std::size_t>(std::max(0LL, *count)), entries);
        // Records change only once the rows did: the run works on a list of its own, the known
        // books first and then the books received, in place (on a first run the received list
        // itself, never copied).
        const std::size_t known = books.size();
        const std::size_t received = replyBooks.BooksWithin(rounds);
        TBookList staged;
        if (known == 0) {
            staged = std::move(replyBooks.Books());
            staged.resize(received);
        } else {
            staged.reserve(known + received);
            staged.assign(books.begin(), books.end());
            staged.insert(staged.end(), std::make_move_iterator(replyBooks.Books().begin()),
                          std::make_move_iterator(replyBooks.Books().begin() + static_cast<std::ptrdiff_t>(received)));
        }
        std::unordered_map<std::string, std::size_t> index;
        index.reserve(known + received);
        for (std::size_t i = 0; i < known; ++i)
            index.emplace(staged[i].BookId, i);

        TransactionGuard transaction(db, TransactionGuard::Kind::Immediate);
        BookStatements statements(db, userName_);
        std::unordered_set<std::string> listed;
        // Books that end as no book of the list: one listed before.
        std::vector<bool> dropped(received, true);
        for (std::size_t i = 0; i < received; ++i) {
            TBook& entry = staged[known + i];
            if (wholeList)
                listed.insert(entry.BookId);
            const auto [found, added] = index.try_emplace(entry.BookId, known + i);
            if (added) {
                statements.Insert(entry);
                dropped[i] = false;
                ++outcome.inserted;
                continue;
            }
            TBook& record = staged[found->second];
            const bool newer = IsNewerEdition(entry.BookEdition, record.BookEdition);
            const bool filesOutdated = newer || entry.IsSample != record.IsSample;
            if (!filesOutdated && !ComparedMembersDiffer(entry, record))
                continue;
            statements.Update(entry, newer);
            ++outcome.updated;
            if (filesOutdated &&
                std::find(outcome.outdatedBooks.begin(), outcome.outdatedBooks.end(), entry.BookId) ==
                    outcome.outdatedBooks.end())
                outcome.outdatedBooks.push_back(entry.BookId);
            record = std::move(entry);
        }
        // The new books close up behind the known ones, in the reply's order.
        std::size_t kept = known;
        for (std::size_t i = 0; i < received; ++i) {
            if (dropped[i])
                continue;
            if (kept != known + i)
                staged[kept] = std::move(staged[known + i]);
            ++kept;
        }
        staged.erase(staged.begin() + static_cast<std::ptrdiff_t>(kept), staged.end());
        // Only a list read in full can tell that a book is gone: one cut short by its count, one
        // whose count promises more than it holds, or one with an entry that is no book could
        // have left out the very book a move is waiting on.
        if (wholeList && entries == static_cast<std::size_t>(*count) && replyBooks.AllBooks())
            SettleMovesToCloud(db, *wholeList, listed, staged, userName_, outcome.movedToCloud);
        db.Execute("UPDATE users SET mybooks_version = ?", {*parsed->version});
        transaction.Commit();
        books = std::move(staged);
        outcome.version = *parsed->version;
        outcome.kind = SyncOutcome::Kind::Updated;
    } catch (const SqliteError& e) {
        DebugLog(std::string("sync: rolled back: ") + e.what());
        outcome = SyncOutcome();
        outcome.version = storedVersion;
    }
    return outcome;
}

}  // namespace quillby
