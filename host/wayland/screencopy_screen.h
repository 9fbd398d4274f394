#pragma once

#include "host/qt/qt_services.h"

#include <QList>
#include <QRect>

#include <memory>

struct wl_display;
struct wl_registry;
struct wl_shm;
struct zwlr_screencopy_manager_v1;
struct zxdg_output_manager_v1;

namespace host {

struct ScreencopyOutput;

// The screen of a wlroots compositor, read with its screencopy protocol: each output's pixels,
// without the pointer, straight into shared memory and from there onto the output's monitor. It
// talks to the compositor on a connection of its own, so that its reads never mix with the
// toolkit's events.
class ScreencopyScreen : public QtScreen {
public:
    // Connects to the compositor of WAYLAND_DISPLAY; offered() tells whether it can read.
    ScreencopyScreen();
    ~ScreencopyScreen() override;
    ScreencopyScreen(const ScreencopyScreen&) = delete;
    ScreencopyScreen& operator=(const ScreencopyScreen&) = delete;

    // Whether the compositor offers screencopy and shared memory.
    bool offered() const;

    // Reads at once: `done` is called before returning.
    void grabThen(const QRect& area, QImage& into, GrabDone done) override;
    void grab(const QRect& area, QImage& into) override;

    // Called from the protocol's listeners.
    void addGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    void removeGlobal(uint32_t name);

private:
    // Reads every output into its buffer; the failure, or an empty text.
    QString readOutputs();
    // Lays the outputs' pictures onto their monitors.
    QString compose(const QRect& area, QImage& into) const;
    // Handles events until `finished` says so, the connection fails or time runs out.
    bool dispatchUntil(const std::function<bool()>& finished, int timeoutMs);
    void watchOutput(ScreencopyOutput& output);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
    zwlr_screencopy_manager_v1* screencopy_ = nullptr;
    zxdg_output_manager_v1* xdgOutputs_ = nullptr;
    std::vector<std::unique_ptr<ScreencopyOutput>> outputs_;
};

} // namespace host
