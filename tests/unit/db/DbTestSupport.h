#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/db/SqliteDatabase.h"

namespace quillby::test {

// The template database the build made in the program folder.
std::filesystem::path TemplateDatabasePath();

// A copy of the template at `path` (version 11, its single users row, no books).
void CopyTemplate(const std::filesystem::path& path);

// A database at `path` with the layout of an older schema version: the template with the columns
// of the steps up to `version` added by hand, and user_version set.
void MakeDatabaseAtVersion(const std::filesystem::path& path, int version);

// PRAGMA table_info of a table as "cid|name|type|notnull|dflt_value|pk" lines.
std::vector<std::string> TableInfo(SqliteConnection& db, const std::string& table);

// The lines documented in resources/database/template.sql for a table, in the same form.
std::vector<std::string> DocumentedColumns(const std::string& table);

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace quillby::test
