/*
 * Chooses which offered picture type to request, decodes the bytes that arrive, and runs a slow
 * read away from the calling thread. A picture that is missing or damaged becomes a null image
 * with a debug line, so callers test for null instead of catching the reader's error.
 */
#include "host/clipboard_picture.h"

#include "host/imaging/picture_files.h"
#include "host/runtime/error.h"
#include "host/runtime/log.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThread>

#include <memory>

namespace host {

namespace {

// Most wanted first; the others as Skrimo's own reader takes them.
const char* const kPictureTypes[] = {"image/png",  "image/bmp", "image/x-bmp", "image/x-MS-bmp",
                                     "image/tiff", "image/gif", "image/jpeg"};

} // namespace

const char* clipboardPictureType(const QList<QByteArray>& offered) {
    // The outer loop runs over our own list, so its order decides, not the owner's: an offer of
    // GIF then BMP gives BMP.
    for (const char* type : kPictureTypes) {
        if (offered.contains(type)) {
            return type;
        }
    }
    return nullptr;
}

QImage clipboardPicture(const std::optional<QByteArray>& sent, const char* type) {
    if (!sent) {
        qCDebug(lcSkrimo, "the clipboard's owner does not send its %s picture", type);
        return {};
    }
    try {
        return readPicture(*sent);
    } catch (const Error& e) {
        qCDebug(lcSkrimo, "the clipboard's %s picture: %s", type, qUtf8Printable(e.text()));
        return {};
    }
}

void readPictureOnThread(QObject* receiver, std::function<QImage()> read,
                         std::function<void(const QImage&)> done) {
    // The watcher goes with the receiver: an answer that comes after it is dropped.
    auto* watcher = new QFutureWatcher<QImage>(receiver);
    // Connected before the future is set, so that a quick answer cannot finish unnoticed.
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, done = std::move(done)] {
                         done(watcher->result());
                         watcher->deleteLater();
                     });
    // Shared, because the thread still needs the promise after this function has returned.
    auto promise = std::make_shared<QPromise<QImage>>();
    watcher->setFuture(promise->future());
    promise->start();
    QThread* thread = QThread::create([promise, read = std::move(read)] {
        promise->addResult(read());
        promise->finish();
    });
    // The thread has no parent and removes itself when done; losing the receiver drops the answer
    // but does not stop the read.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace host
