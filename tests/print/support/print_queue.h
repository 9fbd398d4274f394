#pragma once

// The test print queue that tests/print/cups_queue.sh sets up, and its PDFs read back with
// poppler's pdfinfo and pdftoppm.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace print_queue {

// The queue's page: A4, the printable area's corner 18 points from the left and 36 from the
// top of the paper, 504 x 770 points.
constexpr double kMarginLeftPt = 18;
constexpr double kMarginTopPt = 36;
constexpr double kPrintableWidthPt = 504;
constexpr double kPrintableHeightPt = 770;
inline const QString kQueue = QStringLiteral("skrimo-pdf");
// The other queue: US Letter (612 x 792 points), printable to the paper's edges.
inline const QString kLetterQueue = QStringLiteral("skrimo-pdf-letter");

// The scheduler's folder, which ctest names in SKRIMO_TEST_QUEUE_DIR; "" outside ctest.
QString folder();
// The variables that point a CUPS client at the test scheduler and its default queue, and
// nothing else of the machine's or the user's CUPS settings.
QList<QPair<QByteArray, QByteArray>> schedulerEnvironment();
// Sets them in this process (and so for the programs it starts).
void useTestScheduler();

// Runs a command to its end; a failure is a test failure. Its standard output.
QString run(const QString& program, const QStringList& args);

// Every job the queue has taken, finished or not.
int jobsTaken(const QString& queue = kQueue);
// Waits (up to a minute) until no queue has an unfinished job left.
void waitForIdleQueues();
// The PDFs the driver has written for the queue, and removing those of every queue.
QStringList pdfs(const QString& queue = kQueue);
void removePdfs();
// Waits (up to a minute) until the driver has written this many PDFs for the queue.
QStringList waitForPdfs(int count, const QString& queue = kQueue);

struct Page {
    int pages = 0;
    // The bounding box of the pixels that are not (nearly) white on the first page rendered at
    // 72 dots per inch: points from the paper's corner.
    QRect marked;
};
Page render(const QString& pdfName, const QString& queue = kQueue);

// A box in points on paper from a rectangle in twips of the printable area.
QRectF onPaper(double leftTwips, double topTwips, double widthTwips, double heightTwips);

// The marked box lies within one pixel of the rendering of the expected one: the edges of a
// partly covered pixel may go either way.
void expectNear(const QRect& marked, const QRectF& expected);

} // namespace print_queue
