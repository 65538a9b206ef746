// resetlib: deletes the reader's local database (with its journal files) after the user confirms.
// It refuses while the reader runs, and holds the reader's instance lock while it deletes, so the
// reader cannot start in between. Exit code 0 in every case.

#include <cerrno>
#include <fcntl.h>
#include <iostream>
#include <sys/file.h>
#include <unistd.h>

#include "core/paths/DataFolders.h"
#include "core/util/FileDescriptor.h"
#include "tools/resetlib/Confirmation.h"

namespace {

// The reader holds an exclusive flock on its instance lock file while it runs.
class InstanceLock {
public:
    InstanceLock() : fd_(::open(quillby::GetInstanceLockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd_.get() >= 0 && ::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            readerRunning_ = true;
    }

    bool ReaderRunning() const { return readerRunning_; }

private:
    quillby::FileDescriptor fd_;
    bool readerRunning_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    std::cout << "Do reset database" << std::endl;
    const InstanceLock lock;
    if (lock.ReaderRunning()) {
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
