#pragma once

#include "app/app_settings.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "host/imaging/held_image.h"
#include "tests/support/find_control.h"
#include "tests/support/null_platform.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

// The child of `parent` with this object name; a missing one fails the test that asked.
template <typename T> T& child(const QObject& parent, const char* name) {
    return *control<T>(&parent, name);
}

// The main window as a run of the test executable starts it, on the null platform's screen,
// loaded and shown. A fixture that needs other settings changes `settings` before SetUp.
class MainWindowFixture : public testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<MainWindow>(settings, platform, heldImage);
        window_->load();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    MainWindow& mainWindow() const { return *window_; }
    // A control of the main window, by its object name.
    template <typename T> T& control(const char* name) const { return child<T>(*window_, name); }

    NullPlatform platform;
    AppSettings settings =
        startup::readSettings(QCoreApplication::applicationFilePath(), platform.fixedScreen.tppX,
                              platform.fixedScreen.tppY);
    host::HeldImage heldImage;

private:
    std::unique_ptr<MainWindow> window_; // goes first: it refers to everything above
};

} // namespace testing_support
