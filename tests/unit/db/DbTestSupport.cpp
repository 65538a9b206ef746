/*
 * Helpers for database tests that build databases on disk and read them back for comparison. Older
 * schema versions are made from the template by adding each later column with hand-written SQL, so
 * the upgrade code is checked against a layout it did not produce itself. TableInfo and
 * DocumentedColumns give lines of the same shape. That lets a test compare a real table with the
 * column list kept in template.sql.
 */
#include "tests/unit/db/DbTestSupport.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace quillby::test {

fs::path TemplateDatabasePath()
{
    return TestEnvironment::ProgramDir() / "system" / "Excdi2.dll";
}

void CopyTemplate(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    // Overwrites an existing file, so a test can reuse a path.
    fs::copy_file(TemplateDatabasePath(), path, fs::copy_options::overwrite_existing);
}

void MakeDatabaseAtVersion(const fs::path& path, int version)
{
    CopyTemplate(path);
    SqliteConnection db(path.string());
    // The columns each old version had, written independently of the upgrade code.
    const std::pair<int, const char*> added[] = {
        {12, "ALTER TABLE mybooks ADD invert_read_direction integer DEFAULT 0"},
        {13, "ALTER TABLE users ADD display_name Varchar(255,0) DEFAULT \" \""},
        {14, "ALTER TABLE mybooks ADD refresh_name Varchar(255,0) DEFAULT 1"},
        {15, "ALTER TABLE mybooks ADD thumbnail_path Varchar(255,0) DEFAULT \"\""},
        {17,
         "ALTER TABLE users ADD lite_mode integer DEFAULT 0; ALTER TABLE users ADD is_facebook_matched integer "
         "DEFAULT 0; ALTER TABLE users ADD mode_switching integer DEFAULT 0; ALTER TABLE users ADD "
         "lite_mode_hint_count integer DEFAULT 0"},
        {18, "ALTER TABLE users ADD syncLastRead integer DEFAULT 1"},
        {21, "ALTER TABLE mybooks ADD language Varchar(5,0) DEFAULT \"\""},
        {22, "ALTER TABLE mybooks ADD moving_to_cloud integer DEFAULT 0"},
    };
    // A step is applied when since is at most version. Version 16 gets the columns of 12 to 15 and
    // none from 17 on, and version 11 gets none.
    for (const auto& [since, sql] : added)
        if (since <= version)
            db.ExecuteScript(sql);
    // Set last, so the stored version matches the columns added above.
    db.ExecuteScript("PRAGMA user_version = " + std::to_string(version));
}

std::vector<std::string> TableInfo(SqliteConnection& db, const std::string& table)
{
    std::vector<std::string> lines;
    for (const DbRow& row :
         db.Query("SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)", {table})) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i)
            line += (i ? "|" : "") + row[i];
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> DocumentedColumns(const std::string& table)
{
    std::ifstream in(TestEnvironment::SourceDir() / "resources" / "database" / "template.sql");
    if (!in)
        throw std::runtime_error("template.sql not found");
    std::vector<std::string> lines;
    const std::string prefix = "--@ " + table + "|";
    std::string line;
    while (std::getline(in, line)) {
        // rfind from position 0 matches only when the line starts with the prefix.
        if (line.rfind(prefix, 0) != 0)
            continue;
        std::string rest = line.substr(prefix.size());
        // Drop the trailing "+N" note and the blanks before it.
        if (const size_t plus = rest.find("  "); plus != std::string::npos)
            rest.erase(plus);
        lines.push_back(rest);
    }
    return lines;
}

std::string ReadFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace quillby::test
