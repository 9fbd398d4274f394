#include "host/cups/cups_probe.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <cups/cups.h>

#include <atomic>
#include <memory>

namespace host {

namespace {

// Asks the scheduler for its default printer on a connection of our own, whose reads give up
// after the bound. Any answer counts, an error status too.
bool askScheduler(std::chrono::milliseconds bound) {
    int cancel = 0;
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                static_cast<int>(bound.count()), &cancel);
    if (http == nullptr) {
        return false;
    }
    httpSetTimeout(
        http, std::chrono::duration<double>(bound).count(), [](http_t*, void*) { return 0; },
        nullptr);
    ipp_t* response = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    const bool answered = response != nullptr || cupsLastError() < IPP_STATUS_ERROR_INTERNAL;
    ippDelete(response);
    httpClose(http);
    return answered;
}

} // namespace

bool schedulerAnswers(std::chrono::milliseconds bound) {
    // Shared with the thread, which may outlive this call when CUPS ignores its own bound.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    QThread* thread = QThread::create([answered, bound] { *answered = askScheduler(bound); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(bound + std::chrono::milliseconds(500), &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return *answered;
}

} // namespace host
