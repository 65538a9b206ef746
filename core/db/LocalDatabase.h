#pragma once

#include <string>

#include "core/db/SqliteDatabase.h"

namespace quillby {

// The accessors of the local library database (tomeva.dll). Each call opens a connection of its
// own, runs its statements and closes the connection before it returns, so any thread may call
// them. Rows of mybooks and collections always belong to one user: every call that touches them
// takes that user's name, copied by the caller when its work starts.
//
// Errors: GetBookField and SetBookField swallow every failure (writing it to the debug log);
// every other accessor raises SqliteError, whose message names the SQL and SQLite's text.
class LocalDatabase {
public:
    LocalDatabase();  // the database at GetDatabasePath()
    explicit LocalDatabase(std::string databasePath);

    const std::string& Path() const { return path_; }
    // A connection of the caller's own, for work that touches many rows in one transaction.
    SqliteConnection Open() const;

    // The single users row.
    std::string GetUserField(const std::string& column) const;  // raises when no row or no such column
    void SetUserField(const std::string& column, const DbValue& value) const;

    // One column of the user's row for a book; "" when there is no such row or on any error.
    std::string GetBookField(const std::string& userName, const std::string& column,
                             const std::string& bookId) const noexcept;
    // Does nothing when bookId or column is empty; any failure writes nothing.
    void SetBookField(const std::string& userName, const std::string& column, const std::string& bookId,
                      const DbValue& value) const noexcept;
    void DeleteBook(const std::string& userName, const std::string& bookId) const;

    // Collections. A new id is the largest id over all users plus one, as decimal text.
    std::string InsertCollection(const std::string& userName, const std::string& name) const;
    std::string GetCollectionId(const std::string& userName, const std::string& name) const;
    void RenameCollection(const std::string& userName, const std::string& oldName, const std::string& newName) const;
    // Removes the collection and returns its books to My Shelf (collection "0"), in one transaction.
    void DeleteCollection(const std::string& userName, const std::string& name, const std::string& collectionId) const;

    int CountBooksInCollection(const std::string& userName, const std::string& collectionId,
                               const std::string& isActive) const;
    int CountBooksOutsideCollections(const std::string& userName, const std::string& isActive) const;
    // Books whose name begins with `prefix` (LIKE semantics: '%' and '_' in the prefix are wildcards).
    int CountBooksByName(const std::string& userName, const std::string& isActive, const std::string& prefix) const;

    // Schema routines (see SchemaUpgrade.h for the upgrade itself).
    // Adds table.column with the given declared type and default literal when it is missing.
    void EnsureColumn(const std::string& table, const std::string& column, const std::string& type,
                      const std::string& defaultLiteral) const;
    std::string GetSchemaVersion() const;
    // Failures are written to the debug log and otherwise ignored.
    void SetSchemaVersion(const std::string& version) const noexcept;

private:
    std::string path_;
};

// EnsureColumn on a connection the caller holds (inside its transaction).
void EnsureColumn(SqliteConnection& connection, const std::string& table, const std::string& column,
                  const std::string& type, const std::string& defaultLiteral);

}  // namespace quillby
