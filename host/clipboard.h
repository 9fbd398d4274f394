#pragma once

#include <QImage>

#include <functional>

class QObject;

namespace host {

// The system clipboard, as far as pictures go.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual void clear() = 0;
    // Readies what offering a picture takes, while a capture's delay runs; nothing where it
    // takes nothing.
    virtual void prepare() {}
    virtual void setImage(const QImage& image) = 0;
    // The clipboard's picture, or a null image when it holds none that can be read.
    virtual QImage image() const = 0;
    // The same without holding up the calling thread while another program sends its picture:
    // `done` gets it on the receiver's thread, at once where the picture is at hand, else once
    // the owner has sent it or has let an answer wait too long (a null image then); never once
    // the receiver is gone.
    virtual void readImage(QObject* receiver, std::function<void(const QImage&)> done) const {
        (void)receiver;
        done(image());
    }
};

} // namespace host
