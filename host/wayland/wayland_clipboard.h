#pragma once

#include "host/qt/qt_services.h"
#include "host/wayland/wayland_selection.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace host {

// The clipboard of a Wayland desktop. The compositor hands the clipboard only to the program
// whose window has the keyboard (GNOME's and KDE's refuse anyone else, and the picture is
// lost): what is put here while no window of ours has it waits, and goes on the clipboard as
// soon as one has. Meanwhile, and whatever the compositor answers, image() is that picture;
// one the compositor refused is offered again the next time a window of ours has the keyboard.
// Another program's picture is read on a device of our own (see WaylandSelection), never through
// Qt, which waits for the owner on the program's own thread a second for each picture type.
class WaylandClipboard : public QObject, public Clipboard {
    Q_OBJECT

public:
    WaylandClipboard();

    void clear() override;
    void prepare() override { qt_.prepare(); }
    void setImage(const QImage& image) override;
    // Another program's picture is awaited here for the answer bound at most. The capture alone
    // asks for this, right after putting its own picture here, which is answered at once.
    QImage image() const override;
    void readImage(QObject* receiver, std::function<void(const QImage&)> done) const override;

private:
    // Offers what waits, when a window of ours has the keyboard, and keeps it waiting unless
    // the compositor took it.
    void claim();
    // Our own picture, when the clipboard is ours or one waits for it.
    std::optional<QImage> ownPicture() const;
    // Asks the clipboard's owner for its picture and returns what waits for it (on any thread
    // and for the answer bound at most); nothing when the clipboard offers no picture.
    std::function<QImage()> askForPicture() const;

    QtClipboard qt_;
    // Made on the program's own thread and used there only.
    std::unique_ptr<WaylandSelection> selection_;
    // What waits for the clipboard: a picture, or a null image for an empty clipboard.
    std::optional<QImage> waiting_;
    // The compositor announced a clipboard to us since the last offer.
    bool announced_ = false;
};

} // namespace host
