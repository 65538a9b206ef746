#include "core/db/SchemaUpgrade.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/db/DatabaseSchema.h"
#include "core/db/LocalDatabase.h"
#include "core/db/SqliteDatabase.h"
#include "core/paths/DataFolders.h"
#include "core/util/DebugLog.h"
#include "core/util/Files.h"

namespace fs = std::filesystem;

namespace quillby {
namespace {

struct NewColumn {
    const char* table;
    const char* column;
    const char* type;
    const char* defaultLiteral;  // placed into the ALTER statement as written
};

struct SchemaStep {
    int from;
    int to;
    std::vector<NewColumn> columns;
    bool migrateOldData = false;
};

const std::vector<SchemaStep>& SchemaSteps()
{
    static const std::vector<SchemaStep> steps = {
        {11, 12, {{"mybooks", "invert_read_direction", "integer", "0"}}},
        {12, 13, {{"users", "display_name", "Varchar(255,0)", "\" \""}}},
        {13, 14, {{"mybooks", "refresh_name", "Varchar(255,0)", "1"}}},
        {14, 15, {{"mybooks", "thumbnail_path", "Varchar(255,0)", "\"\""}}},
        {15, 16, {}},
        {16,
         17,
         {{"users", "lite_mode", "integer", "0"},
          {"users", "is_facebook_matched", "integer", "0"},
          {"users", "mode_switching", "integer", "0"},
          {"users", "lite_mode_hint_count", "integer", "0"}}},
        {17, 18, {{"users", "syncLastRead", "integer", "1"}}},
        {18, 19, {}, true},
        {19, 20, {}},
        {20, 21, {{"mybooks", "language", "Varchar(5,0)", "\"\""}}},
        // A move to My Cloud is marked before its request goes out, so a move cut off by a crash is
        // settled by the next synchronisation.
        {21, 22, {{"mybooks", "moving_to_cloud", "integer", "0"}}},
    };
    return steps;
}

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

// A database that is missing, empty or has no tables is treated as missing and made anew.
bool NeedsTemplate(const std::string& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return true;
    if (info.st_size == 0)
        return true;
    try {
        SqliteConnection db(path);
        return db.QueryValue("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'") == "0";
    } catch (const SqliteError& e) {
        throw DatabaseUpgradeError("The local database " + Quoted(path) + " cannot be read: " + e.what());
    }
}

// The tables every later step and accessor expects; a template without one of them is damaged.
constexpr const char* kTemplateTables[] = {"users", "mybooks", "collections"};

// Answers why the template's bytes are not a usable database, or "" when they are. The very bytes
// that are about to be written are opened, read-only and in memory, so what is checked is what
// lands in the data folder.
std::string TemplateDamage(const std::string& bytes)
{
    try {
        SqliteConnection db(":memory:", SqliteConnection::OpenMode::ReadWriteCreate);
        const auto size = static_cast<sqlite3_int64>(bytes.size());
        auto* image = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
        if (image == nullptr)
            return "out of memory";
        std::memcpy(image, bytes.data(), bytes.size());
        const int rc = sqlite3_deserialize(db.Handle(), "main", image, size, size,
                                           SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
        if (rc != SQLITE_OK)
            return sqlite3_errstr(rc);  // the image was freed by the call
        const std::string check = db.QueryValue("PRAGMA quick_check");
        if (check != "ok")
            return check;
        for (const char* table : kTemplateTables)
            if (db.QueryValue("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {table}) == "0")
                return std::string("it has no table ") + table;
    } catch (const SqliteError& e) {
        return e.what();
    }
    return {};
}

// The database is either absent or a whole copy of the template, even after a crash.
void CreateFromTemplate(const std::string& databasePath, const std::string& templatePath)
{
    std::error_code ec;
    const std::optional<std::string> bytes =
        fs::is_regular_file(templatePath, ec) ? ReadWholeFile(templatePath) : std::nullopt;
    if (!bytes)
        throw DatabaseUpgradeError("The template database " + Quoted(templatePath) +
                                   " is missing; the local database cannot be created.");
    if (bytes->empty())
        throw DatabaseUpgradeError("The template database " + Quoted(templatePath) + " is empty.");
    // A damaged copy would stop every later start, even after the program folder is mended.
    if (const std::string damage = TemplateDamage(*bytes); !damage.empty())
        throw DatabaseUpgradeError("The template database " + Quoted(templatePath) +
                                   " is damaged; the local database cannot be created: " + damage);

    const fs::path folder = fs::path(databasePath).parent_path();
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec)
            throw DatabaseUpgradeError("Cannot create the data folder " + Quoted(folder.string()) + ": " +
                                       ec.message());
        ::chmod(folder.c_str(), 0700);
    }

    // A journal left beside a replaced file would be played back into the fresh copy.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        ::unlink((databasePath + suffix).c_str());
    std::string error;
    if (!WriteFileAtomically(databasePath, *bytes, 0600, &error))
        throw DatabaseUpgradeError("Cannot create the local database " + Quoted(databasePath) + ": " + error);
}

void RunStep(SqliteConnection& db, const SchemaStep& step, const DatabaseLocations& locations)
{
    if (step.migrateOldData)
        MigrateOldData(fs::path(locations.databasePath).parent_path().string(), locations.oldData);
    TransactionGuard transaction(db, TransactionGuard::Kind::Immediate);
    for (const NewColumn& column : step.columns)
        EnsureColumn(db, column.table, column.column, column.type, column.defaultLiteral);
    db.ExecuteScript("PRAGMA user_version = " + std::to_string(step.to));
    transaction.Commit();
}

}  // namespace

DatabaseLocations DefaultDatabaseLocations()
{
    return DatabaseLocations {GetDatabasePath(), GetExeFolder() + "system/Excdi2.dll", DefaultOldDataSources()};
}

void UpgradeDatabase()
{
    EnsureDataFolder();  // the data root and folder private to the user; a failure shows below
    UpgradeDatabase(DefaultDatabaseLocations());
}

void UpgradeDatabase(const DatabaseLocations& locations)
{
    const std::string& path = locations.databasePath;
    if (NeedsTemplate(path))
        CreateFromTemplate(path, locations.templatePath);

    int version = 0;
    try {
        SqliteConnection db(path);
        version = std::atoi(db.QueryValue("PRAGMA user_version").c_str());
        for (const SchemaStep& step : SchemaSteps()) {
            if (version == step.from || (step.from == kTemplateSchemaVersion && version < step.from)) {
                DebugLogFmt("UpgradeDatabase: version %d to %d", version, step.to);
                RunStep(db, step, locations);
                version = step.to;
            }
        }
    } catch (const SqliteError& e) {
        throw DatabaseUpgradeError("Cannot upgrade the local database " + Quoted(path) + " from version " +
                                   std::to_string(version) + " to " + std::to_string(kCurrentSchemaVersion) + ": " +
                                   e.what());
    }
}

}  // namespace quillby
