#pragma once

#include "app/app_state.h"
#include "app/mainform.h"
#include "host/platform.h"

#include <memory>

// One run of the program: its platform, its state and its main window, started up and shown.
class Session {
public:
    // What must happen before the QApplication exists. Returns false, having said why in one
    // line on the standard error, when the program cannot start.
    static bool prepareProcess();

    Session();

    Mainform& mainform() { return mainform_; }
    AppState& state() { return state_; }
    host::Platform& platform() { return *platform_; }

private:
    std::unique_ptr<host::Platform> platform_;
    AppState state_;
    Mainform mainform_;
};
