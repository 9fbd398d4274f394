/*
 * Opens the help and support windows and ties F1 to the main window. Online help takes a detour:
 * it sends the key, whose action then opens the help file. Each window is made when first wanted
 * and merely brought forward while it is open. Guarded pointers turn null once a window is
 * deleted, so the next request builds a new one.
 */
#include "help/help_commands.h"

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
    // Clears the minimized flag alone, so a maximized window comes back maximized.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

} // namespace

HelpCommands::HelpCommands(QWidget& mainWindow, const QString& appTitle, const QString& appDate,
                           host::Platform& platform)
    : QObject(&mainWindow)
    , mainWindow_(mainWindow)
    , appTitle_(appTitle)
    , appDate_(appDate)
    , platform_(platform) {
    helpKey_ = new QAction(this);
    helpKey_->setObjectName(QStringLiteral("helpKey"));
    helpKey_->setShortcut(QKeySequence(Qt::Key_F1));
    helpKey_->setShortcutContext(Qt::WindowShortcut);
    connect(helpKey_, &QAction::triggered, this, &HelpCommands::showHelpFile);
    // A shortcut works only through a widget that holds its action; being the action's parent is
    // not enough.
    mainWindow_.addAction(helpKey_);
}

HelpCommands::~HelpCommands() {
    // Top-level windows have no parent to take them along.
    delete helpWindow_;
    // Deleting is harmless when the window was closed before, as the guarded pointer is null by
    // then.
    delete supportWindow_;
}

HelpWindow* HelpCommands::helpWindow() const {
    return helpWindow_;
}

SupportWindow* HelpCommands::supportWindow() const {
    return supportWindow_;
}

void HelpCommands::openHelp() {
    platform_.keys().sendKey(Qt::Key_F1);
}

void HelpCommands::showTechInfo() {
    platform_.messages().show(&mainWindow_, techInfoText(appTitle_, appDate_),
                              host::MessageIcon::Information, QStringLiteral("TechInfo"));
}

void HelpCommands::showSupport() {
    if (supportWindow_ == nullptr) {
        supportWindow_ = new SupportWindow(platform_.screen());
    }
    bringForward(supportWindow_);
}

void HelpCommands::showHelpFile() {
    if (helpWindow_ == nullptr) {
        // The main window's frame is read only at creation; an open help window stays where it is.
        helpWindow_ = new HelpWindow(platform_.screen(), mainWindow_.frameGeometry());
    }
    // Runs on every request, so a help file that has appeared or changed its path since is picked
    // up.
    helpWindow_->showFile(platform_.helpFile().path());
    bringForward(helpWindow_);
}

} // namespace help
