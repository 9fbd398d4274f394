#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace host {
class ImageMan;
}

namespace output {

// Where the save step works: the imaging control that holds the image, and the main window
// whose caption and status text report a successful save.
struct SaveTargets {
    host::ImageMan& image;
    QWidget& mainWindow;
    QLabel& statusbox;
};

// The format key: the path's last three characters in capitals ("shot.Gif" gives "GIF").
QString formatKey(const QString& savedPath);

// Where a JPG save stages the image: "temp.bmp" in the application folder.
QString scratchPath(const QString& appFolder);
// The same file in the user's cache folder, for when the application folder is not writable.
QString fallbackScratchPath();

// Prepares the held image for the format that the path names (GIF: at most 256 colours; BMP
// with sixteenColors: 16 colours; JPG: a round trip through the scratch BMP, then quality 100),
// writes it to savedPath, and reports "Saved to " and the path in the main window's caption.
// A failure throws host::Error and leaves caption and status text as they were; preparation
// already done stays done.
void saveStep(const SaveTargets& targets, const QString& appFolder, const QString& savedPath,
              bool sixteenColors);

} // namespace output
