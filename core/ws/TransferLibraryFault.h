#pragma once

#include <optional>
#include <string>

namespace quillby {

// Why the transfer library could not be used, as its loader found at the first transfer. Every
// transfer of the run then fails as if the network were down; this is how the user learns the
// real cause.
struct TransferLibraryFault {
    std::string library;  // the file the loader was asked for
    std::string reason;  // the loader's words, for the debug log
};

// Kept by the loader, once per run.
void RecordTransferLibraryFault(TransferLibraryFault fault);

// The fault, once a transfer has tried to load the library and failed; nothing before the first
// transfer or when the library works. Any thread; never loads the library itself.
std::optional<TransferLibraryFault> RecordedTransferLibraryFault();

}  // namespace quillby
