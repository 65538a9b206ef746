#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillby {

// What the shelf remembers between its handlers (user-interface thread only).
struct ShelfState {
    // The books of the last fill in the order shown; a position here is the book's index.
    std::vector<std::string> ShelfBookIds;
    // Edit-mode selection, parallel to ShelfBookIds.
    std::vector<bool> ShelfSelected;
    // The book the context menu acts on.
    std::string ShelfCurrentBookId;
    // Rows of the last list fill (the captions read it).
    int ShelfListCount = 0;
    // The collection shown; none = every collection. A typed id, never SQL text.
    std::optional<long long> ShelfCollectionFilter;
    bool EditMode = false;
    bool AllSelected = false;
    bool ShelfReady = false;
};

}  // namespace quillby
