/*
 * Tests UpgradeDatabase, which brings the database at databasePath to schema version 22 from the
 * template at templatePath. It also tests MigrateOldData, which copies an older installation's
 * files into the data folder. Cases cover a fresh start, a missing or damaged template, empty
 * files, old versions with data, columns already present, a failing step, a version above the
 * current one and the copying of old data after version 18. Most cases build their starting state
 * with MakeDatabaseAtVersion and check the outcome through LocalDatabase, TableInfo and the
 * documented column list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "core/db/LocalDatabase.h"
#include "core/db/SchemaUpgrade.h"
#include "core/paths/DataFolders.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/db/DbTestSupport.h"

namespace fs = std::filesystem;

namespace quillby {
namespace {

// The old-data sources default to none, so only the migration tests pass any.
DatabaseLocations LocationsFor(const fs::path& database, OldDataSources oldData = {})
{
    return {database.string(), test::TemplateDatabasePath().string(), std::move(oldData)};
}

std::string Version(const fs::path& database)
{
    return LocalDatabase(database.string()).GetSchemaVersion();
}

unsigned Mode(const fs::path& path)
{
    // The struct is zeroed first, so a failed stat gives mode 0 and the comparison fails.
    struct stat info { };
    ::stat(path.c_str(), &info);
    // Keeps only the permission bits; for example, 0100600 for a plain file becomes 0600.
    return info.st_mode & 0777;
}

class CurrentFolder {
public:
    // Puts the previous current folder back when it goes out of scope, even if a check fails.
    explicit CurrentFolder(const fs::path& folder) : saved_(fs::current_path()) { fs::current_path(folder); }
    ~CurrentFolder() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

TEST(SchemaUpgradeTest, FreshStartCreatesTheCurrentSchemaFromTheProgramFolder)
{
    const fs::path elsewhere = test::MakeTempDir("cwd");
    CurrentFolder cwd(elsewhere);
    // Found beside the executable, whatever the current folder is.
    EXPECT_EQ(DefaultDatabaseLocations().templatePath, GetExeFolder() + "system/Excdi2.dll");
    EXPECT_EQ(DefaultDatabaseLocations().databasePath, GetDatabasePath());

    const fs::path database = test::MakeTempDir("fresh") / "tomeva" / "tomeva.dll";
    UpgradeDatabase(LocationsFor(database));
    EXPECT_EQ(Version(database), "22");
    // Only the owner can read or write the file, and only the owner can enter its folder.
    EXPECT_EQ(Mode(database), 0600u);
    EXPECT_EQ(Mode(database.parent_path()), 0700u);

    SqliteConnection db(database.string());
    // Every column, with its type, default and key flag, must match the list in template.sql.
    for (const std::string table : {"users", "mybooks", "collections"}) {
        const auto documented = test::DocumentedColumns(table);
        EXPECT_FALSE(documented.empty());
        EXPECT_EQ(test::TableInfo(db, table), documented) << table;
    }
    // The template's single users row, with the defaults of the columns later steps add.
    EXPECT_EQ(
        db.Query("SELECT user_name, enc_token, mybooks_version, display_name, lite_mode, syncLastRead FROM users"),
        (std::vector<DbRow> {{"", "No Token", "0", " ", "0", "1"}}));

    const std::string before = test::ReadFileBytes(database);
    // A second run on a current database must not write at all, so the bytes stay the same.
    UpgradeDatabase(LocationsFor(database));
    EXPECT_EQ(test::ReadFileBytes(database), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(database.parent_path()), fs::directory_iterator()), 1)
        << "no temporary or journal file left behind";
}

TEST(SchemaUpgradeTest, MissingTemplateIsAClearErrorAndLeavesNoDatabase)
{
    const fs::path database = test::MakeTempDir("notemplate") / "tomeva.dll";
    DatabaseLocations locations = LocationsFor(database);
    // Points at a template that does not exist.
    locations.templatePath = (database.parent_path() / "system" / "Excdi2.dll").string();
    try {
        UpgradeDatabase(locations);
        FAIL() << "no error";
    } catch (const DatabaseUpgradeError& e) {
        EXPECT_NE(std::string(e.what()).find("template database"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(locations.templatePath), std::string::npos) << e.what();
    }
    // Nothing is created when the template is missing, not even a partial database.
    EXPECT_TRUE(fs::is_empty(database.parent_path()));
}

// A damaged template is refused before anything is written, so the next start, with the program
// folder mended, makes the database from the good template.
TEST(SchemaUpgradeTest, DamagedTemplateIsRefusedBeforeItIsCopied)
{
    const std::string good = test::ReadFileBytes(test::TemplateDatabasePath());
    // Each lambda writes a template into its own temporary folder and returns its bytes.
    const auto withoutTable = [](const char* table) {
        const fs::path made = test::MakeTempDir("tpl") / "Excdi2.dll";
        test::CopyTemplate(made);
        SqliteConnection(made.string()).ExecuteScript(std::string("DROP TABLE ") + table);
        return test::ReadFileBytes(made);
    };
    // A valid SQLite file with a plausible version but no tables, so a version number alone cannot
    // pass as a template.
    const auto noTables = [] {
        const fs::path made = test::MakeTempDir("tpl") / "Excdi2.dll";
        SqliteConnection(made.string(), SqliteConnection::OpenMode::ReadWriteCreate)
            .ExecuteScript("PRAGMA user_version = 11");
        return test::ReadFileBytes(made);
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"not a database", std::string(4096, 'x')},
        {"no tables", noTables()},
        {"no collections table", withoutTable("collections")},
        {"cut short", good.substr(0, good.size() / 2)},
        {"header only", good.substr(0, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = test::MakeTempDir("damaged");
        const fs::path database = folder / "data" / "tomeva.dll";
        DatabaseLocations locations = LocationsFor(database);
        locations.templatePath = (folder / "system" / "Excdi2.dll").string();
        test::WriteFileBytes(locations.templatePath, c.bytes);
        try {
            UpgradeDatabase(locations);
            FAIL() << "no error";
        } catch (const DatabaseUpgradeError& e) {
            EXPECT_NE(std::string(e.what()).find("The template database \"" + locations.templatePath + "\" is damaged"),
                      std::string::npos)
                << e.what();
        }
        // The refusal comes before anything is written, so the later good run starts from nothing.
        EXPECT_FALSE(fs::exists(database));

        // Mending the template is enough; nothing left by the failed run blocks the next one.
        test::WriteFileBytes(locations.templatePath, good);
        UpgradeDatabase(locations);
        EXPECT_EQ(Version(database), "22");
    }
}

TEST(SchemaUpgradeTest, DefaultPlacesAreTheDataFolderAndTheFolderOfTheExecutable)
{
    // Tests run from the build tree, where no template lies beside the executable.
    const std::string templatePath = GetExeFolder() + "system/Excdi2.dll";
    // Where a template lies beside the executable, the default run would succeed, so this test has
    // nothing to check.
    if (fs::exists(templatePath))
        GTEST_SKIP() << "a template lies beside the test executable";
    CurrentFolder cwd(test::TestEnvironment::ProgramDir());  // the current folder does not count
    try {
        // With the default locations the template is sought beside the executable and is not
        // found.
        UpgradeDatabase();
        FAIL() << "no error";
    } catch (const DatabaseUpgradeError& e) {
        EXPECT_NE(std::string(e.what()).find(templatePath), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(GetDatabasePath()));
    // The data folder is made even though the database is not.
    EXPECT_TRUE(fs::is_directory(GetDataFolder()));
}

TEST(SchemaUpgradeTest, EmptyOrTablelessDatabaseIsReplacedByTheTemplate)
{
    for (const bool zeroBytes : {true, false}) {
        SCOPED_TRACE(zeroBytes ? "0 bytes" : "no tables");
        const fs::path database = test::MakeTempDir("empty") / "tomeva.dll";
        // Both the zero-byte file and the empty database claiming version 30 have no tables, so
        // both are treated as empty. A file above version 22 that has tables is kept instead.
        if (zeroBytes) {
            test::WriteFileBytes(database, "");
        } else {
            SqliteConnection(database.string(), SqliteConnection::OpenMode::ReadWriteCreate)
                .ExecuteScript("PRAGMA user_version = 30");
        }
        // A journal beside the empty file must not be applied to the new database; the upgrade
        // removes it.
        test::WriteFileBytes(database.string() + "-journal", "stale journal");
        UpgradeDatabase(LocationsFor(database));
        EXPECT_EQ(Version(database), "22");
        // "No Token" is the template's value, which shows the file was replaced by the template.
        EXPECT_EQ(LocalDatabase(database.string()).GetUserField("enc_token"), "No Token");
        EXPECT_FALSE(fs::exists(database.string() + "-journal"));
    }
}

TEST(SchemaUpgradeTest, OldVersionsWithDataReachTheCurrentVersionIntact)
{
    for (const int version : {11, 12, 16}) {
        SCOPED_TRACE(version);
        const fs::path database = test::MakeTempDir("old") / "tomeva.dll";
        test::MakeDatabaseAtVersion(database, version);
        {
            SqliteConnection db(database.string());
            db.Execute("UPDATE users SET user_name = ?, enc_token = ?, mybooks_version = ?", {"alice", "ABCDEF", "77"});
            // display_name exists only from version 13 on, so the data of versions 11 and 12 gets
            // the default " " from the step that adds it.
            if (version >= 13)
                db.Execute("UPDATE users SET display_name = ?", {"Alice A."});
            db.Execute("INSERT INTO mybooks (user_name, book_id, book_name, is_active, download_date, "
                       "current_page) VALUES ('alice', '9', 'เล่ม', 0, '20240101120000', 12)");
            db.Execute("INSERT INTO collections VALUES (3, 'alice', 'Novels')");
        }
        UpgradeDatabase(LocationsFor(database));
        EXPECT_EQ(Version(database), "22");

        SqliteConnection db(database.string());
        for (const std::string table : {"users", "mybooks", "collections"})
            EXPECT_EQ(test::TableInfo(db, table), test::DocumentedColumns(table)) << table;
        EXPECT_EQ(db.Query("SELECT user_name, enc_token, mybooks_version, display_name, lite_mode, "
                           "is_facebook_matched, mode_switching, lite_mode_hint_count, syncLastRead FROM users"),
                  (std::vector<DbRow> {
                      {"alice", "ABCDEF", "77", version >= 13 ? "Alice A." : " ", "0", "0", "0", "0", "1"}}));
        EXPECT_EQ(db.Query("SELECT book_id, book_name, is_active, download_date, current_page, "
                           "invert_read_direction, refresh_name, thumbnail_path, language FROM mybooks"),
                  (std::vector<DbRow> {{"9", "เล่ม", "0", "20240101120000", "12", "0", "1", "", ""}}));
        EXPECT_EQ(db.Query("SELECT * FROM collections"), (std::vector<DbRow> {{"3", "alice", "Novels"}}));
    }
}

// Some version-12 databases already carry display_name: the step that adds it must not fail.
TEST(SchemaUpgradeTest, Version12ThatAlreadyHasDisplayNameUpgrades)
{
    const fs::path database = test::MakeTempDir("v12") / "tomeva.dll";
    test::MakeDatabaseAtVersion(database, 12);
    {
        SqliteConnection db(database.string());
        // Adds by hand the column that step 13 adds, so that step meets a column already present.
        db.ExecuteScript("ALTER TABLE users ADD display_name Varchar(255,0) DEFAULT \" \"");
        db.Execute("UPDATE users SET display_name = ?", {"Alice A."});
    }
    UpgradeDatabase(LocationsFor(database));
    EXPECT_EQ(Version(database), "22");
    SqliteConnection db(database.string());
    EXPECT_EQ(test::TableInfo(db, "users"), test::DocumentedColumns("users"));
    // The stored value survives, so the step did not recreate the column.
    EXPECT_EQ(db.Query("SELECT display_name FROM users"), (std::vector<DbRow> {{"Alice A."}}));
}

// SQLite takes column names without regard to letter case, so a column written in other letters
// is the step's column already.
TEST(SchemaUpgradeTest, ColumnPresentInOtherLetterCaseCountsAsPresent)
{
    struct Case {
        int version;
        const char* table;
        const char* column;  // as an older program wrote it
        const char* type;
    };
    // Each column is added as an older program spelled it, at a version just below the step that
    // adds it. For example, version 17 gets synclastread, and step 18 must then take syncLastRead
    // as present.
    for (const Case& c : {Case {17, "users", "synclastread", "integer DEFAULT 1"},
                          Case {11, "mybooks", "Invert_Read_Direction", "integer DEFAULT 0"},
                          Case {20, "mybooks", "LANGUAGE", "Varchar(5,0) DEFAULT \"\""}}) {
        SCOPED_TRACE(c.column);
        const fs::path database = test::MakeTempDir("case") / "tomeva.dll";
        test::MakeDatabaseAtVersion(database, c.version);
        SqliteConnection(database.string())
            .ExecuteScript(std::string("ALTER TABLE ") + c.table + " ADD " + c.column + " " + c.type);
        UpgradeDatabase(LocationsFor(database));
        EXPECT_EQ(Version(database), "22");
        SqliteConnection db(database.string());
        // Exactly one name matches when case is ignored, so the upgrade added no second copy.
        EXPECT_EQ(db.QueryValue("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE",
                                {c.table, c.column}),
                  "1");
    }
}

TEST(SchemaUpgradeTest, StepAfterACrashBetweenColumnsAndVersionSkipsTheExistingColumn)
{
    const fs::path database = test::MakeTempDir("crash") / "tomeva.dll";
    test::MakeDatabaseAtVersion(database, 16);
    // lite_mode is the first of step 17's four columns, as if a run had stopped after adding it
    // and before writing the version. The step must skip it and add the other three.
    SqliteConnection(database.string()).ExecuteScript("ALTER TABLE users ADD lite_mode integer DEFAULT 0");
    UpgradeDatabase(LocationsFor(database));
    EXPECT_EQ(Version(database), "22");
}

TEST(SchemaUpgradeTest, FailingStepStopsWithAnErrorAndKeepsItsVersion)
{
    // users replaced by a view: the first step that adds a users column cannot.
    struct Case {
        int start;
        std::string after;
    };
    // From 11, step 12 changes only mybooks and succeeds, so the version is 12 when step 13 fails
    // on users. From 16, step 17 fails at once and 16 stays.
    for (const Case& c : {Case {11, "12"}, Case {16, "16"}}) {
        SCOPED_TRACE(c.start);
        const fs::path database = test::MakeTempDir("failing") / "tomeva.dll";
        test::MakeDatabaseAtVersion(database, c.start);
        SqliteConnection(database.string())
            .ExecuteScript("ALTER TABLE users RENAME TO old_users; CREATE VIEW users AS SELECT * FROM old_users");
        try {
            UpgradeDatabase(LocationsFor(database));
            FAIL() << "no error";
        } catch (const DatabaseUpgradeError& e) {
            // The error names the database file.
            EXPECT_NE(std::string(e.what()).find(database.string()), std::string::npos) << e.what();
        }
        EXPECT_EQ(Version(database), c.after);
    }
}

TEST(SchemaUpgradeTest, VersionAboveTheCurrentOneIsLeftAlone)
{
    const fs::path database = test::MakeTempDir("future") / "tomeva.dll";
    test::MakeDatabaseAtVersion(database, 15);
    // Claims a version higher than the current one.
    SqliteConnection(database.string()).ExecuteScript("PRAGMA user_version = 23");
    UpgradeDatabase(LocationsFor(database));
    EXPECT_EQ(Version(database), "23");
    SqliteConnection db(database.string());
    // The version-18 column is absent, so no step ran on the newer database.
    EXPECT_EQ(db.QueryValue("SELECT COUNT(*) FROM pragma_table_info('users') WHERE name = 'syncLastRead'"), "0");
}

TEST(SchemaUpgradeTest, StepFrom18CopiesMissingOldDataWithoutOverwriting)
{
    const fs::path root = test::MakeTempDir("migrate");
    const fs::path first = root / "old-program";
    const fs::path second = root / "other-program";
    // Settings exist both in the old folder and in the data folder, so the copy must keep the data
    // folder's version.
    test::WriteFileBytes(first / "PrgCfg.crx", "old settings");
    test::WriteFileBytes(first / "nuvread" / "resource" / "alice" / "9" / "0000000009_0.nuv", "pack");
    test::WriteFileBytes(second / "Thumbnail" / "small" / "9.jpg", "second cover");
    // The first source already has nuvread, so this file from the second source must not be
    // copied.
    test::WriteFileBytes(second / "nuvread" / "resource" / "x", "not used: the first source wins");
    const fs::path data = root / "tomeva";
    test::WriteFileBytes(data / "PrgCfg.crx", "current settings");
    const fs::path database = data / "tomeva.dll";
    // Starting at 18 makes the upgrade run the step that copies old data.
    test::MakeDatabaseAtVersion(database, 18);

    // The old database path does not exist, so only folders are copied.
    UpgradeDatabase(LocationsFor(database, {(root / "absent.dll").string(), {first.string(), second.string()}}));
    EXPECT_EQ(Version(database), "22");
    EXPECT_EQ(test::ReadFileBytes(data / "PrgCfg.crx"), "current settings");
    EXPECT_EQ(test::ReadFileBytes(data / "nuvread" / "resource" / "alice" / "9" / "0000000009_0.nuv"), "pack");
    // Sources are taken folder by folder: once nuvread comes from the first source, the second
    // source's nuvread is ignored completely.
    EXPECT_FALSE(fs::exists(data / "nuvread" / "resource" / "x"));
    // Thumbnail exists only in the second source, so it is copied from there.
    EXPECT_EQ(test::ReadFileBytes(data / "Thumbnail" / "small" / "9.jpg"), "second cover");
    EXPECT_TRUE(fs::exists(first / "PrgCfg.crx")) << "a copy, not a move";
}

TEST(SchemaUpgradeTest, MigrateOldDataCopiesTheOldDatabaseOnlyWhenMissing)
{
    const fs::path root = test::MakeTempDir("olddb");
    const fs::path old = root / "var" / "lib" / "tomeva" / "tomeva.dll";
    test::WriteFileBytes(old, "old database");
    const fs::path data = root / "data" / "tomeva";
    test::WriteFileBytes(root / "program" / "Thumbnail" / "small" / "1.jpg", "cover");
    // An existing folder counts as present, so none of the source's thumbnails are copied into it.
    fs::create_directories(data / "Thumbnail");  // an existing thumbnail folder keeps its content

    MigrateOldData(data.string(), {old.string(), {(root / "program").string()}});
    // The data folder has no database, so the old one is copied in.
    EXPECT_EQ(test::ReadFileBytes(data / "tomeva.dll"), "old database");
    EXPECT_FALSE(fs::exists(data / "Thumbnail" / "small"));

    test::WriteFileBytes(old, "newer old database");
    // A database already present is kept, even when the old one has changed.
    MigrateOldData(data.string(), {old.string(), {}});
    EXPECT_EQ(test::ReadFileBytes(data / "tomeva.dll"), "old database");
}

}  // namespace
}  // namespace quillby
