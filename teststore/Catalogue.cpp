/*
 * Builds the teststore's book records and converts them to and from JSON objects. In those objects
 * every field is a string except page_count, pack_size, has_files and the optional
 * bench_padding_mb. PageBook and EpubBook fill the shared fields for pack-file and EPUB books.
 * DemoShelfBooks and DemoCloudBooks assemble the fixed demo account, and ScaleAccountBook derives
 * a generated book from its index alone. FileId and PackCount give the names and the number of
 * download files a book has.
 */
#include "teststore/Catalogue.h"

#include <nlohmann/json.hpp>

namespace quillby::teststore {
namespace {

BookInfo PageBook(std::string id, std::string name, std::string author, int pages, int pack)
{
    BookInfo b;
    b.bookId = std::move(id);
    b.name = std::move(name);
    b.author = std::move(author);
    b.pageCount = pages;
    b.packSize = pack;
    return b;
}

BookInfo EpubBook(std::string id, std::string name, std::string author, int chapters)
{
    BookInfo b;
    b.bookId = std::move(id);
    b.name = std::move(name);
    b.author = std::move(author);
    // EPUB books use pageCount as a chapter count and a pack size of 1; PackCount ignores both for
    // this file type.
    b.fileType = "nvbk";
    b.pageCount = chapters;
    b.packSize = 1;
    b.categoryId = "5";
    b.categoryName = "Novels";
    return b;
}

}  // namespace

std::string BookInfo::FileId() const
{
    // Ids of 10 or more characters pass unchanged; shorter ones are left-padded, so "100101"
    // becomes "0000100101".
    return bookId.size() >= 10 ? bookId : std::string(10 - bookId.size(), '0') + bookId;
}

int BookInfo::PackCount() const
{
    if (fileType == "nvbk")
        return 1;
    // Rounds up: 7 pages in packs of 5 give (7 + 4) / 5 = 2 packs, and 300 pages in packs of 20
    // give 15. A pack size of zero or less yields no packs instead of dividing by zero.
    return packSize > 0 ? (pageCount + packSize - 1) / packSize : 0;
}

nlohmann::json BookInfo::ToJson() const
{
    nlohmann::json j = {{"book_id", bookId},
                        {"book_edition", edition},
                        {"book_name", name},
                        {"book_author", author},
                        {"publisher_id", publisherId},
                        {"publisher_name", publisherName},
                        {"category_id", categoryId},
                        {"category_name", categoryName},
                        {"buy_date", buyDate},
                        {"book_related", related},
                        {"book_related_score", relatedScore},
                        {"is_sample", isSample},
                        {"file_type", fileType},
                        {"has_struct", hasStruct},
                        {"book_id_offset", bookIdOffset},
                        {"subs_id", subsId},
                        {"subs_name", subsName},
                        {"invert_read_direction", invertReadDirection},
                        {"page_count", pageCount},
                        {"pack_size", packSize},
                        {"has_files", hasFiles}};
    // The key is written only when set, so ordinary books keep the plain key set and FromJson
    // leaves the field at 0.
    if (benchPaddingMb > 0)
        j["bench_padding_mb"] = benchPaddingMb;
    return j;
}

BookInfo BookInfo::FromJson(const nlohmann::json& j)
{
    BookInfo b;
    auto text = [&](const char* key, std::string& out) {
        // A missing key keeps the BookInfo default. A non-string value is stored as its JSON text,
        // so the number 5 becomes "5", while a string is stored without quotes.
        if (j.contains(key))
            out = j.at(key).is_string() ? j.at(key).get<std::string>() : j.at(key).dump();
    };
    text("book_id", b.bookId);
    text("book_edition", b.edition);
    text("book_name", b.name);
    text("book_author", b.author);
    text("publisher_id", b.publisherId);
    text("publisher_name", b.publisherName);
    text("category_id", b.categoryId);
    text("category_name", b.categoryName);
    text("buy_date", b.buyDate);
    text("book_related", b.related);
    text("book_related_score", b.relatedScore);
    text("is_sample", b.isSample);
    text("file_type", b.fileType);
    text("has_struct", b.hasStruct);
    text("book_id_offset", b.bookIdOffset);
    text("subs_id", b.subsId);
    text("subs_name", b.subsName);
    text("invert_read_direction", b.invertReadDirection);
    auto number = [&](const char* key, int& out) {
        if (!j.contains(key))
            return;
        const auto& v = j.at(key);
        // Accepts JSON numbers or numeric strings; any other value makes get or std::stoi throw,
        // so one malformed field fails the whole call.
        out = v.is_number() ? v.get<int>() : std::stoi(v.get<std::string>());
    };
    number("page_count", b.pageCount);
    number("pack_size", b.packSize);
    number("bench_padding_mb", b.benchPaddingMb);
    if (j.contains("has_files"))
        b.hasFiles = j.at("has_files").get<bool>();
    return b;
}

std::vector<BookInfo> DemoShelfBooks()
{
    std::vector<BookInfo> books;
    books.push_back(PageBook("100101", "The Quiet Harbour", "Anna Reed", 7, 5));
    books.push_back(PageBook("100102", "Mountain Letters", "Tomas Wren", 24, 10));
    books.push_back(PageBook("100103", "A Field Guide to Clouds", "Mira Solberg", 300, 20));
    books.back().categoryId = "9";
    books.back().categoryName = "Science";
    books.push_back(PageBook("100104", "Tales Read Right to Left", "Kenji Aramaki", 40, 10));
    books.back().invertReadDirection = "1";
    books.back().categoryId = "11";
    books.back().categoryName = "Comics";
    books.push_back(PageBook("100105", "The Clockmaker's Garden (Sample)", "Lena Voss", 12, 6));
    books.back().isSample = "1";
    books.push_back(PageBook("100106", "Monthly Traveller December 2026", "Monthly Traveller", 36, 12));
    books.back().subsId = "501";
    books.back().subsName = "Monthly Traveller";
    books.back().categoryId = "14";
    books.back().categoryName = "Magazines";
    books.push_back(PageBook("100107", "ภูเขาและทะเล", "สมชาย ใจดี", 60, 15));
    books.back().hasStruct = "1";
    books.back().publisherName = "สำนักพิมพ์ตัวอย่าง";
    books.back().categoryName = "นวนิยาย";
    books.push_back(PageBook("100108", "Stars and Tides", "Oren Castell", 120, 30));
    books.push_back(PageBook("100109", "Little Fox Counts", "Pia Lund", 9, 3));
    books.back().categoryId = "12";
    books.back().categoryName = "Children";
    books.push_back(PageBook("100110", "Rivers of the North", "Edda Holm", 48, 16));
    books.back().edition = "2";
    books.back().related = "100108";
    books.back().relatedScore = "0.82";
    books.push_back(EpubBook("100201", "Lanterns of Chiang Mai", "Ploy Srisuk", 4));
    books.push_back(EpubBook("100202", "The Lighthouse Keeper", "Aldous Fenn", 3));
    books.push_back(EpubBook("100203", "สวนของยาย Grandmother's Garden", "วิไล ศรีสุข", 3));
    books.push_back(EpubBook(kTwiceToldBookId, "The Twice-Told Atlas", "Noor Vance", 6));
    // Gives each shelf book a distinct purchase time from its position. The month is 1 + day % 12,
    // so the twelfth book wraps back to month 1. The day of month and the minute both equal the
    // position, which stays in range for the 14 books above.
    int day = 1;
    for (auto& b : books) {
        char date[64];
        std::snprintf(date, sizeof date, "2026-%02d-%02d 09:%02d:00", 1 + day % 12, day, day);
        b.buyDate = date;
        ++day;
    }
    return books;
}

std::vector<BookInfo> DemoCloudBooks()
{
    std::vector<BookInfo> books;
    books.push_back(PageBook("100111", "An Old Almanac", "Various", 10, 5));
    books.back().buyDate = "2025-06-01 08:00:00";
    return books;
}

BookInfo ScaleAccountBook(int index)
{
    // Everything derives from index, so the same index always yields the same book. Index 0 gives
    // id 500000, "Scale Book 1", "Author 0" and category 1; authors repeat every 97 books and
    // categories every 20.
    BookInfo b = PageBook(std::to_string(kScaleBookFirstId + index), "Scale Book " + std::to_string(index + 1),
                          "Author " + std::to_string(index % 97), 100, 10);
    b.hasFiles = false;
    b.categoryId = std::to_string(1 + index % 20);
    b.categoryName = "Category " + b.categoryId;
    char date[64];
    // Each date part is reduced modulo its range. The day is capped by % 28 so every month accepts
    // it, and the hour, minute and second stay below 24, 60 and 60.
    std::snprintf(date, sizeof date, "2025-%02d-%02d %02d:%02d:%02d", 1 + index % 12, 1 + index % 28, index % 24,
                  index % 60, (index / 60) % 60);
    b.buyDate = date;
    return b;
}

}  // namespace quillby::teststore
