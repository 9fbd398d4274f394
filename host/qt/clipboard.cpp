#include "host/qt/qt_services.h"

#include "host/imaging/codecs.h"
#include "host/runtime/error.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMimeData>

namespace host {

namespace {

// The picture on the clipboard. Another program that asks for it as PNG gets it from our own
// encoder, several times quicker than Qt's writer, encoded only then and once: a picture that
// no one pastes costs nothing, and one pasted again costs no second encoding.
class PictureMimeData : public QMimeData {
public:
    explicit PictureMimeData(const QImage& image) { setImageData(image); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (mimeType == QLatin1String("image/png")) {
            if (png_.isEmpty()) {
                try {
                    png_ = pngBytes(qvariant_cast<QImage>(imageData()));
                } catch (const Error&) {
                    png_.clear(); // Qt's own writer takes over
                }
            }
            if (!png_.isEmpty()) {
                return png_;
            }
        }
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    mutable QByteArray png_;
};

} // namespace

void QtClipboard::clear() {
    QGuiApplication::clipboard()->clear();
}

void QtClipboard::prepare() {
    // The first program to ask what the clipboard offers would otherwise wait for Qt to load its
    // image plugins: a picture's formats are those its writers write. Once a process is enough.
    static const bool listed = !QImageWriter::supportedMimeTypes().isEmpty();
    (void)listed;
}

void QtClipboard::setImage(const QImage& image) {
    QGuiApplication::clipboard()->setMimeData(new PictureMimeData(image));
}

QImage QtClipboard::image() const {
    return QGuiApplication::clipboard()->image();
}

} // namespace host
