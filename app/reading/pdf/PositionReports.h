#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "app/reading/pdf/PdfScreen.h"
#include "core/tasks/TaskPool.h"

namespace quillby {

// Position reports in flight. The close waits for them; they are short and are not broken off,
// so a report sent right before the close still reaches the store.
struct PdfScreen::ReportLedger {
    std::mutex mutex;
    std::vector<std::shared_ptr<TaskHandle>> handles;

    void Add(std::shared_ptr<TaskHandle> handle)
    {
        std::lock_guard lock(mutex);
        std::erase_if(handles, [](const auto& h) { return h->Finished(); });
        handles.push_back(std::move(handle));
    }
    bool Finished()
    {
        std::lock_guard lock(mutex);
        return std::all_of(handles.begin(), handles.end(), [](const auto& h) { return h->Finished(); });
    }
};

}  // namespace quillby
