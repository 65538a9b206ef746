// resetlib: deletes the reader's local database (with its journal files) after the user confirms.
// It refuses while the reader runs, and holds the reader's instance lock while it deletes, so the
// reader cannot start in between. Exit code 0 in every case.

#include <iostream>

#include "core/paths/DataFolders.h"
#include "core/util/InstanceLock.h"
#include "tools/resetlib/Confirmation.h"

int main(int argc, char** argv)
{
    std::cout << "Do reset database" << std::endl;
    const quillby::InstanceLock lock(quillby::GetInstanceLockPath());
    if (lock.GetState() == quillby::InstanceLock::State::Busy) {
        std::cout << "Quillby E-Library is running. Close it, then run resetlib again." << std::endl;
        return 0;
    }
    quillby::resetlib::UserDialogs dialogs(argc, argv);
    if (dialogs.ConfirmOkCancel("Are you sure to reset database?")) {
        quillby::DeleteDatabaseFile();
        dialogs.ShowMessage("Finish reset Database");
    }
    return 0;
}
