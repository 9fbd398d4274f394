#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

class QImage;

namespace host {

// A picture to be written as a baseline JPEG, and how.
struct JpegPicture {
    int width = 0;
    int height = 0;
    int quality = 75; // 1 to 100
    int dotsPerMeterX = 0;
    int dotsPerMeterY = 0;
    // Row y's pixels as QImage::Format_RGB32 holds them. Rows are read on several threads at
    // once.
    std::function<const std::uint8_t*(int y)> row;
};

// The picture of an image in QImage::Format_RGB32, which must outlast it.
JpegPicture jpegPictureOf(const QImage& rgb32, int quality);

// The pixels one MCU covers at the picture's quality: 8x8 with colour at full resolution,
// 16x16 where colour is halved (4:2:0).
int mcuSize(const JpegPicture& picture);

// JPEG bytes as libjpeg made them, in memory.
struct JpegBytes {
    struct Free {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    std::unique_ptr<unsigned char, Free> data;
    std::size_t size = 0;
};

// A complete JPEG of `count` rows of the picture from row `first` on, as if they were the whole
// picture. Runs on the calling thread; libjpeg's failures and the row source's are thrown, as
// host::Error for libjpeg's.
JpegBytes compressRows(const JpegPicture& picture, int first, int count);

// The markers a JPEG of the whole picture starts with, SOI to SOS, with a restart marker due
// every `restartInterval` MCUs.
JpegBytes jpegHeader(const JpegPicture& picture, unsigned restartInterval);

} // namespace host
