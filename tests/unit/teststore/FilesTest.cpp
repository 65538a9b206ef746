/*
 * Checks the files the test store serves. Every pack of every "nuv" book must open with the
 * expected page count, and every "nvbk" book must be a well-formed EPUB container. Covers, the
 * update descriptor, the installer and several web pages must also answer. DemoBooks lists the
 * demo user's books, and DownloadStart returns book_path, book_path_spare, page_count and
 * pack_size, from which each pack URL is built. Pack checks write each pack to a temporary folder
 * and run mutool through RunCommand, and are skipped when mutool is absent; containers are read in
 * memory with libzip.
 */
#include "tests/support/TeststoreHttp.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <set>

namespace quillby::test {
namespace {

using nlohmann::json;

// Begins with a comma and ends with the closing brace, so it finishes a JSON object that the
// caller's string leaves open.
const char* const kAppMembers = R"(,"app_id":"ZVR","app_platform":"WIN", "app_ver":"2.1.3.187","app_type_id":"2"})";

// Runs the command through the shell and returns all of its standard output. If popen fails, the
// pointer is null, the loop never runs, and the result is empty. pclose as the deleter waits for
// the child process.
std::string RunCommand(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    return out;
}

// Sends version "0" and returns only the data.books array of the sync answer.
json DemoBooks(const TeststoreProcess& store, const std::string& token)
{
    return StoreJson(store, "MyBook", "syncMyBooks",
                     R"({"token":")" + token + R"(","version":"0")" + kAppMembers)["data"]["books"];
}

// The id is inserted without quotes, so book_id goes out as a JSON number.
json DownloadStart(const TeststoreProcess& store, const std::string& token, const std::string& id)
{
    return StoreJson(store, "MyBook", "bookDownloadStartNuv",
                     R"({"token":")" + token + R"(","book_id":)" + id + kAppMembers);
}

TEST(TeststoreFiles, EveryPackOpensWithPackSizePages)
{
    const char* mutool = "mutool";
    // "command -v" prints the tool's path, so empty output means mutool cannot be found.
    if (RunCommand("command -v mutool").empty())
        GTEST_SKIP() << "mutool is not installed";
    TeststoreProcess store;
    const std::string token = DemoToken(store);
    const auto folder = MakeTempDir("packs");
    int packsChecked = 0;
    for (const auto& book : DemoBooks(store, token)) {
        if (book["file_type"] != "nuv")
            continue;
        const std::string id = book["book_id"];
        const json start = DownloadStart(store, token, id);
        ASSERT_EQ(start["status"]["success"], "True") << id;
        // page_count and pack_size arrive as JSON strings, so they are read as strings and
        // converted.
        const int pages = std::stoi(start["page_count"].get<std::string>());
        const int packSize = std::stoi(start["pack_size"].get<std::string>());
        EXPECT_EQ(start["page_count"], book["page_count"]);
        // Pads the id with zeros to ten characters, e.g. "100101" becomes "0000100101".
        const std::string fileId = std::string(10 - id.size(), '0') + id;
        // Ceiling division: 23 pages with a pack size of 5 give 5 packs.
        const int packs = (pages + packSize - 1) / packSize;
        for (int pack = 0; pack < packs; ++pack) {
            // Alternate the primary and the spare path: both serve every pack.
            const std::string base = pack % 2 == 0 ? start["book_path"] : start["book_path_spare"];
            const HttpResult r =
                HttpGet(base + fileId + "_" + std::to_string(pack) + ".nuv?action=download_file", store.CaFile());
            ASSERT_EQ(r.status, 200) << id << " pack " << pack;
            const auto file = folder / (fileId + "_" + std::to_string(pack) + ".nuv");
            std::ofstream(file, std::ios::binary) << r.body;
            // Every pack holds packSize pages except the last, which holds the rest: with 23 pages
            // and packs of 5, the fifth holds 23 - 5 * 4 = 3.
            const int expected = pack + 1 < packs ? packSize : pages - packSize * (packs - 1);
            // The path is single-quoted for the shell, and 2>&1 keeps mutool's errors in the text
            // printed on failure.
            const std::string info = RunCommand(std::string(mutool) + " info '" + file.string() + "' 2>&1");
            // The trailing newline keeps "Pages: 3" from matching "Pages: 30".
            EXPECT_NE(info.find("Pages: " + std::to_string(expected) + "\n"), std::string::npos)
                << id << " pack " << pack << ": " << info;
            ++packsChecked;
        }
        // The pack number one past the last must answer 404.
        EXPECT_EQ(HttpGet(start["book_path"].get<std::string>() + fileId + "_" + std::to_string(packs) +
                              ".nuv?action=download_file",
                          store.CaFile())
                      .status,
                  404);
        // So must a valid pack fetched without action=download_file.
        EXPECT_EQ(HttpGet(start["book_path"].get<std::string>() + fileId + "_0.nuv", store.CaFile()).status, 404);
    }
    // Guards against a catalogue that yields few or no packs, which would let the loop pass
    // trivially.
    EXPECT_GT(packsChecked, 30);
}

TEST(TeststoreFiles, EveryEpubContainerHoldsWhatItsOpfNames)
{
    TeststoreProcess store;
    const std::string token = DemoToken(store);
    int containers = 0;
    for (const auto& book : DemoBooks(store, token)) {
        if (book["file_type"] != "nvbk")
            continue;
        const std::string id = book["book_id"];
        const json start = DownloadStart(store, token, id);
        EXPECT_EQ(start["file_type"], "nvbk");
        const HttpResult r = HttpGet(
            start["book_path"].get<std::string>() + std::string(10 - id.size(), '0') + id + ".nvbk", store.CaFile());
        ASSERT_EQ(r.status, 200);
        zip_error_t error;
        zip_error_init(&error);
        // The source reads r.body in place and does not free it, so r must outlive the archive,
        // which is closed before r goes out of scope.
        zip_source_t* source = zip_source_buffer_create(r.body.data(), r.body.size(), 0, &error);
        zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        ASSERT_NE(archive, nullptr);
        // Returns the whole content of one entry. A missing entry records a failed expectation and
        // yields an empty string.
        auto read = [&](const std::string& name) {
            zip_file_t* f = zip_fopen(archive, name.c_str(), 0);
            EXPECT_NE(f, nullptr) << name;
            std::string out;
            char buffer[4096];
            zip_int64_t n;
            while (f && (n = zip_fread(f, buffer, sizeof buffer)) > 0)
                out.append(buffer, static_cast<size_t>(n));
            if (f)
                zip_fclose(f);
            return out;
        };
        EXPECT_EQ(read("mimetype"), "application/epub+zip");
        const std::string container = read("META-INF/container.xml");
        std::smatch m;
        // The OPF path comes from the first full-path attribute in container.xml.
        ASSERT_TRUE(std::regex_search(container, m, std::regex("full-path=\"([^\"]+)\"")));
        const std::string opfPath = m[1];
        // Keeps the folder with its slash, e.g. "OEBPS/content.opf" gives "OEBPS/". With no slash,
        // rfind gives npos, npos + 1 wraps to 0, and the folder is empty.
        const std::string opfFolder = opfPath.substr(0, opfPath.rfind('/') + 1);
        const std::string opf = read(opfPath);
        const std::regex href("href=\"([^\"]+)\"");
        int named = 0;
        for (auto it = std::sregex_iterator(opf.begin(), opf.end(), href); it != std::sregex_iterator(); ++it) {
            std::string entry = opfFolder + (*it)[1].str();
            // Turns each "%20" in an href into a space, since zip entry names hold literal spaces.
            // No other escape is decoded.
            for (size_t p; (p = entry.find("%20")) != std::string::npos;)
                entry.replace(p, 3, " ");
            EXPECT_GE(zip_name_locate(archive, entry.c_str(), 0), 0) << entry;
            ++named;
        }
        EXPECT_GT(named, 4);
        EXPECT_NE(opf.find("<spine"), std::string::npos);
        const std::string ncx = read(opfFolder + "toc.ncx");
        // A closing navPoint followed by CRLF and another closing navPoint proves that at least
        // one navPoint is nested inside another.
        EXPECT_NE(ncx.find("</navPoint>\r\n</navPoint>"), std::string::npos) << "nested navPoints";
        const std::string chapter = read(opfFolder + "Text/chapter1.xhtml");
        EXPECT_NE(chapter.find("<div class=\"nuvfootnotes\">"), std::string::npos);
        EXPECT_NE(chapter.find("<p class=\"footnote\""), std::string::npos);
        EXPECT_NE(chapter.find("แม่น้ำ"), std::string::npos);
        zip_close(archive);
        ++containers;
    }
    // The demo catalogue must hold exactly four "nvbk" books.
    EXPECT_EQ(containers, 4);
}

TEST(TeststoreFiles, CoversUpdateAndPagesAnswer)
{
    TeststoreProcess store;
    const std::string token = DemoToken(store);
    const json link = StoreJson(store, "MyBook", "getBookThumbnailLink", R"({"size":"small","book_id":100101})");
    const std::string url = link["link"];
    // rfind with a start of 0 tests for a prefix: the cover link must be on the plain HTTP host.
    EXPECT_EQ(url.rfind(store.Http() + "/", 0), 0u);
    const HttpResult cover = HttpGet(url);
    EXPECT_EQ(cover.status, 200);
    // A JPEG file begins with these start-of-image bytes.
    EXPECT_EQ(cover.body.substr(0, 3), "\xFF\xD8\xFF");
    // An id with no book in the demo list is still served a cover image.
    EXPECT_EQ(HttpGet(store.Http() + "/covers/small/509999.jpg").body.substr(0, 3), "\xFF\xD8\xFF");
    // The API, however, gives an empty link for an unknown book id.
    EXPECT_EQ(StoreJson(store, "MyBook", "getBookThumbnailLink", R"({"size":"small","book_id":42})")["link"], "");

    // Both ports speak both protocols: the descriptor is fetched with http:// from the https host.
    const std::string httpOnHttpsPort = "http://" + store.Https().substr(8);
    const HttpResult descriptor =
        HttpGet(httpOnHttpsPort + "/download/nuv/windows-elibrary/updateVer.php?action=New517");
    ASSERT_EQ(descriptor.status, 200);
    // The descriptor's first line, up to CRLF, is the installer's URL.
    const std::string installer = descriptor.body.substr(0, descriptor.body.find("\r\n"));
    // Checks the eight characters just before the file extension in the installer's name.
    EXPECT_EQ(installer.substr(installer.rfind('.') - 8, 8), "20103187");
    const HttpResult file = HttpGet(installer);
    EXPECT_EQ(file.status, 200);
    EXPECT_GT(file.body.size(), 1000000u);
    // A range request for bytes 0-99 must answer 206 with exactly the first 100 bytes of the full
    // download.
    const HttpResult head = HttpGet(installer, {}, 20000, "bytes=0-99");
    EXPECT_EQ(head.status, 206);
    EXPECT_EQ(head.body, file.body.substr(0, 100));
    // The reverse case: HTTPS on the plain HTTP port serves the same cover bytes.
    EXPECT_EQ(HttpGet("https://" + store.Http().substr(7) + "/covers/small/100101.jpg", store.CaFile()).body,
              cover.body);

    // Each page pairs a URL with a text that must appear in its body.
    struct Page {
        std::string url;
        const char* text;
    } pages[] = {
        {store.Https() + "/Page.php?action=list_my_subscription&token=" + token + "&istablet=TRUE",
         "Monthly Traveller"},
        {store.Https() +
             "/form_contact.php?email=a@b&username=demo&device=x&appid=ZVR&appplatform=WIN&appver=2.1.3.187&istablet="
             "TRUE",
         "<form"},
        {store.Https() + "/elibraryforstudent/nuvsite.php?action=MyCart&book_id=100105&token=" + token +
             "&app_platform=WIN",
         "My Cart"},
        {store.Https() + "/elibraryforstudent/nuvsite.php?token=" + token, "Welcome"},
        {store.Https() + "/mediaplayer/listmedia_desktop.php?token=" + token + "&book_id=100107&page_no=3", "Media"},
        {store.Https() + "/index.php?action=BookDetails&book_id=100101", "The Quiet Harbour"},
        {store.Provider() +
             "/dialog/"
             "feed?app_id=1&display=popup&caption=&link=x&redirect_uri=http%3A%2F%2Fh%2Fpage_redirect.php%3Faction%"
             "3Dfacebook_redirect",
         "page_redirect.php"},
    };
    for (const auto& p : pages) {
        const HttpResult r = HttpGet(p.url, store.CaFile());
        EXPECT_EQ(r.status, 200) << p.url;
        EXPECT_NE(r.body.find(p.text), std::string::npos) << p.url;
    }
    // A path with no handler answers 404 rather than a default page.
    EXPECT_EQ(HttpGet(store.Https() + "/no/such/page", store.CaFile()).status, 404);
}

}  // namespace
}  // namespace quillby::test
