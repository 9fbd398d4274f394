// One of two processes that save JPG files through one application folder at once, as two
// instances of the program that share a folder do. Arguments: the application folder (ending
// in "/"), the folder for the pictures, the worker's number (0 or 1) and the number of saves.
// Every save must succeed and leave the worker's own picture held; the first that does not
// ends the worker with status 1 and its reason on stderr.
#include "host/imaging/held_image.h"
#include "host/runtime/error.h"
#include "output/save_step.h"
#include "tests/unit/save_worker_pictures.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5) {
        std::fputs("usage: jpeg_save_worker APP-FOLDER/ PICTURE-FOLDER WORKER SAVES\n", stderr);
        return 2;
    }
    const QString& appFolder = arguments[1];
    const QString& pictureFolder = arguments[2];
    const int worker = arguments[3].toInt();
    const int saves = arguments[4].toInt();
    host::HeldImage image;
    for (int i = 0; i < saves; ++i) {
        const QImage mine = testing_support::workerPicture(worker, i % 2 == 0);
        image.replace(mine);
        const QString target = QStringLiteral("%1/%2-%3.jpg").arg(pictureFolder).arg(worker).arg(i);
        try {
            output::saveStep(image, appFolder, target, false);
        } catch (const host::Error& e) {
            std::fprintf(stderr, "save %d failed: %s\n", i, qPrintable(e.text()));
            return 1;
        }
        if (image.image().convertToFormat(QImage::Format_RGB32) !=
            mine.convertToFormat(QImage::Format_RGB32)) {
            std::fprintf(stderr, "save %d holds another picture\n", i);
            return 1;
        }
    }
    return 0;
}
