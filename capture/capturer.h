#pragma once

#include "capture/capture_settings.h"
#include "capture/other_windows.h"
#include "host/imaging/prepared_copy.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace host {
class FormGeometry;
class HeldImage;
class Platform;
} // namespace host

namespace capture {

class FrozenScreenWindow;

enum class CaptureKind { Section, WholeScreen };

// One capture from the trigger to its outcome: arms the delay, freezes the screen into the
// frozen-screen window, lets the user mark a section (or takes the whole screen) and hands the
// picture to the clipboard and the held image. Whoever armed it hears how it ended.
class Capturer : public QObject {
    Q_OBJECT

public:
    // `mainWindowPlace` is where the main window stands: the freeze reads the screen relative
    // to its drawing surface, as the calibration values describe it.
    Capturer(const CaptureSettings& settings, host::Platform& platform, host::HeldImage& heldImage,
             const host::FormGeometry& mainWindowPlace, QObject* parent = nullptr);
    ~Capturer() override;

    // Makes the frozen screen, sizes it to the screen and makes its native window and the
    // screen read's memory ready, so that the first capture is as quick as later ones.
    void prepare();

    // The capture starts 300 ms plus the delay that the text names ("none", "4 seconds").
    // Where hidden windows linger on the screen, the program's windows leave it now, and the
    // compositor has that time to take them away.
    void arm(CaptureKind kind, const QString& delayText);
    bool isArmed() const { return armed_; }
    // A key while armed: the interval starts afresh.
    void restartDelay();
    // The delay is over: a beep when there was one, then the freeze; while a save holds the
    // held image, both wait until it has finished.
    void triggerNow();
    const QTimer& captureDelayTimer() const { return *captureDelayTimer_; }

    // The frozen screen over the desktop, or where the compositor places the windows, the one
    // on the primary monitor (each monitor has its own, frozenScreens()). Made at its first
    // use: prepare() makes it once the main window is on the screen.
    FrozenScreenWindow& frozenScreen();
    const std::vector<std::unique_ptr<FrozenScreenWindow>>& frozenScreens() const {
        return frozenScreens_;
    }

signals:
    // The program's windows leave the screen now, before it is read. Whoever listens hides
    // its windows before returning, and waits until those it hid earlier, which were not on
    // the screen to be noted here, are off it; any other window of the program is hidden
    // and later shown again here.
    void leavingScreen();
    // The picture is on the clipboard and is the held image.
    void captured();
    void cancelled();
    // The screen could not be read (`reason` says why): nothing was captured, the clipboard and
    // the held image are as they were.
    void failed(const QString& reason);

private:
    // The program's windows leave the screen (leavingScreen()), once a capture.
    void leaveScreen();
    void freeze(CaptureKind kind);
    // The screen has been read into the frozen image, or could not be (`failure`).
    void showFrozen(CaptureKind kind, const QString& failure);
    // Frozen-screen windows for the desktop as it is now: one over it, or one per monitor
    // where the compositor places the windows.
    void coverDesktop(const QRect& desktop);
    FrozenScreenWindow& addFrozenScreen();
    void parkFrozenScreens();
    void captureWholeScreen();
    void takeSelection(const QRect& area);
    void cancel();
    // Copies `area` of the frozen image to the clipboard and makes it the held image. Every
    // step runs; returns false when one failed.
    bool handOff(const QRect& area);

    const CaptureSettings& settings_;
    host::Platform& platform_;
    host::HeldImage& heldImage_;
    const host::FormGeometry& mainWindowPlace_;
    std::vector<std::unique_ptr<FrozenScreenWindow>> frozenScreens_;
    QTimer* captureDelayTimer_ = nullptr;
    OtherWindows otherWindows_;
    // Memory for the section's copy, readied while a section capture is armed.
    host::PreparedCopy sectionCopy_;
    CaptureKind kind_ = CaptureKind::Section;
    QString delayText_;
    // What the freeze took from the held image, given back when the capture is cancelled.
    QImage heldBeforeFreeze_;
    bool armed_ = false;
    bool leftScreen_ = false; // this capture's windows have left the screen
    // Where the screen's answer goes while the read is being asked for, when it comes at once.
    std::optional<QString>* answeredAtOnce_ = nullptr;
    QElapsedTimer freezeClock_; // from the trigger to the frozen screen
};

} // namespace capture
