#include "help/help_commands.h"

#include "app/app_state.h"
#include "help/help_texts.h"
#include "help/help_window.h"
#include "help/support_window.h"
#include "host/platform.h"

#include <QAction>
#include <QWidget>

namespace help {

namespace {

void bringForward(QWidget* window) {
    window->show();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

} // namespace

HelpCommands::HelpCommands(QWidget& mainWindow, const AppState& state, host::Platform& platform)
    : QObject(&mainWindow)
    , mainWindow_(mainWindow)
    , state_(state)
    , platform_(platform) {
    auto* helpKey = new QAction(this);
    helpKey->setObjectName(QStringLiteral("helpKey"));
    helpKey->setShortcut(QKeySequence(Qt::Key_F1));
    helpKey->setShortcutContext(Qt::WindowShortcut);
    connect(helpKey, &QAction::triggered, this, &HelpCommands::showHelpFile);
    mainWindow_.addAction(helpKey);
}

HelpCommands::~HelpCommands() {
    // Top-level windows have no parent to take them along.
    delete helpWindow_;
    delete support_;
}

HelpWindow* HelpCommands::helpWindow() const {
    return helpWindow_;
}

Support* HelpCommands::supportWindow() const {
    return support_;
}

void HelpCommands::mnuOnline_Click() {
    platform_.keys().sendKey(Qt::Key_F1);
}

void HelpCommands::mnuTechInfo_Click() {
    platform_.messages().show(&mainWindow_, techInfoText(state_.AppTitle, state_.AppDate),
                              host::MessageIcon::Information, QStringLiteral("TechInfo"));
}

void HelpCommands::mnuSupport_Click() {
    if (support_ == nullptr) {
        support_ = new Support(platform_.screen());
    }
    bringForward(support_);
}

void HelpCommands::showHelpFile() {
    if (helpWindow_ == nullptr) {
        helpWindow_ = new HelpWindow(platform_.screen(), mainWindow_.frameGeometry());
    }
    helpWindow_->showFile(platform_.helpFile().path());
    bringForward(helpWindow_);
}

} // namespace help
