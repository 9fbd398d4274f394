#pragma once

#include <QString>

namespace host {
class HeldImage;
}

namespace output {

// The format key: the path's last three characters in capitals ("shot.Gif" gives "GIF").
QString formatKey(const QString& savedPath);

// Where a JPG save stages the image: "temp.bmp" in the application folder.
QString scratchPath(const QString& appFolder);
// The same file in the user's cache folder, for when the application folder is not writable.
QString fallbackScratchPath();

// Prepares the held image for the format that the path names (GIF: at most 256 colours; BMP
// with sixteenColors: 16 colours; JPG: a round trip through the scratch BMP, then quality 100),
// and writes it to savedPath; the held image keeps the prepared picture. A failure throws
// host::Error and leaves the held image as it was. The save holds the held image throughout
// (host::HeldImage::SaveHold): a capture that falls due meanwhile waits until it has finished.
void saveStep(host::HeldImage& image, const QString& appFolder, const QString& savedPath,
              bool sixteenColors);

} // namespace output
