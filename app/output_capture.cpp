/*
 * Takes one capture without the main window, writes it to a file or to standard output, and ends
 * the program with an exit status. start checks the output path and the screen permission, then
 * arm hands over to the Capturer, whose signals lead to save or fail. Those two end the event
 * loop, with 0 for success and 1 for failure. The picture passes from the Capturer to save through
 * heldImage_.
 */
#include "app/output_capture.h"

#include "app/startup.h"
#include "host/imaging/picture_format.h"
#include "host/runtime/error.h"
#include "host/runtime/log.h"
#include "host/ui/form_geometry.h"
#include "output/save_as_rules.h"
#include "output/save_step.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// The exit status for any failure; the reason goes to standard error as text.
constexpr int kFailed = 1;

// "-": the standard output.
bool isStandardOutput(const QString& output) {
    return output == QLatin1String("-");
}

// The length is passed explicitly because picture data contains zero bytes. The flush pushes out
// what stdio still buffers before the program is told to exit.
void writeToStandardOutput(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

// Members are initialised in the order of their declaration, not of this list: desktop_ must be
// declared before platform_, and platform_ before settings_, which reads the screen through it. A
// file path is made absolute at once, so a later change of directory cannot redirect it; "-" stays
// as it is, or later tests would no longer recognise it.
OutputCapture::OutputCapture(std::unique_ptr<host::Platform> platform, capture::CaptureKind kind,
                             int delaySeconds, const QString& output)
    : desktop_(std::move(platform))
    , platform_(*desktop_)
    , settings_(startup::readSettings(QCoreApplication::applicationFilePath(),
                                      platform_.screen().twipsPerPixelX(),
                                      platform_.screen().twipsPerPixelY()))
    , kind_(kind)
    , delaySeconds_(delaySeconds)
    , output_(isStandardOutput(output) ? output : QFileInfo(output).absoluteFilePath()) {
    panelPlace_ =
        new host::FormGeometry(&panel_, platform_.screen(), host::FormGeometry::Sizing::Fixed);
    capturer_ =
        std::make_unique<capture::Capturer>(settings_.capture, platform_, heldImage_, *panelPlace_);
    connect(capturer_.get(), &capture::Capturer::captured, this, &OutputCapture::save);
    connect(capturer_.get(), &capture::Capturer::cancelled, this,
            [this] { fail(QStringLiteral("the capture was cancelled; nothing was written.")); });
    connect(capturer_.get(), &capture::Capturer::failed, this, [this](const QString& reason) {
        fail(QStringLiteral("the screen could not be read: ") + reason);
    });
}

// Failures and the immediate arm are posted with a zero timer, since QCoreApplication::exit does
// nothing before the event loop runs. This lets start be called ahead of exec.
void OutputCapture::start() {
    if (const QString problem = outputProblem(); !problem.isEmpty()) {
        QTimer::singleShot(0, this, [this, problem] { fail(problem); });
        return;
    }
    host::Screen& screen = platform_.screen();
    switch (screen.permission()) {
    case host::Screen::Permission::Given:
        QTimer::singleShot(0, this, &OutputCapture::arm);
        return;
    case host::Screen::Permission::Refused:
        QTimer::singleShot(
            0, this, [this] { fail(QStringLiteral("the desktop does not allow screenshots.")); });
        return;
    case host::Screen::Permission::Unasked:
        screen.askPermission([this](const QString& failure) {
            if (failure.isEmpty()) {
                arm();
            } else {
                fail(QStringLiteral("the screen could not be read: ") + failure);
            }
        });
        return;
    }
}

// Returns an empty string when nothing stands in the way. It runs before the capture, so a bad
// path is reported without waiting out the delay. An existing ordinary file is not refused here.
QString OutputCapture::outputProblem() const {
    if (isStandardOutput(output_)) {
        return {};
    }
    const QString cannot = QStringLiteral("cannot write %1: ").arg(output_);
    if (output::hasControlCharacters(output_)) {
        return cannot + output::controlCharacterMessage();
    }
    bool knownFormat = output::hasThreeCharacterExtension(output_);
    try {
        // Called only for its exception; the format itself is dropped. Success does not undo a
        // failed extension test above, so both must pass.
        host::formatFromExtension(output_);
    } catch (const host::Error&) {
        knownFormat = false;
    }
    if (!knownFormat) {
        return cannot + QStringLiteral("its extension names no picture format Skrimo writes "
                                       "(bmp, dcx, gif, jpg, pcx, png, tif).");
    }
    const QFileInfo file(output_);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir()) {
        return cannot + QStringLiteral("the folder %1 does not exist.").arg(folder.filePath());
    }
    if (!folder.isWritable()) {
        return cannot + QStringLiteral("the folder %1 is not writable.").arg(folder.filePath());
    }
    if (file.isDir()) {
        return cannot + QStringLiteral("it is a folder.");
    }
    return {};
}

// Preparation comes first, so that its time is not taken from the delay that arm starts.
void OutputCapture::arm() {
    capturer_->prepare();
    capturer_->arm(kind_, startup::delayText(delaySeconds_));
}

void OutputCapture::save() {
    try {
        if (isStandardOutput(output_)) {
            // saveStep writes to a path, so standard output goes through a temporary file that is
            // read back. The folder is declared before the file object and so destroyed after it:
            // the file is closed by the time the folder and its contents are removed.
            const QTemporaryDir folder;
            if (!folder.isValid()) {
                throw host::Error(0,
                                  QStringLiteral("no temporary folder: ") + folder.errorString());
            }
            const QString file = folder.filePath(QStringLiteral("capture.png"));
            output::saveStep(heldImage_, settings_.appFolder, file, false);
            QFile written(file);
            if (!written.open(QIODevice::ReadOnly)) {
                // Thrown rather than reported here, so the handler below words each failure alike
                // and skips the exit with 0.
                throw host::Error(0, written.errorString());
            }
            writeToStandardOutput(written.readAll());
        } else {
            // The Save As window's own step; its 16-colour choice starts unticked.
            output::saveStep(heldImage_, settings_.appFolder, output_, false);
        }
    } catch (const host::Error& e) {
        fail(QStringLiteral("cannot write %1: %2").arg(output_, e.text()));
        return;
    }
    qCDebug(lcSkrimo, "capture written to %s", qUtf8Printable(output_));
    QCoreApplication::exit(0);
}

// The message goes to standard error, which keeps text out of a picture sent to standard output.
// exit only asks the event loop to end and then returns, so callers must return themselves.
void OutputCapture::fail(const QString& reason) {
    std::fprintf(stderr, "skrimo: %s\n", qPrintable(reason));
    QCoreApplication::exit(kFailed);
}
