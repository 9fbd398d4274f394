#include "host/cups/cups_probe.h"

#include "host/cups/cups_library.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace host {

namespace {

// Asks the scheduler for its default printer on a connection of our own, whose reads give up
// after the bound. Any answer counts, an error status too.
bool askScheduler(const CupsLibrary& cups, std::chrono::milliseconds bound) {
    int cancel = 0;
    http_t* http =
        cups.httpConnect2(cups.server(), cups.ippPort(), nullptr, AF_UNSPEC, cups.encryption(), 1,
                          static_cast<int>(bound.count()), &cancel);
    if (http == nullptr) {
        return false;
    }
    cups.httpSetTimeout(
        http, std::chrono::duration<double>(bound).count(), [](http_t*, void*) { return 0; },
        nullptr);
    ipp_t* response = cups.doRequest(http, cups.ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    const bool answered = response != nullptr || cups.lastError() < IPP_STATUS_ERROR_INTERNAL;
    cups.ippDelete(response);
    cups.httpClose(http);
    return answered;
}

} // namespace

bool schedulerAnswers(std::chrono::milliseconds bound) {
    const CupsLibrary& cups = cupsLibrary(); // loaded here, not on the thread
    // Shared with the thread, which may outlive this call when CUPS ignores its own bound.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    QThread* thread =
        QThread::create([&cups, answered, bound] { *answered = askScheduler(cups, bound); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(bound + std::chrono::milliseconds(500), &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return *answered;
}

} // namespace host
