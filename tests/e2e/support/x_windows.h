#pragma once

#include "tests/e2e/support/geometry.h"
#include "tests/e2e/support/wait.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace e2e {

using WindowId = std::uint32_t;

// What the X server knows of its windows, read through a connection of our own.
class XWindows {
public:
    explicit XWindows(const std::string& display);
    ~XWindows();
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    WindowId root() const { return root_; }

    // Mapped windows whose title (_NET_WM_NAME or WM_NAME) is exactly the given text.
    std::vector<WindowId> findMapped(const std::string& title);
    // Every window, mapped or not, that declares the process as its owner (_NET_WM_PID).
    std::vector<WindowId> findOfProcess(long long pid);
    // Searches the top three levels below the root, where clients and their frames sit.
    std::vector<WindowId> find(const std::function<bool(WindowId)>& wanted, bool mappedOnly);
    // The window's types (_NET_WM_WINDOW_TYPE), as atom names.
    std::vector<std::string> types(WindowId window);
    std::string title(WindowId window);
    bool mapped(WindowId window);
    // The client's process id as it declares it (_NET_WM_PID), 0 when it does not.
    long long pid(WindowId window);

    // The window's own area, in root coordinates.
    std::optional<Rect> geometry(WindowId window);
    // The top-level window that holds it: the window manager's frame, or the window itself
    // when no window manager reparented it.
    WindowId topLevel(WindowId window);
    // Top-level windows from bottom to top.
    std::vector<WindowId> stacking();

    // The property as a list of 32-bit values (CARDINAL, WINDOW, ATOM), empty when absent.
    std::vector<std::uint32_t> property32(WindowId window, const std::string& name);
    std::vector<std::string> atomNames(const std::vector<std::uint32_t>& atoms);

    std::optional<WindowId> activeWindow();
    bool windowManagerRunning();
    // Maps a small window of our own and tells whether the window manager framed it in time.
    bool windowManagerFrames(Ms timeout);

    // Asks for the window to be closed as its close box would: through the window manager
    // when there is one, else with WM_DELETE_WINDOW straight to the client.
    void requestClose(WindowId window);

private:
    std::uint32_t atom(const std::string& name);
    std::string textProperty(WindowId window, const std::string& name, const std::string& type);
    std::vector<WindowId> children(WindowId window);
    std::optional<WindowId> parent(WindowId window);

    xcb_connection_t* connection_ = nullptr;
    WindowId root_ = 0;
};

} // namespace e2e
