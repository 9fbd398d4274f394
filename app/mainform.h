#pragma once

#include "capture/other_windows.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class Printingform;
class Toolbar;
class Saveasform;
struct AppState;
class Clipform;
class Pictureform;

namespace help {
class HelpCommands;
}

namespace host {
class FormGeometry;
class ImageMan;
class PictureBox;
class Platform;
} // namespace host

// The main window: the compact, always-on-top control panel with the menu bar, the toolbar,
// the capture buttons, the delay list and the status text. Closing it ends the program.
class Mainform : public QMainWindow {
    Q_OBJECT

public:
    Mainform(AppState& state, host::Platform& platform);
    ~Mainform() override;

    // The start-up sequence: runs once, before the window is first shown.
    void load();

    // Left, Top, Width and Height in twips, as the outer frame.
    host::FormGeometry& form() { return *form_; }

    QString statusText() const;
    void setStatusText(const QString& text);

    // Controls, by the names the rest of the program knows them by.
    std::array<QLabel*, 4> Thebutton{};
    QFrame* Line1 = nullptr;
    QLabel* Yellowbox = nullptr;
    std::array<QPushButton*, 2> OKButton{};
    QLabel* Label1 = nullptr;
    QComboBox* Delay = nullptr;
    QLabel* Statusbox = nullptr;
    host::ImageMan* ImageMan1 = nullptr;
    host::PictureBox* Picture1 = nullptr;
    QLabel* Picture2 = nullptr;
    QLabel* Picture3 = nullptr;
    QLineEdit* Utility = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    QTimer* Timer4 = nullptr;

    QAction* mnuSave = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuCaptureSection = nullptr;
    QAction* mnuCaptureWhole = nullptr;
    QAction* mnuHide = nullptr;
    QAction* mnuClipboard = nullptr;
    QAction* mnuOnline = nullptr;
    QAction* mnuTechInfo = nullptr;
    QAction* mnuSupport = nullptr;

    Toolbar* toolbar = nullptr;
    help::HelpCommands* helpCommands = nullptr;

    // Menu commands.
    void mnuSave_Click();
    void mnuPrint_Click();
    void mnuExit_Click();
    void mnuHide_Click();
    void mnuClipboard_Click();

    // Capture: arming, the delayed trigger, the key rule and the freeze.
    void OKButton_Click(int index);
    void Timer4_Timer();
    // Returns true when the key is taken here and goes no further.
    bool KeyDown(int qtKey);
    void StartCapture(std::int16_t kind);
    // The main window's return at the end of a capture, and after a cancelled one.
    void returnAfterCapture();
    void returnAfterCancel();

    // The frozen-screen window, created at start-up.
    Pictureform& pictureform() { return *pictureform_; }
    // The clipboard viewer, created at its first use (again after the user closed it).
    Clipform& clipform();
    bool hasClipform() const { return !clipform_.isNull(); }
    // Places the viewer square beside the main window and shows it.
    void placeViewer();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void layOutToolbar();

    AppState& state_;
    host::Platform& platform_;
    host::FormGeometry* form_ = nullptr;
    QPointer<Printingform> printingform_; // while the Print window is open
    std::unique_ptr<Pictureform> pictureform_;
    OtherWindows otherWindows_;
    QPointer<Clipform> clipform_;
    Saveasform* saveasform_ = nullptr; // created at the first Save As, then only hidden
};
