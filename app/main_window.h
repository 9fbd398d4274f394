#pragma once

#include "capture/capturer.h"
#include "capture/clipboard_viewer.h"
#include "host/forward.h"
#include "output/print_dialog.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class Toolbar;
struct AppSettings;

namespace help {
class HelpCommands;
}

namespace output {
class SaveAsDialog;
}

// The main window: the compact, always-on-top control panel with the menu bar, the toolbar,
// the capture buttons, the delay list and the status text. It arms captures and shows their
// outcome; closing it ends the program.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(const AppSettings& settings, host::Platform& platform, host::HeldImage& heldImage);
    ~MainWindow() override;

    // The window's share of start-up: runs once, before the window is first shown. What a
    // capture needs ready is made after the window's first paint.
    void load();

    // Left, Top, Width and Height in twips, as the outer frame.
    host::FormGeometry& form() { return *form_; }

    QString statusText() const;
    // Shown and told to a screen reader.
    void setStatusText(const QString& text);
    // Told to a screen reader on the status line, which keeps what it shows.
    void announceStatus(const QString& spoken);

    // The commands of the menus, the buttons and the keys. A capture waits as the delay text
    // says ("none", "4 seconds"); without one, as the delay list says.
    void armCapture(capture::CaptureKind kind, const QString& delayText = {});
    // Whether a capture is armed or its frozen screen is up.
    bool captureUnderway();
    void openSaveAs();
    void openPrint();
    void showClipboardViewer();
    // F12: moves the window off the screen, or back. Moved off, it is minimised too where its
    // keys can be held for it. Where the compositor places the windows, it is minimised
    // instead, or restored.
    void toggleParked();
    // F12's way back: the window shown, on top and active.
    void returnFromF12();

    capture::Capturer& capturer() { return *capturer_; }
    Toolbar& toolbar() { return *toolbar_; }
    help::HelpCommands& helpCommands() { return *helpCommands_; }
    // The open windows, or null.
    capture::ClipboardViewer* clipboardViewer() const { return clipboardViewer_; }
    output::SaveAsDialog* saveAsDialog() const { return saveAsDialog_; }
    output::PrintDialog* printDialog() const { return printDialog_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    QAction* addMenuItem(QMenu* menu, const char* name, const QString& caption,
                         const QKeySequence& shortcut = {});
    // Returns true when the key is taken here and goes no further.
    bool previewKey(int qtKey);

    // Whether the desktop lets the screen be read now. Where it would ask its user in the middle
    // of the capture, it asks now instead, with the window on the screen and a line that says
    // so, and the capture is armed once the answer is yes.
    bool screenMayBeRead(capture::CaptureKind kind, const QString& delayText);
    void showScreenRefused(const QString& reason);

    // A capture's outcome.
    void leaveScreenForFreeze();
    void returnAfterCapture();
    void returnAfterCancel();
    void returnAfterFailure(const QString& reason);
    // F12 where no window may leave the screen.
    void toggleMinimised();
    // Shows the window, no longer minimised by F12 nor holding keys for it.
    void showRestored();
    // Alt+F where the menu bar is not (the viewer): the main window's File menu opens.
    void openFileMenu();
    // The viewer, made at its first use and again after the user closed it.
    capture::ClipboardViewer& viewer();
    void placeViewer();
    // The capture's buffers: made after the window's first paint, or at the first arming.
    void prepareCapture();

    const AppSettings& settings_;
    host::Platform& platform_;
    host::HeldImage& heldImage_;
    host::FormGeometry* form_ = nullptr;

    std::array<QPushButton*, 2> captureButtons_{}; // section, whole screen
    QLabel* delayLabel_ = nullptr;
    QComboBox* delayList_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QMenu* fileMenu_ = nullptr;

    QAction* saveAction_ = nullptr;
    QAction* printAction_ = nullptr;
    QAction* exitAction_ = nullptr;
    QAction* captureSectionAction_ = nullptr;
    QAction* captureWholeAction_ = nullptr;
    QAction* hideShowAction_ = nullptr;
    QAction* viewClipboardAction_ = nullptr;
    QAction* onlineHelpAction_ = nullptr;
    QAction* techInfoAction_ = nullptr;
    QAction* supportAction_ = nullptr;

    Toolbar* toolbar_ = nullptr;
    help::HelpCommands* helpCommands_ = nullptr;
    capture::Capturer* capturer_ = nullptr;
    bool capturePrepareQueued_ = false;
    bool capturePrepared_ = false;
    QPointer<capture::ClipboardViewer> clipboardViewer_;
    // Where the viewer stood when a freeze parked it, for a cancel to put it back; none when
    // it was not open.
    std::optional<int> viewerLeftBeforeFreeze_;
    bool minimisedByF12_ = false;
    bool askingScreenPermission_ = false;
    QPointer<output::PrintDialog> printDialog_;    // while the Print window is open
    output::SaveAsDialog* saveAsDialog_ = nullptr; // made at the first Save As, then only hidden
};
