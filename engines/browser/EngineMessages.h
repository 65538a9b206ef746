#pragma once

namespace quillby {

// The browser engine reports its own set-up at every start (GL, switches, the sandbox) and
// Chromium logs what it leaves to the page to decide (a store certificate issued by the
// deployment's own CA, which the page then accepts). Unless the debug switch (QUILLBY_DEBUG=1)
// is on, the terminal keeps to the program's own messages and to warnings: Chromium logs only
// fatal errors and Qt's information messages are dropped. Call before the application object
// exists, after the handler that every message goes through is installed.
void QuietEngineMessages();

}  // namespace quillby
