#pragma once

#include "host/runtime/error_numbers.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace host {

enum class PictureFormat { Bmp, Gif, Jpg, Tif, Pcx, Dcx, Png };

// The format that a file name's extension names, compared without case. Any other extension
// throws host::Error "unsupported file format" naming it.
PictureFormat formatFromExtension(const QString& path);

// The format a file's first bytes show, or none.
std::optional<PictureFormat> formatFromSignature(QByteArrayView head);

} // namespace host
