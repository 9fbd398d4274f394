#pragma once

#include "host/qt/qt_services.h"

#include <QObject>

#include <optional>

namespace host {

// The clipboard of a Wayland desktop. The compositor hands the clipboard only to the program
// whose window has the keyboard (GNOME's and KDE's refuse anyone else, and the picture is
// lost): what is put here while no window of ours has it waits, and goes on the clipboard as
// soon as one has. Meanwhile, and whatever the compositor answers, image() is that picture;
// one the compositor refused is offered again the next time a window of ours has the keyboard.
class WaylandClipboard : public QObject, public Clipboard {
    Q_OBJECT

public:
    WaylandClipboard();

    void clear() override;
    void setImage(const QImage& image) override;
    QImage image() const override;

private:
    // Offers what waits, when a window of ours has the keyboard, and keeps it waiting unless
    // the compositor took it.
    void claim();

    QtClipboard qt_;
    // What waits for the clipboard: a picture, or a null image for an empty clipboard.
    std::optional<QImage> waiting_;
    // The compositor announced a clipboard to us since the last offer.
    bool announced_ = false;
};

} // namespace host
