/*
 * Checks the download planning helpers: the file id derived from a book path, and turning a server
 * reply into a plan or a user message. It also covers the progress percentage, whether a book's
 * files are on disk, whether a downloaded file is complete, and lookup and removal in the download
 * queue. Every test calls the functions directly, with hand-made input and temporary folders.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "app/transfers/DownloadPlan.h"
#include "app/transfers/DownloadQueue.h"
#include "tests/support/TestEnvironment.h"

namespace quillby {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Binary mode keeps the bytes as given, including zero bytes and carriage returns.
void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(DownloadPlan, FileIdFollowsTheFolderAboveTheBook)
{
    const struct {
        const char* path;
        const char* bookId;
        const char* fileId;
    } cases[] = {
        {"https://files.example/books/4711/", "4711", "0000004711"},
        {"https://files.example/7/4711/", "4711", "0000000007"},
        {"https://files.example/BOOKS/4711/4711/", "4711", "0000004711"},  // every 4711/ goes
        {"https://files.example/7/4711", "4711", "0000000007"},
        {"https://files.example/books/", "12345678901", "12345678901"},  // longer ids stay whole
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadFileId(c.path, c.bookId), c.fileId) << c.path;
}

TEST(DownloadPlan, RepliesBecomePlansOrMessages)
{
    // Builds a valid reply and merges the given members into it; a null member removes that member
    // instead, which the refusal cases rely on.
    const auto reply = [](json members) {
        json r = {{"status", {{"success", true}, {"message", "OK"}}},
                  {"book_path", "https://files.example/books/4711/"},
                  {"book_path_spare", "https://spare.example/7/4711/"},
                  {"file_type", "nuv"},
                  {"page_count", "25"},
                  {"pack_size", "10"}};
        for (auto& [name, value] : members.items())
            value.is_null() ? (void)r.erase(name) : (void)(r[name] = value);
        return r.dump();
    };
    const PlanOrMessage packs = PlanDownload(reply({}), "4711", false);
    ASSERT_TRUE(packs.plan.has_value()) << packs.message;
    EXPECT_EQ(packs.plan->kind, DownloadPlan::Kind::Packs);
    // 25 pages in packs of 10 need three packs: 10, 10 and 5.
    EXPECT_EQ(packs.plan->packCount, 3);
    // Pack URLs join the book path, the ten-digit file id, the pack number, the file type and a
    // download query.
    EXPECT_EQ(packs.plan->PackUrl(1), "https://files.example/books/4711/0000004711_1.nuv?action=download_file");

    // With the last argument true, the spare path is used; the nvbk type plans one container,
    // whose id comes from the spare path's folder 7.
    const PlanOrMessage spare = PlanDownload(reply({{"file_type", "nvbk"}}), "4711", true);
    ASSERT_TRUE(spare.plan.has_value());
    EXPECT_EQ(spare.plan->kind, DownloadPlan::Kind::Container);
    EXPECT_EQ(spare.plan->ContainerUrl(), "https://spare.example/7/4711/0000000007.nvbk");
    // An empty file type falls back to nuv, and a pack size that is not a number falls back to 1,
    // while a pack size of 0 is refused below.
    EXPECT_EQ(PlanDownload(reply({{"file_type", ""}}), "4711", false).plan->fileType, "nuv");
    EXPECT_EQ(PlanDownload(reply({{"file_type", "pdf"}}), "4711", false).plan->kind, DownloadPlan::Kind::OtherType);
    EXPECT_EQ(PlanDownload(reply({{"pack_size", "many"}}), "4711", false).plan->packSize, 1);

    const std::string unknown = "Cannot start download book : unknown error";
    const struct {
        const char* name;
        std::string reply;
        std::string message;
    } refused[] = {
        {"no reply", "", "Cannot start download book : cannot connect to server"},
        {"refused", reply({{"status", {{"success", false}, {"message", "BOOKNotYours"}}}}),
         "Cannot start download book :BOOKNotYours"},
        {"not JSON", "<html>", unknown},
        {"no status", reply({{"status", nullptr}}), unknown},
        {"success not a Boolean", reply({{"status", {{"success", "yes"}, {"message", "OK"}}}}), unknown},
        {"no path", reply({{"book_path", nullptr}}), unknown},
        {"empty path", reply({{"book_path", ""}}), unknown},
        {"file path", reply({{"book_path", "file:///etc/"}}), unknown},
        {"no file type", reply({{"file_type", nullptr}}), unknown},
        {"page count not a number", reply({{"page_count", "x"}}), unknown},
        {"negative page count", reply({{"page_count", "-1"}}), unknown},
        {"pack size zero", reply({{"pack_size", "0"}}), unknown},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const PlanOrMessage result = PlanDownload(c.reply, "4711", false);
        EXPECT_FALSE(result.plan.has_value());
        EXPECT_EQ(result.message, c.message);
    }
    // The container error text embeds the HTTP status code.
    EXPECT_EQ(download_text::ContainerError(404),
              "ไม่สามารถโหลดหนังสือได้ : Error code - 404กรุณาลองใหม่อีกครั้งภายหลัง หรือแจ้งปัญหาทาง Contact us");
}

// Progress is the completed packs plus the received share of the current one, over all packs. For
// 500 of 1000 bytes with 1 of 2 packs done, (1 + 0.5) / 2 gives 75.
TEST(DownloadPlan, ProgressCountsPacksAndThePartOfTheCurrentOne)
{
    EXPECT_EQ(DownloadPercent(500, 1000, 1, 2), 75);
    EXPECT_EQ(DownloadPercent(1000, 1000, 2, 3), 100);
    EXPECT_EQ(DownloadPercent(1, 8, 0, 1), 12);  // 12.5 rounds to even
    EXPECT_EQ(DownloadPercent(3, 8, 0, 1), 38);  // 37.5 rounds to even
    // Without a positive length only completed packs count, so 1 of 4 gives 25.
    EXPECT_EQ(DownloadPercent(700, -1, 1, 4), 25);  // no length: packs done only
    EXPECT_EQ(DownloadPercent(700, 0, 1, 4), 25);
    EXPECT_EQ(DownloadPercent(5000, 1000, 3, 3), 100);  // never past 100
    // With no packs at all, the result is 0.
    EXPECT_EQ(DownloadPercent(10, 100, 0, 0), 0);
}

TEST(DownloadPlan, BookFilesPresentFollowsTheRow)
{
    const fs::path folder = test::MakeTempDir("book");
    // Writes packs 0 and 1 only, so books needing at most two packs are complete.
    for (int pack : {0, 1})
        Write(folder / ("0000004711_" + std::to_string(pack) + ".nuv"), "%PDF-1.4\n%%EOF\n");
    const std::string f = folder.string();
    // 20 pages in packs of 10 need packs 0 and 1; 25 pages would need a third.
    EXPECT_TRUE(BookFilesPresent("20", "10", "nuv", f, "4711"));
    EXPECT_FALSE(BookFilesPresent("25", "10", "nuv", f, "4711"));  // pack 2 missing
    // A page count of 0 needs no pack and counts as present. A pack size that is zero, empty or
    // not a number, or a page count that is not a number, does not count as present.
    EXPECT_TRUE(BookFilesPresent("0", "10", "nuv", f, "4711"));
    EXPECT_FALSE(BookFilesPresent("20", "0", "nuv", f, "4711"));
    EXPECT_FALSE(BookFilesPresent("20", "", "nuv", f, "4711"));
    EXPECT_FALSE(BookFilesPresent("x", "10", "nuv", f, "4711"));
    // A container book counts as present once 01.nvbk exists. The two bytes written here would
    // fail the wholeness check below, so only presence is checked.
    EXPECT_FALSE(BookFilesPresent("1", "1", "nvbk", f, "4711"));
    Write(folder / "01.nvbk", "PK");
    EXPECT_TRUE(BookFilesPresent("1", "1", "nvbk", f, "4711"));
}

TEST(DownloadPlan, OnlyWholeFilesPassTheirChecks)
{
    const fs::path folder = test::MakeTempDir("checks");
    // A zip's closing record here is four signature bytes followed by eighteen zero bytes.
    const std::string zipEnd = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    const struct {
        const char* name;
        std::string bytes;
        bool pack;
        bool container;
    } cases[] = {
        {"pdf", "%PDF-1.4\nbody\n%%EOF", true, false},
        {"pdf, trailing blanks", "%PDF-1.4\nbody\n%%EOF\r\n  \n", true, false},
        {"pdf cut off", "%PDF-1.4\nbody\nendobj", false, false},
        {"html with 200", "<html><body>Not here</body></html>", false, false},
        {"zip", std::string("PK\x03\x04", 4) + "entries" + zipEnd, false, true},
        {"zip cut off", std::string("PK\x03\x04", 4) + "entries", false, false},
        {"empty", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / "file";
        Write(file, c.bytes);
        EXPECT_EQ(IsWholePack(file.string()), c.pack);
        EXPECT_EQ(IsWholeContainer(file.string()), c.container);
    }
    // A missing file is never whole.
    EXPECT_FALSE(IsWholePack((folder / "missing").string()));
}

// Ids match regardless of letter case, and Remove reports false once the id is gone. Removing the
// head moves the next id up.
TEST(DownloadQueue, IdsCompareWithoutCaseAndLeaveFromAnywhere)
{
    DownloadQueue queue;
    for (const char* id : {"11", "b7", "13"})
        queue.Append(id);
    EXPECT_TRUE(queue.IsHead("11"));
    EXPECT_EQ(queue.IndexOf("B7"), 1);
    EXPECT_TRUE(queue.Remove("B7"));
    EXPECT_FALSE(queue.Remove("b7"));
    EXPECT_EQ(queue.Ids(), (std::vector<std::string> {"11", "13"}));
    EXPECT_TRUE(queue.Remove("11"));
    EXPECT_EQ(*queue.Head(), "13");
    // An empty list yields -1.
    EXPECT_EQ(IndexOfText("x", {}), -1);
}

}  // namespace
}  // namespace quillby
