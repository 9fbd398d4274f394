#pragma once

#include "app/app_settings.h"
#include "capture/capturer.h"
#include "host/imaging/held_image.h"
#include "host/platform.h"
#include "host/private_clipboard.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

// A run that captures into a file and ends (skrimo --output FILE): no panel, and the desktop's
// clipboard left as it was. The picture is written by the save step of Save As; "-" writes PNG
// to the standard output. The run's exit status says how it went, and a failure is told on
// the standard error.
class OutputCapture : public QObject {
    Q_OBJECT

public:
    OutputCapture(std::unique_ptr<host::Platform> platform, capture::CaptureKind kind,
                  int delaySeconds, const QString& output);

    // Checks the file's name, then arms the capture; the event loop's exit code follows.
    void start();

private:
    // Why the picture cannot go to the file, before anything is captured; empty when it can.
    QString outputProblem() const;
    void arm();
    void save();
    void fail(const QString& reason);

    std::unique_ptr<host::Platform> desktop_;
    host::PrivateClipboardPlatform platform_;
    AppSettings settings_;
    host::HeldImage heldImage_;
    // The capture reads the screen relative to the panel's place: a panel that is never shown
    // stands at the desktop's corner.
    QWidget panel_;
    host::FormGeometry* panelPlace_ = nullptr;
    std::unique_ptr<capture::Capturer> capturer_;
    capture::CaptureKind kind_;
    int delaySeconds_;
    QString output_;
};
