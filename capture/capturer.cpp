#include "capture/capturer.h"

#include "capture/capture_math.h"
#include "capture/frozen_screen_window.h"
#include "host/imaging/held_image.h"
#include "host/imaging/image_buffer.h"
#include "host/platform.h"
#include "host/runtime/guarded.h"
#include "host/runtime/log.h"
#include "host/runtime/numbers.h"
#include "host/ui/form_geometry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace capture {

namespace {

// The main window's drawing surface lies this far from its outer corner, in pixels: the frame
// that the default calibration values describe.
const QPoint kSurfaceOrigin(1, 39);

// `area` of the image; parts of it beyond the image are black. The whole image is the image
// itself, shared: the screen reads the next freeze into other memory.
QImage copyArea(const QImage& source, const QRect& area, host::PreparedCopy& memory) {
    if (area == source.rect()) {
        return source;
    }
    if (source.rect().contains(area)) {
        return memory.copy(source, area); // keeps the format; a plain copy per row
    }
    QImage part(area.size(), QImage::Format_RGB32);
    part.fill(Qt::black);
    QPainter(&part).drawImage(QPoint(0, 0), source, area);
    return part;
}

} // namespace

Capturer::Capturer(const CaptureSettings& settings, host::Platform& platform,
                   host::HeldImage& heldImage, const host::FormGeometry& mainWindowPlace,
                   QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , platform_(platform)
    , heldImage_(heldImage)
    , mainWindowPlace_(mainWindowPlace) {
    captureDelayTimer_ = new QTimer(this);
    captureDelayTimer_->setObjectName(QStringLiteral("captureDelayTimer"));
    captureDelayTimer_->setInterval(3600);
    // The capture must never come before the delay the user chose.
    captureDelayTimer_->setTimerType(Qt::PreciseTimer);
    connect(captureDelayTimer_, &QTimer::timeout, this, &Capturer::triggerNow);
}

Capturer::~Capturer() = default;

FrozenScreenWindow& Capturer::addFrozenScreen() {
    frozenScreens_.push_back(std::make_unique<FrozenScreenWindow>(settings_, platform_));
    FrozenScreenWindow& added = *frozenScreens_.back();
    connect(&added, &FrozenScreenWindow::selectionReleased, this, &Capturer::takeSelection);
    connect(&added, &FrozenScreenWindow::cancelRequested, this, &Capturer::cancel);
    return added;
}

void Capturer::coverDesktop(const QRect& desktop) {
    frozenScreen(); // the first one, made now if it was not yet
    if (platform_.windowSystem().canPlaceWindows()) {
        frozenScreens_.resize(1);
        frozenScreens_.front()->cover(desktop);
        return;
    }
    // The compositor shows a window full screen on one monitor only: one window each, the
    // primary monitor's first.
    QList<host::Monitor> monitors = platform_.screen().monitors();
    std::stable_partition(monitors.begin(), monitors.end(),
                          [](const host::Monitor& m) { return m.primary; });
    while (frozenScreens_.size() < std::size_t(monitors.size())) {
        FrozenScreenWindow& added = addFrozenScreen();
        added.park();
        added.winId();
    }
    frozenScreens_.resize(std::max<std::size_t>(1, monitors.size()));
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        frozenScreens_[std::size_t(i)]->coverMonitor(monitors[i], desktop);
    }
}

void Capturer::parkFrozenScreens() {
    for (const auto& frozen : frozenScreens_) {
        frozen->park();
    }
}

FrozenScreenWindow& Capturer::frozenScreen() {
    if (frozenScreens_.empty()) {
        addFrozenScreen();
    }
    return *frozenScreens_.front();
}

void Capturer::prepare() {
    const QRect desktop = platform_.screen().desktopPixels();
    coverDesktop(desktop);
    FrozenScreenWindow& frozen = frozenScreen();
    frozen.park();
    frozen.winId();
    frozen.ensurePolished();
    platform_.screen().prepare(desktop, frozen.frozenImage());
    qCDebug(lcTrace, "start: capture prepared");
}

void Capturer::arm(CaptureKind kind, const QString& delayText) {
    // A whole-screen capture took the frozen image along as its picture: the read gets its
    // memory now, before the delay, as the first capture's does.
    const QRect desktop = platform_.screen().desktopPixels();
    platform_.screen().prepare(desktop, frozenScreen().frozenImage());
    if (kind == CaptureKind::Section) {
        // The section's copy gets its memory now too: the hand-off then copies rows only.
        sectionCopy_.prepare(std::size_t(desktop.width()) * std::size_t(desktop.height()) * 4);
    }
    captureDelayTimer_->setInterval(triggerIntervalMs(delayText));
    qCDebug(lcTrace, "armed: the capture in %d ms", captureDelayTimer_->interval());
    kind_ = kind;
    delayText_ = delayText;
    armed_ = true;
    leftScreen_ = false;
    captureDelayTimer_->start();
    // While the delay runs.
    frozenScreen().prepareShow();
    platform_.clipboard().prepare();
    if (platform_.windowSystem().hiddenWindowsLinger()) {
        leaveScreen();
    }
}

void Capturer::leaveScreen() {
    if (leftScreen_) {
        return;
    }
    leftScreen_ = true;
    otherWindows_.noteShown(&frozenScreen()); // the others are parked, out of sight
    emit leavingScreen();
    QCoreApplication::processEvents();
    // The window manager takes frames away on its own time: the screen is read only once
    // every window of ours is gone from it.
    otherWindows_.clearScreen(platform_.windowSystem());
    qCDebug(lcTrace, "our windows are off the screen");
}

void Capturer::restartDelay() {
    captureDelayTimer_->start();
}

void Capturer::triggerNow() {
    captureDelayTimer_->stop();
    if (heldImage_.isBeingSaved()) {
        // A save is writing the held image and lets events run meanwhile: a capture now would
        // take the image from under it. The capture comes once the save has finished, unless
        // a key has started the delay afresh by then.
        qCDebug(lcTrace, "trigger waits for the save");
        heldImage_.whenNotSaving(this, [this] {
            if (!captureDelayTimer_->isActive()) {
                triggerNow();
            }
        });
        return;
    }
    if (delaySeconds(delayText_) > 0) {
        platform_.beeper().beep();
    }
    if (armed_) {
        qCDebug(lcTrace, "trigger");
        freeze(kind_);
    }
}

void Capturer::freeze(CaptureKind kind) {
    freezeClock_.start();
    // Disarmed before any event runs: a key meanwhile must not start the delay again.
    armed_ = false;
    leaveScreen();
    for (const auto& each : frozenScreens_) {
        each->resetSelection();
    }
    heldBeforeFreeze_ = heldImage_.image(); // shared, not copied
    heldImage_.clear();
    QCoreApplication::processEvents();

    // A screen that reads at once answers within the guarded step; the frozen screen is shown
    // after the step, outside its guard.
    std::optional<QString> atOnce;
    answeredAtOnce_ = &atOnce;
    const bool started = host::guarded("reading the screen", [&] {
        // The layout as it is now: monitors may have come or gone since the last capture.
        const QRect desktop = platform_.screen().desktopPixels();
        for (const host::Monitor& m : platform_.screen().monitors()) {
            qCDebug(lcSkrimo, "monitor %dx%d+%d+%d, ratio %g%s", m.device.width(),
                    m.device.height(), m.device.x(), m.device.y(), m.devicePixelRatio,
                    m.primary ? ", primary" : "");
        }
        coverDesktop(desktop);
        QPoint shift;
        if (platform_.windowSystem().canPlaceWindows()) {
            const QPoint source = freezeSourcePoint(
                mainWindowPlace_.left(), mainWindowPlace_.top(), settings_.twipsPerPixelX,
                settings_.twipsPerPixelY, settings_.calibrationX, settings_.calibrationY);
            // The calibration's difference from the frame it describes shifts the read by as
            // many device pixels; with the defaults it starts at the desktop's own corner.
            shift = mainWindowPlace_.positionPixels() + kSurfaceOrigin + source;
        }
        // Where the compositor places the windows, the main window's place is unknown and the
        // screen's picture is of the desktop itself: calibration does not apply.
        // The whole desktop is frozen in one read, every monitor, whatever its size.
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        platform_.screen().grabThen(desktop.translated(shift), frozenScreen().frozenImage(),
                                    [this, kind, clock, desktop](const QString& failure) {
                                        qCDebug(lcSkrimo, "screen read %dx%d in %.2f ms",
                                                desktop.width(), desktop.height(),
                                                double(clock->nsecsElapsed()) / 1e6);
                                        if (answeredAtOnce_ != nullptr) {
                                            *answeredAtOnce_ = failure;
                                            return;
                                        }
                                        showFrozen(kind, failure);
                                    });
    });
    answeredAtOnce_ = nullptr;
    if (atOnce || !started) {
        showFrozen(kind, atOnce.value_or(QString())); // a step that failed is skipped, as ever
    }
}

void Capturer::showFrozen(CaptureKind kind, const QString& failure) {
    if (!failure.isEmpty()) {
        // Nothing was captured: the picture held before is held again.
        heldImage_.replace(heldBeforeFreeze_);
        heldBeforeFreeze_ = QImage();
        sectionCopy_.release();
        otherWindows_.restore();
        emit failed(failure);
        return;
    }
    qCDebug(lcTrace, "screen read");
    if (kind == CaptureKind::WholeScreen) {
        // The picture goes straight on. A frozen screen shown for the moment of the hand-off
        // would only equal the desktop below it, yet the window system would map, draw and take
        // away a window the size of the desktop before the picture reached the clipboard.
        captureWholeScreen();
        return;
    }
    const QImage& image = frozenScreen().frozenImage();
    for (const auto& frozen : frozenScreens_) {
        if (frozen.get() != &frozenScreen()) {
            frozen->showImage(image); // shared, not copied
        }
        frozen->showFrozen();
    }
    qCDebug(lcTrace, "frozen screen shown");
    qCDebug(lcSkrimo, "frozen screen up %.2f ms after the trigger",
            double(freezeClock_.nsecsElapsed()) / 1e6);
}

void Capturer::captureWholeScreen() {
    // The desktop exactly, from its corner, at its full size. Each step of the hand-off is
    // guarded on its own: the capture ends whatever became of one of them.
    handOff(frozenScreen().frozenImage().rect());
    host::releaseInBackground(heldBeforeFreeze_);
    parkFrozenScreens();
    otherWindows_.restore();
    emit captured();
}

void Capturer::takeSelection(const QRect& area) {
    qCDebug(lcTrace, "selection released");
    auto* released = qobject_cast<FrozenScreenWindow*>(sender());
    FrozenScreenWindow& frozen = released != nullptr ? *released : frozenScreen();
    // The picture comes from the frozen image, not from the screen: the outline goes with the
    // frozen screen, or with the selection where the hand-off fails.
    if (!handOff(area)) {
        platform_.beeper().beep();
        frozen.dropSelection();
        return;
    }
    host::releaseInBackground(heldBeforeFreeze_);
    sectionCopy_.release(); // left over where the section was the whole desktop
    parkFrozenScreens();
    otherWindows_.restore();
    qCDebug(lcTrace, "frozen screen parked");
    emit captured();
}

void Capturer::cancel() {
    // Nothing was captured: the picture held before is held again.
    heldImage_.replace(heldBeforeFreeze_);
    heldBeforeFreeze_ = QImage();
    // Idle, the program holds no memory for a capture to come.
    sectionCopy_.release();
    parkFrozenScreens();
    otherWindows_.restore();
    emit cancelled();
}

bool Capturer::handOff(const QRect& area) {
    host::Clipboard& clipboard = platform_.clipboard();
    bool complete = host::guarded("clearing the clipboard", [&] { clipboard.clear(); });
    const QImage stagingImage = copyArea(frozenScreen().frozenImage(), area, sectionCopy_);
    qCDebug(lcTrace, "area copied");
    complete &= host::guarded("putting the picture on the clipboard",
                              [&] { clipboard.setImage(stagingImage); });
    qCDebug(lcTrace, "clipboard set");
    complete &= host::guarded("pasting the clipboard into the held image",
                              [&] { heldImage_.paste(clipboard.image()); });
    qCDebug(lcTrace, "held image pasted");
    return complete;
}

} // namespace capture
