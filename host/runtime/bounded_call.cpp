/*
 * Runs the work on a new thread while a local event loop waits for the thread's end or the timer,
 * whichever comes first.
 */
#include "host/runtime/bounded_call.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace host {

bool runWithin(std::chrono::milliseconds bound, std::function<void()> work) {
    // Shared with the thread, which may set it after this call has returned.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    QThread* thread = QThread::create([ended, work = std::move(work)] {
        work();
        ended->store(true, std::memory_order_release);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return ended->load(std::memory_order_acquire);
}

} // namespace host
