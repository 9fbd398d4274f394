#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <future>
#include <optional>

namespace host {

// The one running panel of this user and display, reached over the session bus under one
// well-known name: the first run claims the name, later runs hand their requests to it.
class InstanceBus : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.example.skrimo.Panel")

public:
    // What the running panel is asked to do: "show", "section" or "whole-screen", with the
    // delay in seconds (a negative one: the panel's own choice). It answers whether it took
    // the request.
    using Handler = std::function<bool(const QString& what, int delaySeconds)>;

    // The bus's well-known name, the program's id.
    static const QString kName;

    // Hands the request to the panel that holds the name for this display. Nothing when no
    // panel holds it (or there is no session bus), else whether it took the request.
    static std::optional<bool> send(const QString& what, int delaySeconds);
    // The same on a thread of its own, so that the bus's round trips overlap what the caller
    // does meanwhile (building its window, unshown, for one); call once the QCoreApplication
    // exists.
    static std::future<std::optional<bool>> sendMeanwhile(const QString& what, int delaySeconds);

    // Claims the name for this run; requests from later runs reach `handler`. False when
    // there is no session bus or another run holds the name.
    bool claim(Handler handler);

public slots:
    // The bus method: a request from a later run on `display`.
    Q_SCRIPTABLE bool Request(const QString& display, const QString& what, int delaySeconds);

private:
    Handler handler_;
};

} // namespace host
