#pragma once

#include "app/app_state.h"
#include "app/mainform.h"
#include "host/platform.h"

#include <QString>

#include <memory>

// One run of the program: its platform, its state and its main window, started up and shown.
class Session {
public:
    // What must happen before the QApplication exists. Returns an empty text when the program
    // can go on, otherwise the one line that says why not.
    static QString prepareProcess();

    Session();

    Mainform& mainform() { return mainform_; }
    AppState& state() { return state_; }
    host::Platform& platform() { return *platform_; }

private:
    std::unique_ptr<host::Platform> platform_;
    AppState state_;
    Mainform mainform_;
};
