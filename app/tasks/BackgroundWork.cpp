/*
 * Registers each background area so a close or logout can break all of them off, then pump events
 * until each reports finished.
 */
#include "app/tasks/BackgroundWork.h"

namespace quillby {

void BackgroundWork::Register(Item item)
{
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
}

void BackgroundWork::BreakOffAll()
{
    std::vector<Item> items;
    {
        std::lock_guard lock(mutex_);
        // The items are copied under the lock and called outside it, so a callback may call
        // Register without deadlocking on mutex_.
        items = items_;
    }
    for (const Item& item : items) {
        if (!item.breakOff)
            continue;
        try {
            // An item whose break-off throws does not keep the later items from being broken off.
            item.breakOff();
        } catch (...) { }
    }
}

bool BackgroundWork::AllFinished() const
{
    std::vector<Item> items;
    {
        std::lock_guard lock(mutex_);
        items = items_;
    }
    for (const Item& item : items) {
        if (item.finished && !item.finished())
            return false;
    }
    return true;
}

bool BackgroundWork::StopAndWait(std::chrono::milliseconds limit,
                                 const std::function<void(std::chrono::milliseconds)>& pumpEvents)
{
    BreakOffAll();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!AllFinished()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        // Pumps in slices of at most 100 ms, so finishing is rechecked between slices: with 250 ms
        // left it pumps 100, 100, then 50.
        pumpEvents(std::min(remaining, std::chrono::milliseconds(100)));
    }
    return true;
}

}  // namespace quillby
