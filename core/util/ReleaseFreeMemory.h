#pragma once

namespace quillby {

// Hands the memory that the program freed but the allocator keeps back to the system. A worker
// that read a reply of megabytes leaves it in its own arena otherwise, and the program stays that
// much larger for as long as it runs.
void ReleaseFreeMemory();

}  // namespace quillby
