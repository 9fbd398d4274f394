/*
 * Drives the test scheduler through the CUPS command line tools and measures the PDFs that come
 * out. The environment has to be set before the first command, as the child processes inherit it.
 * Jobs are counted from lpstat's output, files are awaited by polling the queue's output folder,
 * and a rendered page is reduced to the box around its dark pixels, in points. Problems are
 * recorded as non-fatal test failures, so callers go on with whatever result there is.
 */
#include "tests/print/support/print_queue.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace print_queue {

namespace {
// The limit holds for each command and each polling loop separately, so a call that does several
// of them can take longer.
constexpr int kWaitMs = 60000;

void pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

QString pdfFolder(const QString& queue) {
    return folder() + QStringLiteral("/out/") + queue;
}
} // namespace

QString folder() {
    return qEnvironmentVariable("SKRIMO_TEST_QUEUE_DIR");
}

QList<QPair<QByteArray, QByteArray>> schedulerEnvironment() {
    const QByteArray dir = QFile::encodeName(folder());
    return {
        {"CUPS_SERVER", dir + "/cups.sock"},
        // Folders of their own without settings: neither the user's ~/.cups nor /etc/cups
        // (a default printer in lpoptions, another server in client.conf) reach the tests.
        {"HOME", dir + "/client-home"},
        {"CUPS_SERVERROOT", dir + "/client-etc"},
        // The queue's own default printer, whatever LPDEST or PRINTER the caller had.
        {"LPDEST", QFile::encodeName(kQueue)},
        {"PRINTER", QFile::encodeName(kQueue)},
    };
}

void useTestScheduler() {
    for (const auto& [name, value] : schedulerEnvironment()) {
        qputenv(name.constData(), value);
    }
}

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // The wait also returns false when the program could not be started, so that case is reported
    // here too.
    if (!p.waitForFinished(kWaitMs) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

int jobsTaken(const QString& queue) {
    const QString out = run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"),
                                                       QStringLiteral("-o"), queue});
    // Counts one line per job. Skipping empty parts matters: the final newline would otherwise add
    // one, and empty output would count as a job.
    return static_cast<int>(out.split(u'\n', Qt::SkipEmptyParts).size());
}

void waitForIdleQueues() {
    const QDeadlineTimer deadline(kWaitMs);
    // No queue is named, so an unfinished job on either queue holds this up. When the time runs
    // out it returns without a failure of its own.
    while (!run(QStringLiteral("lpstat"), {QStringLiteral("-o")}).trimmed().isEmpty() &&
           !deadline.hasExpired()) {
        pause();
    }
}

QStringList pdfs(const QString& queue) {
    return QDir(pdfFolder(queue)).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

void removePdfs() {
    for (const QString& queue : {kQueue, kLetterQueue}) {
        for (const QString& f : pdfs(queue)) {
            QFile::remove(QDir(pdfFolder(queue)).filePath(f));
        }
    }
}

QStringList waitForPdfs(int count, const QString& queue) {
    const QDeadlineTimer deadline(kWaitMs);
    while (pdfs(queue).size() < count && !deadline.hasExpired()) {
        pause();
    }
    // A job is done once its file is complete: wait for the queues to be idle.
    waitForIdleQueues();
    // Listed afresh after the wait, so surplus files show up in the result and the caller's exact
    // count catches them.
    return pdfs(queue);
}

Page render(const QString& pdfName, const QString& queue) {
    const QString pdf = QDir(pdfFolder(queue)).filePath(pdfName);
    Page result;
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Pages:"))) {
            result.pages = line.mid(6).trimmed().toInt();
        }
    }
    QTemporaryDir out;
    // With -singlefile the output is named page.ppm, without a page number, which is the name
    // loaded below.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QStringLiteral("1"),
         QStringLiteral("-singlefile"), pdf, out.filePath(QStringLiteral("page"))});
    const QImage page(out.filePath(QStringLiteral("page.ppm")));
    EXPECT_FALSE(page.isNull()) << "pdftoppm gave no page for " << pdf.toStdString();
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            // The picture's navy has no red or green, so an edge pixel blended with white counts
            // once it is covered by more than about 37 %.
            if (qMin(qRed(p), qMin(qGreen(p), qBlue(p))) < 160) {
                // Uniting with a null rectangle gives the other one, so the first dark pixel
                // starts the box; a blank page leaves it empty.
                result.marked |= QRect(x, y, 1, 1);
            }
        }
    }
    return result;
}

// 20 twips make a point, and the margins shift only the corner: 1440, 2880 twips become 90, 180
// points.
QRectF onPaper(double leftTwips, double topTwips, double widthTwips, double heightTwips) {
    return {kMarginLeftPt + leftTwips / 20, kMarginTopPt + topTwips / 20, widthTwips / 20,
            heightTwips / 20};
}

void expectNear(const QRect& marked, const QRectF& expected) {
    EXPECT_NEAR(marked.left(), expected.left(), 1.0);
    EXPECT_NEAR(marked.top(), expected.top(), 1.0);
    // An integer rectangle's right edge is its last pixel: 60 pixels from 240 end at 299, while
    // the expected edge is 300.
    EXPECT_NEAR(marked.right() + 1, expected.right(), 1.0);
    EXPECT_NEAR(marked.bottom() + 1, expected.bottom(), 1.0);
}

} // namespace print_queue
