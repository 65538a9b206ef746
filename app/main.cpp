#include <QApplication>

#include <iostream>
#include <optional>

#include "app/startup/FirstFrameReport.h"
#include "app/startup/Program.h"
#include "app/startup/ProgramStyle.h"
#include "app/startup/SecretFreeMessages.h"
#include "core/paths/DataFolders.h"
#include "core/paths/StaleTemporaries.h"
#include "core/util/InstanceLock.h"
#include "engines/browser/EngineMessages.h"
#include "engines/browser/SharedGlContext.h"

int main(int argc, char** argv)
{
    // One reader per user. The lock comes before anything starts a thread; a second instance
    // leaves at once, quietly. A lock that cannot be taken at all is an error, not a second
    // instance.
    quillby::EnsureDataFolder();
    quillby::InstanceLock lock(quillby::GetInstanceLockPath());
    if (const std::optional<int> exitCode = quillby::ExitCodeForLock(lock, std::cerr))
        return *exitCode;
    quillby::RemoveStaleTemporaries();

    // Before anything can print an address with a token in it.
    quillby::InstallSecretFreeMessages();
    quillby::QuietEngineMessages();
    // The OpenGL driver loads when the first browser needs it, not before the first window.
    quillby::ReserveSharedGlContext();
    QApplication application(argc, argv);
    QApplication::setStyle(new quillby::ProgramStyle);
    quillby::FirstFrameReport::InstallIfRequested();
    // Windows closing do not end the program; the splash form's close watch does.
    QApplication::setQuitOnLastWindowClosed(false);
    {
        quillby::Program program;
        QObject::connect(&program, &quillby::Program::Finished, &application, [] { QApplication::exit(0); });
        if (!program.Start())
            return 1;
        QApplication::exec();
    }  // every form, and every thread they started, is gone before main returns
    return 0;
}
