#pragma once

namespace quillby {

// The hourglass over the whole program while something the user waits for runs. Shown and
// restored in pairs whatever order the calls come in, and restored when the guard goes. UI thread
// only.
class BusyCursor {
public:
    explicit BusyCursor(bool on = false) { Set(on); }
    ~BusyCursor() { Set(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    void Set(bool on);
    bool On() const { return on_; }

private:
    bool on_ = false;
};

}  // namespace quillby
