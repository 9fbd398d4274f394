#pragma once

#include <QObject>
#include <QPointer>

#include <QString>

class QAction;
class QWidget;

namespace host {
class Platform;
}

namespace help {

class HelpWindow;
class SupportWindow;

// The Help menu's commands and the F1 key of the main window. Online help sends F1 instead
// of opening the help file itself, so the menu, the toolbar button and the key behave alike.
class HelpCommands : public QObject {
public:
    HelpCommands(QWidget& mainWindow, const QString& appTitle, const QString& appDate,
                 host::Platform& platform);
    ~HelpCommands() override;

    // Online Help: sends F1 to the active window.
    void openHelp();
    void showTechInfo();
    void showSupport();

    // F1 in the main window: the help file in the help window, brought forward if open.
    void showHelpFile();

    // F1's action: another window that adds it opens the help file too.
    QAction* helpKey() const { return helpKey_; }

    // The open windows, or null.
    HelpWindow* helpWindow() const;
    SupportWindow* supportWindow() const;

private:
    QWidget& mainWindow_;
    QAction* helpKey_ = nullptr;
    QString appTitle_;
    QString appDate_;
    host::Platform& platform_;
    QPointer<HelpWindow> helpWindow_;
    QPointer<SupportWindow> supportWindow_;
};

} // namespace help
