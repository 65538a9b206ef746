#pragma once

#include <stdexcept>
#include <string>

#include "core/db/OldDataMigration.h"

namespace quillby {

// UpgradeDatabase could not make the database usable; the message says which file and why, and
// is meant for the user. The schema version stays at the last step that completed.
class DatabaseUpgradeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DatabaseLocations {
    std::string databasePath;  // <data folder>/tomeva.dll
    std::string templatePath;  // <program folder>/system/Excdi2.dll
    OldDataSources oldData;  // read by the step from 18 to 19
};

// The database in the data folder, the template in the program folder (whatever the current
// folder is) and the old places of DefaultOldDataSources().
DatabaseLocations DefaultDatabaseLocations();

// Makes sure the database exists and has the current schema. A missing, empty (0-byte) or
// table-less database is replaced by a copy of the template (made under a temporary name and
// renamed into place; a template that is not a sound database with the three tables is refused
// before anything is written), then the schema is raised step by step to the current version; each step
// adds its columns and writes its version in one transaction. A version above the current one is
// left alone. Throws DatabaseUpgradeError.
void UpgradeDatabase();
void UpgradeDatabase(const DatabaseLocations& locations);

}  // namespace quillby
