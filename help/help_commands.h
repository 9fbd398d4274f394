#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
struct AppState;

namespace host {
class Platform;
}

namespace help {

class HelpWindow;
class Support;

// The Help menu's commands and the F1 key of the main window. Online help sends F1 instead
// of opening the help file itself, so the menu, the toolbar button and the key behave alike.
class HelpCommands : public QObject {
public:
    HelpCommands(QWidget& mainWindow, const AppState& state, host::Platform& platform);
    ~HelpCommands() override;

    void mnuOnline_Click();
    void mnuTechInfo_Click();
    void mnuSupport_Click();

    // F1 in the main window: the help file in the help window, brought forward if open.
    void showHelpFile();

    // The open windows, or null.
    HelpWindow* helpWindow() const;
    Support* supportWindow() const;

private:
    QWidget& mainWindow_;
    const AppState& state_;
    host::Platform& platform_;
    QPointer<HelpWindow> helpWindow_;
    QPointer<Support> support_;
};

} // namespace help
