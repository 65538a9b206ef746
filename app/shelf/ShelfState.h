#pragma once

#include <string>

namespace quillby {

// What the shelf's handlers remember between them and nobody else reads (user-interface thread
// only); what its neighbours read is its model (ShelfModel).
struct ShelfState {
    // The book the context menu acts on.
    std::string ShelfCurrentBookId;
    bool EditMode = false;
    bool AllSelected = false;
};

}  // namespace quillby
