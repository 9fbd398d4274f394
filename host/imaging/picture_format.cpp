/*
 * Decides a picture's format either from its path's extension, when a file is to be written, or
 * from its first bytes, when one is read. An unknown extension throws here, whereas unknown bytes
 * give an empty result that readPicture() turns into its own error. Neither way opens a file.
 */
#include "host/imaging/picture_format.h"

#include "host/runtime/error.h"

#include <QFileInfo>

#include <array>

namespace host {

PictureFormat formatFromExtension(const QString& path) {
    struct Known {
        const char* extension;
        PictureFormat format;
    };
    static constexpr std::array<Known, 9> known{{{"bmp", PictureFormat::Bmp},
                                                 {"gif", PictureFormat::Gif},
                                                 {"jpg", PictureFormat::Jpg},
                                                 {"jpeg", PictureFormat::Jpg},
                                                 {"tif", PictureFormat::Tif},
                                                 {"tiff", PictureFormat::Tif},
                                                 {"pcx", PictureFormat::Pcx},
                                                 {"dcx", PictureFormat::Dcx},
                                                 {"png", PictureFormat::Png}}};
    // Only what follows the last dot counts: "shot.v2.PNG" gives "PNG", which matches "png". A
    // name without a dot gives an empty string, which matches no entry and so reaches the throw.
    const QString extension = QFileInfo(path).suffix();
    for (const Known& k : known) {
        if (extension.compare(QLatin1StringView(k.extension), Qt::CaseInsensitive) == 0) {
            return k.format;
        }
    }
    throw Error(kErrorUnsupportedFormat,
                QStringLiteral("Unsupported file format \"%1\"")
                    .arg(extension.isEmpty() ? QStringLiteral("(no extension)")
                                             : QStringLiteral(".") + extension));
}

std::optional<PictureFormat> formatFromSignature(QByteArrayView head) {
    const auto startsWith = [&](QByteArrayView magic) {
        return head.startsWith(magic);
    };
    if (startsWith("BM")) {
        return PictureFormat::Bmp;
    }
    if (startsWith("GIF87a") || startsWith("GIF89a")) {
        return PictureFormat::Gif;
    }
    if (startsWith("\xFF\xD8\xFF")) {
        return PictureFormat::Jpg;
    }
    if (startsWith("\x89PNG\r\n\x1A\n")) {
        return PictureFormat::Png;
    }
    // The length is given because a view made from a bare literal ends at its first zero byte:
    // "MM" alone would then pass as TIFF.
    if (startsWith(QByteArrayView("II*\0", 4)) || startsWith(QByteArrayView("MM\0*", 4))) {
        return PictureFormat::Tif;
    }
    if (startsWith("\xB1\x68\xDE\x3A")) { // 987654321, little-endian
        return PictureFormat::Dcx;
    }
    // The weakest test, two single bytes, so it comes last and also asks for 128 bytes, just as
    // many as readPicture() hands over.
    if (head.size() >= 128 && head[0] == '\x0A' && head[2] == '\x01') {
        return PictureFormat::Pcx;
    }
    return std::nullopt;
}

} // namespace host
