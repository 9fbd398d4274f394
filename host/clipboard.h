#pragma once

#include <QImage>

namespace host {

// The system clipboard, as far as pictures go.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual void clear() = 0;
    virtual void setImage(const QImage& image) = 0;
    // The clipboard's picture, or a null image when it holds none that can be read.
    virtual QImage image() const = 0;
};

} // namespace host
