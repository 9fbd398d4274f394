/*
 * Checks on which thread the memory of a released picture is given back, and that memory another
 * picture still uses is kept. The pictures wrap a buffer whose cleanup function records the
 * current thread, and the tests wait for the global thread pool before they read that record.
 */
#include "host/imaging/image_buffer.h"

#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// A picture whose memory records the thread that gives it back.
struct WatchedMemory {
    std::unique_ptr<uchar[]> bytes;
    // Null means that the cleanup function has not run. It is atomic because a pool thread may
    // write it while the test's thread owns the object.
    std::atomic<QThread*> freedOn{nullptr};
};

// The cleanup function only records the thread; bytes still owns the buffer. The WatchedMemory
// must therefore outlive every picture that shares it.
QImage watchedPicture(WatchedMemory& memory, int width, int height) {
    memory.bytes.reset(new uchar[std::size_t(width) * std::size_t(height) * 4]);
    return QImage(
        memory.bytes.get(), width, height, width * 4, QImage::Format_RGB32,
        [](void* info) {
            static_cast<WatchedMemory*>(info)->freedOn.store(QThread::currentThread());
        },
        &memory);
}

TEST(ReleaseInBackground, LargePicturesAreGivenBackOnAnotherThreadSmallOnesAtOnce) {
    const struct {
        const char* name;
        int width;
        int height;
        bool elsewhere;
    } cases[] = {{"8K desktop", 7680, 4320, true}, {"small section", 200, 100, false}};
    for (const auto& c : cases) {
        WatchedMemory memory;
        QImage picture = watchedPicture(memory, c.width, c.height);
        host::releaseInBackground(picture);
        EXPECT_TRUE(picture.isNull()) << c.name;
        // Without this wait the record could still be null, and the loop could destroy memory
        // while a pool thread writes to it.
        QThreadPool::globalInstance()->waitForDone();
        ASSERT_NE(memory.freedOn.load(), nullptr) << c.name;
        EXPECT_EQ(memory.freedOn.load() != QThread::currentThread(), c.elsewhere) << c.name;
    }
}

TEST(ReleaseInBackground, MemoryStillSharedStaysWithTheOtherPicture) {
    WatchedMemory memory;
    QImage picture = watchedPicture(memory, 7680, 4320);
    picture.fill(Qt::red);
    // Copying a QImage shares its pixels, so this second reference must keep the cleanup function
    // from running.
    const QImage stillShown = picture;
    host::releaseInBackground(picture);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(memory.freedOn.load(), nullptr);
    EXPECT_EQ(stillShown.pixel(7679, 4319), qRgb(255, 0, 0));
}

} // namespace
