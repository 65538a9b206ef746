#pragma once

#include <optional>

namespace quillby {

// The wheel on the shelf: every fifth notch moves half a row (115 pixels), up for a positive turn.
// Notches are whole units of 120 of the wheel's angle, so a fine-grained wheel or a touch pad
// counts the same as a notched one.
class ShelfWheel {
public:
    static constexpr int kNotch = 120;
    static constexpr int kNotchesPerMove = 5;
    static constexpr int kMove = 115;

    // The change of the scroll position for a turn of angleDelta (usually 0).
    int Turn(int angleDelta);

private:
    int angle_ = 0;  // part of a notch not yet counted
    int notches_ = 0;  // notches since the last move
};

// The scroll that goes on after a flick on the shelf's background: the release velocity in pixels
// per second, divided by 1, 4, 9, 16 ... in the ticks that follow, until a step is 5 pixels or less.
class ShelfKinetic {
public:
    static constexpr int kTickMs = 20;

    // pixelsPerMs > 0 scrolls down (the content was pushed up).
    void Start(double pixelsPerMs);
    void Stop() { running_ = false; }
    bool Running() const { return running_; }
    // The next step in pixels, or none when the scroll has ended.
    std::optional<int> Step();

private:
    double velocity_ = 0;
    int n_ = 1;
    bool running_ = false;
};

}  // namespace quillby
