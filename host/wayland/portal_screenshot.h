#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

namespace host {

// One request to the desktop portal's Screenshot service, without a dialog: the portal writes
// the desktop's picture to a file and answers, through the request's Response signal, with the
// file's URI. Ends with exactly one finished() signal.
class PortalScreenshot : public QObject {
    Q_OBJECT

public:
    explicit PortalScreenshot(QObject* parent = nullptr);

    // Asks for the picture; finished() follows from the event loop.
    void start();

signals:
    // The picture's file, or an empty path and why there is none.
    void finished(const QString& file, const QString& failure);

private slots:
    void onResponse(uint response, const QVariantMap& results);

private:
    // Listens for the Response signal of the request object at `path`.
    bool listenAt(const QString& path);
    void stopListening();
    void finish(const QString& file, const QString& failure);

    QString requestPath_;
    QTimer patience_;
    bool done_ = false;
};

} // namespace host
