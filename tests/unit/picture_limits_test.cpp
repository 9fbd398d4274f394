// Damaged or hostile picture headers: each reader refuses a size beyond its limits, and data
// too short for the size it claims, before it allocates the picture.
#include "host/imaging/picture_files.h"
#include "host/runtime/error_numbers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

// The process's peak virtual size in bytes (VmPeak): an allocation shows here even when its
// pages are never touched.
qint64 peakVirtualBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmPeak:", 0) == 0) {
            return std::stoll(line.substr(7)) * 1024;
        }
    }
    ADD_FAILURE() << "no VmPeak in /proc/self/status";
    return 0;
}

template <typename T> void put(QByteArray& bytes, int at, T value) {
    qToLittleEndian(value, bytes.data() + at);
}

// A run-length PCX header of the given size and planes (8 bits each), then `dataBytes` of
// pixel data.
QByteArray pcx(int width, int height, int planes, int dataBytes) {
    QByteArray bytes(128 + dataBytes, '\0');
    bytes[0] = 0x0A;
    bytes[1] = 5;
    bytes[2] = 1;
    bytes[3] = 8;
    put<std::uint16_t>(bytes, 8, static_cast<std::uint16_t>(width - 1));
    put<std::uint16_t>(bytes, 10, static_cast<std::uint16_t>(height - 1));
    bytes[65] = static_cast<char>(planes);
    put<std::uint16_t>(bytes, 66, static_cast<std::uint16_t>(width));
    return bytes;
}

QByteArray dcx(const QByteArray& page) {
    QByteArray bytes(8, '\0');
    put<std::uint32_t>(bytes, 0, 987654321U);
    put<std::uint32_t>(bytes, 4, 8U);
    return bytes + page;
}

// An uncompressed RGB TIFF in one strip: header, ten directory entries and 4 bytes of data.
QByteArray tiff(std::uint32_t width, std::uint32_t height) {
    const std::uint16_t entries[][2] = {{256, 4}, {257, 4}, {258, 3}, {259, 3}, {262, 3},
                                        {273, 4}, {277, 3}, {278, 4}, {279, 4}, {284, 3}};
    const std::uint32_t values[] = {width, height, 8, 1, 2, 134, 3, height, 4, 1};
    QByteArray bytes(138, '\0');
    bytes[0] = 'I';
    bytes[1] = 'I';
    put<std::uint16_t>(bytes, 2, 42);
    put<std::uint32_t>(bytes, 4, 8);
    put<std::uint16_t>(bytes, 8, 10);
    for (int i = 0; i < 10; ++i) {
        const int at = 10 + 12 * i;
        put<std::uint16_t>(bytes, at, entries[i][0]);
        put<std::uint16_t>(bytes, at + 2, entries[i][1]);
        put<std::uint32_t>(bytes, at + 4, 1);
        if (entries[i][1] == 3) {
            put<std::uint16_t>(bytes, at + 8, static_cast<std::uint16_t>(values[i]));
        } else {
            put<std::uint32_t>(bytes, at + 8, values[i]);
        }
    }
    return bytes;
}

// A 24-bit BMP header (no pixels follow).
QByteArray bmp(std::int32_t width, std::int32_t height) {
    QByteArray bytes(54, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    put<std::uint32_t>(bytes, 2, 54);
    put<std::uint32_t>(bytes, 10, 54);
    put<std::uint32_t>(bytes, 14, 40);
    put<std::int32_t>(bytes, 18, width);
    put<std::int32_t>(bytes, 22, height);
    put<std::uint16_t>(bytes, 26, 1);
    put<std::uint16_t>(bytes, 28, 24);
    return bytes;
}

// A GIF whose screen is `width` x `height` pixels, with one frame of 6 x 5 pixels in its corner.
QByteArray gif(std::uint16_t width, std::uint16_t height) {
    QByteArray bytes("GIF89a");
    bytes.append(4, '\0');
    put<std::uint16_t>(bytes, 6, width);
    put<std::uint16_t>(bytes, 8, height);
    bytes.append("\x80\0\0", 3);                    // a table of two colours follows
    bytes.append("\0\0\0\xFF\xFF\xFF", 6);          // black, white
    bytes.append("\x2C\0\0\0\0\x06\0\x05\0\0", 10); // the frame: at 0, 0, 6 x 5
    bytes.append("\x02\x08\x8C\x81\x16\x08\xCA\x9E\x0E\x2A\0\x3B", 12);
    return bytes;
}

constexpr int kRefused = 0;
constexpr int kNotRefused = 1;
constexpr int kTooMuchMemory = 2;

struct HostileCase {
    const char* name;
    QByteArray bytes;
};

TEST(PictureLimits, HostileHeadersAreRefusedBeforeAllocating) {
    const HostileCase cases[] = {
        // 40000 x 40000 true colour: 6.4 GB claimed by 274 bytes.
        {"pcx-huge", pcx(40000, 40000, 3, 146)},
        // Within the size limits (256 MB unpacked), but 146 bytes cannot hold it.
        {"pcx-short", pcx(16000, 4000, 3, 146)},
        {"dcx-huge", dcx(pcx(40000, 40000, 3, 146))},
        // 30000 x 30000: 3.6 GB claimed by 138 bytes.
        {"tiff-huge", tiff(30000, 30000)},
        {"tiff-short", tiff(8000, 8000)},
        {"bmp-huge", bmp(30000, 30000)},
        // A small frame on a screen of 24582 x 2053 pixels: Qt draws it on a canvas that size.
        {"gif-wide-screen", gif(24582, 2053)},
        // A screen of no height: Qt takes the width alone.
        {"gif-no-height", gif(65280, 0)},
    };
    ASSERT_EQ(cases[0].bytes.size(), 274);
    ASSERT_EQ(cases[3].bytes.size(), 138);
    QTemporaryDir dir;
    for (const HostileCase& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();

        // In a child of its own: the peak only ever grows, so each case needs a fresh one.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const qint64 before = peakVirtualBytes();
            int outcome = kNotRefused;
            try {
                host::readPictureFile(path);
            } catch (const host::Error&) {
                outcome = kRefused;
            }
            if (peakVirtualBytes() - before >= 64 * 1024 * 1024) {
                outcome = kTooMuchMemory;
            }
            ::_exit(outcome);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), kRefused)
            << c.name << (WEXITSTATUS(status) == kNotRefused ? ": read" : ": 64 MB or more");
    }
}

// The same readers still take an honest file at the edge of the data it needs: a one-line
// PCX whose single run byte pair fills the line.
TEST(PictureLimits, ShortestHonestPcxIsRead) {
    QByteArray bytes = pcx(63, 1, 1, 2 + 769);
    bytes[128] = static_cast<char>(0xFF); // a run of 63
    bytes[129] = 7;
    bytes[bytes.size() - 769] = 0x0C;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("line.pcx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const QImage image = host::readPictureFile(path);
    EXPECT_EQ(image.size(), QSize(63, 1));
}

} // namespace
