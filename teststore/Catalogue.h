#pragma once

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>
#include <vector>

namespace quillby::teststore {

// What the store knows about one book. Every member travels as text.
struct BookInfo {
    std::string bookId;
    std::string edition = "1";
    std::string name;
    std::string author;
    std::string publisherId = "7";
    std::string publisherName = "Quillby Demo Press";
    std::string categoryId = "3";
    std::string categoryName = "Fiction";
    std::string buyDate = "2026-01-15 10:20:30";
    std::string related;
    std::string relatedScore;
    std::string isSample = "0";
    std::string fileType = "nuv";  // "nuv" (pack files) or "nvbk" (one EPUB container)
    std::string hasStruct = "0";
    std::string bookIdOffset = "0";
    std::string subsId;
    std::string subsName;
    std::string invertReadDirection = "0";
    int pageCount = 0;
    int packSize = 1;
    bool hasFiles = true;  // false: the download hosts answer 404 for its files
    int benchPaddingMb = 0;  // benchmarks: the first pack grows by this many MiB of comment lines

    // Its file id on the download hosts: the book id left-padded with "0" to 10 characters.
    std::string FileId() const;
    int PackCount() const;
    nlohmann::json ToJson() const;  // for state.json and the control endpoint
    static BookInfo FromJson(const nlohmann::json& j);
};

// The demo account's books, the books only in its cloud, and the scale account's books.
std::vector<BookInfo> DemoShelfBooks();
std::vector<BookInfo> DemoCloudBooks();
BookInfo ScaleAccountBook(int index);
// The demo EPUB book whose spine names one file twice and two files of one name in different
// folders; each chapter carries a line with id "spine-item" saying which spine items it stands for.
// Its style sheet sets background, colour and font family on html and body, and its last two
// contents entries lead to files the container does not hold.
inline constexpr const char* kTwiceToldBookId = "100204";
constexpr int kScaleAccountBookCount = 10000;
constexpr int kScaleBookFirstId = 500000;

}  // namespace quillby::teststore
