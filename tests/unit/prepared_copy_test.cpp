#include "host/imaging/prepared_copy.h"

#include <QColorSpace>
#include <QPainter>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstddef>
#include <optional>

namespace {

// A picture whose every pixel differs from its neighbours', with the description a copy takes
// along.
QImage desktopPicture(QSize size, QImage::Format format) {
    QImage picture(size, format);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            picture.setPixel(x, y, qRgb(x & 0xff, y & 0xff, (x * 7 + y * 13) & 0xff));
        }
    }
    picture.setDevicePixelRatio(2);
    picture.setDotsPerMeterX(5905);
    picture.setDotsPerMeterY(3937);
    picture.setOffset(QPoint(3, 4));
    picture.setColorSpace(QColorSpace::DisplayP3);
    picture.setText(QStringLiteral("Source"), QStringLiteral("desktop"));
    return picture;
}

long minorFaultsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

TEST(PreparedCopy, CopiesAsQImageCopyDoesWhereverTheMemoryComesFrom) {
    const QSize desktop(640, 360);
    const std::size_t desktopBytes = std::size_t(desktop.width()) * desktop.height() * 4;
    const struct {
        const char* name;
        QImage::Format format;
        std::optional<std::size_t> prepared; // bytes readied before the copy
        QRect area;
    } cases[] = {
        {"prepared, near the whole desktop", QImage::Format_RGB32, desktopBytes,
         QRect(2, 2, 633, 353)},
        {"prepared, a small section", QImage::Format_ARGB32_Premultiplied, desktopBytes,
         QRect(101, 57, 33, 17)},
        {"prepared, the whole desktop", QImage::Format_RGB32, desktopBytes,
         QRect(QPoint(0, 0), desktop)},
        {"nothing prepared", QImage::Format_RGB32, std::nullopt, QRect(5, 6, 300, 200)},
        {"prepared too little", QImage::Format_RGB32, 4096, QRect(5, 6, 300, 200)},
        {"pixels of 16 bits", QImage::Format_RGB16, desktopBytes, QRect(5, 6, 300, 200)},
    };
    for (const auto& c : cases) {
        QImage source = desktopPicture(desktop, c.format);
        QImage copied;
        {
            host::PreparedCopy memory;
            if (c.prepared) {
                memory.prepare(*c.prepared);
            }
            copied = memory.copy(source, c.area);
        } // the copy keeps its memory without the object that readied it
        const QImage expected = source.copy(c.area);
        source.fill(Qt::black);                       // a copy, not a view of the source
        QThreadPool::globalInstance()->waitForDone(); // the rest of the memory given back
        EXPECT_EQ(copied, expected) << c.name;
        EXPECT_EQ(copied.format(), c.format) << c.name;
        EXPECT_EQ(copied.devicePixelRatio(), 2) << c.name;
        EXPECT_EQ(copied.dotsPerMeterX(), 5905) << c.name;
        EXPECT_EQ(copied.dotsPerMeterY(), 3937) << c.name;
        EXPECT_EQ(copied.offset(), QPoint(3, 4)) << c.name;
        EXPECT_EQ(copied.colorSpace(), QColorSpace(QColorSpace::DisplayP3)) << c.name;
        EXPECT_EQ(copied.text(QStringLiteral("Source")), QStringLiteral("desktop")) << c.name;
        // The copy can be drawn on like any picture.
        QPainter(&copied).fillRect(0, 0, 1, 1, Qt::white);
        EXPECT_EQ(copied.pixel(0, 0), qRgb(255, 255, 255)) << c.name;
    }
}

TEST(PreparedCopy, MemoryReadiedAheadSparesTheCopyItsPageFaults) {
    // A 4K desktop: fresh memory for its copy has thousands of pages still to make.
    const QSize desktop(3840, 2160);
    QImage source(desktop, QImage::Format_RGB32);
    source.fill(Qt::darkCyan);
    const QRect area(2, 2, 3833, 2153);
    const long pages = long(area.width()) * area.height() * 4 / 4096;

    host::PreparedCopy memory;
    memory.prepare(std::size_t(desktop.width()) * desktop.height() * 4);
    QThreadPool::globalInstance()->waitForDone();
    const long beforePrepared = minorFaultsOfThisThread();
    const QImage prepared = memory.copy(source, area);
    const long preparedFaults = minorFaultsOfThisThread() - beforePrepared;

    const long beforeFresh = minorFaultsOfThisThread();
    const QImage fresh = memory.copy(source, area); // nothing readied any more
    const long freshFaults = minorFaultsOfThisThread() - beforeFresh;

    EXPECT_EQ(prepared, fresh);
    if (freshFaults < pages / 2) {
        GTEST_SKIP() << "this kernel gives fresh memory in huge pages: " << freshFaults
                     << " faults for " << pages << " pages either way";
    }
    // Checked memory (a sanitizer's build) meets faults of its own, the same in both.
    EXPECT_GT(freshFaults - preparedFaults, pages / 2)
        << preparedFaults << " faults in readied memory, " << freshFaults << " in fresh, for "
        << pages << " pages";
}

} // namespace
