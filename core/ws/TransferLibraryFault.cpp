/*
 * Keeps a single recorded transfer library fault behind a mutex, so the loader can record it and
 * any thread can read a copy.
 */
#include "core/ws/TransferLibraryFault.h"

#include <mutex>

namespace quillby {
namespace {

std::mutex g_faultLock;
std::optional<TransferLibraryFault> g_fault;

}  // namespace

void RecordTransferLibraryFault(TransferLibraryFault fault)
{
    const std::lock_guard lock(g_faultLock);
    // A later record replaces the earlier one.
    g_fault = std::move(fault);
}

std::optional<TransferLibraryFault> RecordedTransferLibraryFault()
{
    const std::lock_guard lock(g_faultLock);
    return g_fault;
}

}  // namespace quillby
