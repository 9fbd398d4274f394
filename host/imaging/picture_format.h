#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace host {

enum class PictureFormat { Bmp, Gif, Jpg, Tif, Pcx, Dcx, Png };

// Our own error numbers for pictures (errno values stay below 1000).
inline constexpr int kErrorUnsupportedFormat = 30010;
inline constexpr int kErrorCannotReadPicture = 30001;
inline constexpr int kErrorCannotWritePicture = 30011;

// The format that a file name's extension names, compared without case. Any other extension
// throws host::Error "unsupported file format" naming it.
PictureFormat formatFromExtension(const QString& path);

// The format a file's first bytes show, or none.
std::optional<PictureFormat> formatFromSignature(QByteArrayView head);

} // namespace host
