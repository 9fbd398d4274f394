#pragma once

#include <memory>

// A wlroots compositor's screenshot as grim takes it, without the process around it: each
// output copied by the compositor, without the pointer, into shared memory made for that shot;
// done once the compositor says the copies are ready, the pixels in this process's memory.
class ScreencopyShot {
public:
    // Connects to the compositor of WAYLAND_DISPLAY.
    ScreencopyShot();
    ~ScreencopyShot();
    ScreencopyShot(const ScreencopyShot&) = delete;
    ScreencopyShot& operator=(const ScreencopyShot&) = delete;

    // Whether the compositor offers screencopy, shared memory and an output.
    bool offered() const;
    // One shot of every output; false when an output could not be copied.
    bool shoot();

    struct State;

private:
    std::unique_ptr<State> state_;
};
