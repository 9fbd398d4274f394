#pragma once

#include <QtGlobal>

namespace host {

// The largest picture that the readers accept: 16384 pixels a side and 64 megapixels in all
// (256 MB at four bytes a pixel). Screens up to 8K fit with room; a header that claims more is
// refused before anything is allocated for it.
inline constexpr qint64 kMaxPictureSide = 16384;
inline constexpr qint64 kMaxPicturePixels = 64 * 1024 * 1024;
// A picture file larger than the largest picture unpacked, with room for headers, is no file
// the readers can take.
inline constexpr qint64 kMaxPictureFileBytes = kMaxPicturePixels * 4 + 1024 * 1024;

// Throws host::Error (kErrorCannotReadPicture, naming the format) for a size of zero or one
// beyond the limits above.
void checkPictureSize(qint64 width, qint64 height, const char* format);

// Throws the same error when the data at hand (bytes) cannot hold a picture that needs
// `needed` bytes unpacked, given the format's best packing ratio (unpacked bytes per byte).
void checkPictureData(qint64 bytes, qint64 needed, qint64 bestRatio, const char* format);

} // namespace host
