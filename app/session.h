#pragma once

#include "app/app_settings.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/xwayland_advice.h"
#include "host/imaging/held_image.h"
#include "host/instance_bus.h"
#include "host/platform.h"

#include <memory>

// One run of the program: its platform, its settings, the held image and the main window,
// started up and shown. On a Wayland desktop that the program sees through XWayland, it says
// once what that means for its captures.
class Session {
public:
    // What must happen before the QApplication exists. Returns false, having said why in one
    // line on the standard error, when the program cannot start.
    static bool prepareProcess();

    // Built and loaded, not yet on the screen: the run may still hand its request to a panel
    // that runs already.
    struct Hidden {};
    // On the running QGuiApplication's display.
    explicit Session(Hidden);
    Session(Hidden, std::unique_ptr<host::Platform> platform,
            const startup::DisplayChoice& display);
    // Built and shown.
    Session();
    Session(std::unique_ptr<host::Platform> platform, const startup::DisplayChoice& display);

    // Shows the main window; once the event loop runs, says what running through XWayland
    // means, where it does.
    void show();

    // Becomes the panel that later runs of this user and display hand their requests to, and
    // carries out this run's own: the capture it names, once the event loop runs.
    void serve(const command_line::Request& request);

    MainWindow& mainWindow() { return mainWindow_; }
    host::Platform& platform() { return *platform_; }
    host::HeldImage& heldImage() { return heldImage_; }

private:
    // A request from a later run: a capture, or "show" for the panel to come forward.
    bool takeRequest(const QString& word, int delaySeconds);

    std::unique_ptr<host::Platform> platform_;
    startup::DisplayChoice display_;
    AppSettings settings_;
    host::HeldImage heldImage_;
    MainWindow mainWindow_;
    host::InstanceBus bus_;
};
