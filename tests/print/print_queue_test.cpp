// The Print window with the real printer service against a real CUPS queue whose driver writes
// each job as a PDF (tests/print/cups_queue.sh). The pages are read back by rendering them
// with pdftoppm at 72 dots per inch, one pixel to the point.
#include "host/cups/cups_printer.h"
#include "host/imaging/held_image.h"
#include "output/print_dialog.h"
#include "tests/print/support/print_queue.h"
#include "tests/support/find_control.h"
#include "tests/support/null_platform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace print_queue;
using testing_support::control;

// A 80 x 40 pixel picture: at 15 screen twips per pixel, 1200 x 600 twips at 100 %.
constexpr int kImageWidth = 80;
constexpr int kImageHeight = 40;

// The image's expected box on paper from its print rectangle's corner, in twips.
QRectF expectedBox(double leftTwips, double topTwips, double scalePercent) {
    // At 100 % the picture is 1200 x 600 twips, so 60 x 30 points on paper; at 500 % it is 300 x
    // 150 points. Only the size scales, the corner stays where it is given.
    return onPaper(leftTwips, topTwips, kImageWidth * 15.0 * scalePercent / 100,
                   kImageHeight * 15.0 * scalePercent / 100);
}

// Cases go by their names, in test names and in messages.
template <typename Case> std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}
// GoogleTest finds this overload by argument-dependent lookup, because the case structs live in
// the same namespace. The constraint drops it for types without a name member, which keep
// GoogleTest's own printing.
template <typename Case>
requires requires(Case c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Answers the printer dialog once it is up: chooses the queue and accepts, or cancels when the
// queue is "".
// What the printer dialog showed: its title and the captions of its visible buttons.
struct PrinterDialogSeen {
    QString title;
    QStringList buttons;
};

// Call this before the press that opens the dialog: a modal dialog runs its own event loop, and
// the timer answers from inside it. What seen points to must live until then, as the timer writes
// through it.
void answerPrinterDialog(const QString& queue, PrinterDialogSeen* seen = nullptr) {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, queue, seen] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        // No modal window yet, or one of another kind: leave the timer running and look again at
        // the next tick.
        if (dialog == nullptr) {
            return;
        }
        // Stopped first so that no later tick answers a second time. The timer is deleted later,
        // not here, because this code runs from its own signal.
        poll->stop();
        poll->deleteLater();
        if (seen != nullptr) {
            seen->title = dialog->windowTitle();
            for (const QPushButton* b : dialog->findChildren<QPushButton*>()) {
                // The mnemonic marker is taken out so that a caption such as "&Print" compares
                // equal to "Print".
                if (b->isVisibleTo(dialog)) {
                    seen->buttons.append(b->text().remove(QLatin1Char('&')));
                }
            }
        }
        if (queue.isEmpty()) {
            dialog->reject();
            return;
        }
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        // A missing list and a missing queue name both end as -1. The dialog is then rejected, so
        // the modal loop ends and the test fails instead of hanging.
        const int index = printers == nullptr ? -1 : printers->findText(queue);
        if (index < 0) {
            ADD_FAILURE() << "the printer dialog does not offer " << queue.toStdString();
            dialog->reject();
            return;
        }
        printers->setCurrentIndex(index);
        dialog->accept();
    });
    poll->start();
}

// Replaces only the printer of the null platform; the messages the tests read back still come from
// the base class's record.
class QueuePlatform : public testing_support::NullPlatform {
public:
    host::Printer& printer() override { return cupsPrinter; }
    host::CupsPrinter cupsPrinter;
};

class PrintQueueTest : public testing::Test {
protected:
    // A fatal failure in here keeps the test body from running. The order matters: the environment
    // is set before the first CUPS command, and the picture is loaded before the window opens on
    // it.
    void SetUp() override {
        ASSERT_FALSE(folder().isEmpty()) << "run through ctest: the queue is its fixture";
        // The printer service and the CUPS commands talk to the test scheduler only.
        useTestScheduler();
        // Waiting comes before removing, or a job still in progress could write its PDF after the
        // clean-up and be counted for this test.
        waitForIdleQueues(); // what an earlier test printed has reached its file
        removePdfs();
        QImage picture(kImageWidth, kImageHeight, QImage::Format_RGB32);
        picture.fill(QColor(0, 0, 128));
        ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("picture.png"))));
        heldImage.load(dir.filePath(QStringLiteral("picture.png")));
        openDialog();
        // The queue's count includes finished jobs of earlier tests, so the tests compare against
        // this starting value rather than against zero.
        jobsBefore = jobsTaken();
    }

    void openDialog() {
        dialog = new output::PrintDialog(platform, heldImage, nullptr);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
    }

    // The pointer becomes null if the window has already deleted itself, and deleting null does
    // nothing. Deleting here also ends the window before the platform and image it was given are
    // destroyed with the fixture.
    void TearDown() override { delete dialog.data(); }

    // The window's controls, by their object names.
    QLineEdit* leftOffsetBox() const { return control<QLineEdit>(dialog, "leftOffsetBox"); }
    QLineEdit* topOffsetBox() const { return control<QLineEdit>(dialog, "topOffsetBox"); }
    QComboBox* scalingList() const { return control<QComboBox>(dialog, "scalingList"); }
    QComboBox* copiesList() const { return control<QComboBox>(dialog, "copiesList"); }

    void untickCentered() { control<QCheckBox>(dialog, "centredCheckBox")->setChecked(false); }

    void pressOK() { QTest::mouseClick(control<QPushButton>(dialog, "okButton"), Qt::LeftButton); }
    void pressPrinterSetup() {
        QTest::mouseClick(control<QPushButton>(dialog, "printerSetupButton"), Qt::LeftButton);
    }

    // Copies the texts in the order they were recorded. Tests compare the whole list, so an extra
    // message fails them as much as a missing one.
    QStringList messages() const {
        QStringList texts;
        for (const auto& m : platform.recordedMessages.shown) {
            texts.append(m.text);
        }
        return texts;
    }

    // One PDF of one page with the image in the box.
    void expectOnePageWithImageAt(const QRectF& box) {
        // Counts the jobs first, then waits for the file, since the driver writes it after the job
        // is taken. The size assertion below guards the access to the first file.
        EXPECT_EQ(jobsTaken() - jobsBefore, 1);
        const QStringList files = waitForPdfs(1);
        ASSERT_EQ(files.size(), 1);
        const Page page = render(files.first());
        EXPECT_EQ(page.pages, 1);
        expectNear(page.marked, box);
    }

    // Needs no waiting: with no new job there is no file still to come, and the folder was emptied
    // in the set-up.
    void expectNothingPrinted() {
        EXPECT_EQ(jobsTaken(), jobsBefore);
        EXPECT_TRUE(pdfs().isEmpty());
    }

    QTemporaryDir dir;
    QueuePlatform platform;
    host::HeldImage heldImage;
    QPointer<output::PrintDialog> dialog;
    int jobsBefore = 0;
};

// 504 x 770 points are 10080 x 15400 twips; the tolerance of 1 twip is a twentieth of a point.
TEST_F(PrintQueueTest, ThePrinterReportsItsPrintableAreaInTwips) {
    const QSizeF printable = platform.cupsPrinter.printableSize();
    EXPECT_NEAR(printable.width(), kPrintableWidthPt * 20, 1);
    EXPECT_NEAR(printable.height(), kPrintableHeightPt * 20, 1);
}

TEST_F(PrintQueueTest, OKAtOncePrintsOneCopyCentredAtFullSize) {
    pressOK();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    // Either outcome counts as closed: the window may be gone or just hidden.
    EXPECT_TRUE(dialog.isNull() || dialog->isHidden()); // closed after the print
    const double w = kImageWidth * 15.0;
    const double h = kImageHeight * 15.0;
    // The centre is at 5040, 7700 twips, so the image's corner is at 4440, 7400. With the margins
    // added that is 240, 406 points on paper.
    const double cx = kPrintableWidthPt * 20 / 2;
    const double cy = kPrintableHeightPt * 20 / 2;
    expectOnePageWithImageAt(expectedBox(cx - w / 2, cy - h / 2, 100));
}

// The offsets are text as typed, in inches; the expected corner is in twips of the printable area,
// 1440 to the inch.
struct OffsetCase {
    const char* name;
    const char* x;
    const char* y;
    const char* scale;
    double leftTwips;
    double topTwips;
};

class PrintQueueOffsets : public PrintQueueTest, public testing::WithParamInterface<OffsetCase> {};

TEST_P(PrintQueueOffsets, PlacesTheImageFromThePrintableAreasCorner) {
    const OffsetCase& c = GetParam();
    untickCentered();
    leftOffsetBox()->setText(QString::fromLatin1(c.x));
    topOffsetBox()->setText(QString::fromLatin1(c.y));
    scalingList()->setEditText(QString::fromLatin1(c.scale));
    pressOK();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    expectOnePageWithImageAt(
        expectedBox(c.leftTwips, c.topTwips, QString::fromLatin1(c.scale).toDouble()));
}

// Empty offsets are expected to give half an inch, 720 twips, on both sides. "HalfSize" keeps the
// corner of "OneAndTwo", which shows that scaling does not move it. "FiveTimes" puts a 300 x 150
// point image at 54, 108 points on paper.
INSTANTIATE_TEST_SUITE_P(Cases, PrintQueueOffsets,
                         testing::Values(OffsetCase{"None", "", "", "100", 720, 720},
                                         OffsetCase{"OneAndTwo", "1", "2", "100", 1440, 2880},
                                         OffsetCase{"HalfSize", "1", "2", "50", 1440, 2880},
                                         OffsetCase{"FiveTimes", "0.5", "1", "500", 720, 1440}),
                         caseName<OffsetCase>);

// Three copies must arrive as three jobs with a one-page PDF each, not as one job of three pages.
// Here the image only has to be present; its position is checked by other tests.
TEST_F(PrintQueueTest, EachCopyIsItsOwnJob) {
    copiesList()->setEditText(QStringLiteral("3"));
    pressOK();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_EQ(jobsTaken() - jobsBefore, 3);
    const QStringList files = waitForPdfs(3);
    ASSERT_EQ(files.size(), 3);
    for (const QString& f : files) {
        const Page page = render(f);
        EXPECT_EQ(page.pages, 1) << f.toStdString();
        EXPECT_FALSE(page.marked.isEmpty()) << f.toStdString();
    }
}

TEST_F(PrintQueueTest, NoCopiesPrintsNothingAndCloses) {
    copiesList()->setEditText(QStringLiteral("0"));
    pressOK();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(dialog.isNull() || dialog->isHidden());
    expectNothingPrinted();
}

struct RefusalCase {
    const char* name;
    const char* offsetX;
    const char* scale;
    const char* message;
};

class PrintQueueRefusals : public PrintQueueTest,
                           public testing::WithParamInterface<RefusalCase> {};

TEST_P(PrintQueueRefusals, ReportAndStayOpenWithNothingPrinted) {
    const RefusalCase& c = GetParam();
    leftOffsetBox()->setText(QString::fromLatin1(c.offsetX));
    scalingList()->setEditText(QString::fromLatin1(c.scale));
    pressOK();
    EXPECT_EQ(messages(), QStringList{QString::fromLatin1(c.message)});
    // Fatal, because the lines after it use the window.
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(leftOffsetBox()->text(), QString::fromLatin1(c.offsetX));
    expectNothingPrinted();
}

// 7 inches are 10080 twips, exactly the printable width, so the limit itself is already refused.
// The scaling case leaves the offset empty, so only the scale can be at fault.
INSTANTIATE_TEST_SUITE_P(Cases, PrintQueueRefusals,
                         testing::Values(RefusalCase{"OffsetAtThePrintableWidth", "7", "100",
                                                     "Offset parameters are incompatible"},
                                         RefusalCase{"ScalingNotANumber", "", "abc",
                                                     "Cannot print  13."}),
                         caseName<RefusalCase>);

TEST_F(PrintQueueTest, AnOffsetJustInsideThePrintableWidthPrints) {
    untickCentered();
    // One twip inside the limit: 10079 / 1440 is 6.999306 to six decimals, which still stays below
    // 7. So little of the image is left on the page that only the job is counted.
    leftOffsetBox()->setText(QString::number((kPrintableWidthPt * 20 - 1) / 1440, 'f', 6));
    pressOK();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_EQ(jobsTaken() - jobsBefore, 1);
}

// A queue put out of service, back in service however the test ends.
struct QueueOutOfService {
    const char* name;
    const char* stop;
    const char* restart;
    const char* message;
};

class PrintQueueOutOfService : public PrintQueueTest,
                               public testing::WithParamInterface<QueueOutOfService> {};

TEST_P(PrintQueueOutOfService, CannotPrint) {
    // The destructor puts the queue back even when an assertion leaves the test early. Otherwise
    // the later tests on this queue would fail too.
    struct Restart {
        const char* command;
        ~Restart() { run(QString::fromLatin1(command), {kQueue}); }
    } restart{GetParam().restart};
    // Runs after the guard exists, so there is no moment at which the queue is stopped without a
    // way back.
    run(QString::fromLatin1(GetParam().stop), {kQueue});
    pressOK();
    EXPECT_EQ(messages(), QStringList{QString::fromLatin1(GetParam().message)})
        << messages().join('|').toStdString();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    expectNothingPrinted();
}

// The second message shows the status in decimal: 0x0506 is 5 x 256 + 6 = 1286.
INSTANTIATE_TEST_SUITE_P(Cases, PrintQueueOutOfService,
                         // Our own number for a stopped queue; the IPP status
                         // "not accepting jobs" (0x0506) for a queue that refuses them.
                         testing::Values(QueueOutOfService{"Stopped", "cupsdisable", "cupsenable",
                                                           "Cannot print  30302."},
                                         QueueOutOfService{"RefusingJobs", "cupsreject",
                                                           "cupsaccept", "Cannot print  1286."}),
                         caseName<QueueOutOfService>);

TEST_F(PrintQueueTest, NoImageCannotPrint) {
    // Cleared after the window has opened on a loaded picture, so the refusal has to come from the
    // state at the time of printing.
    heldImage.clear();
    pressOK();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Cannot print  30311.")});
    expectNothingPrinted();
}

TEST_F(PrintQueueTest, ThePrinterChosenInPrinterSetupPrintsLaterCopies) {
    const int letterJobsBefore = jobsTaken(kLetterQueue);
    PrinterDialogSeen seen;
    // Armed before the press, since the dialog is answered while the press is still being handled;
    // seen is filled by the time it returns.
    answerPrinterDialog(kLetterQueue, &seen);
    pressPrinterSetup();
    EXPECT_TRUE(dialog->isVisible());
    // A setup dialog: it chooses the printer and offers nothing that prints.
    EXPECT_EQ(seen.title, "Printer Setup");
    EXPECT_TRUE(seen.buttons.contains("Use Printer")) << seen.buttons.join(',').toStdString();
    EXPECT_FALSE(seen.buttons.contains("Print")) << seen.buttons.join(',').toStdString();
    pressOK();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_EQ(jobsTaken(kLetterQueue) - letterJobsBefore, 1);
    // The default queue must stay untouched, which shows that the job moved to the chosen printer
    // and was not sent to both.
    EXPECT_EQ(jobsTaken(), jobsBefore);
    const QStringList files = waitForPdfs(1, kLetterQueue);
    ASSERT_EQ(files.size(), 1);
    // The queue is named again because each queue has a PDF folder of its own.
    const Page page = render(files.first(), kLetterQueue);
    // Centred on a Letter page without margins: 612 x 792 points; the image 60 x 30.
    expectNear(page.marked, QRectF(306 - 30, 396 - 15, 60, 30));
}

TEST_F(PrintQueueTest, CancellingPrinterSetupKeepsThePrinter) {
    const int letterJobsBefore = jobsTaken(kLetterQueue);
    // An empty queue name makes the helper cancel the dialog. The print that follows must still go
    // to the default queue and leave the Letter queue's count alone.
    answerPrinterDialog(QString());
    pressPrinterSetup();
    EXPECT_TRUE(dialog->isVisible());
    pressOK();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_EQ(jobsTaken() - jobsBefore, 1);
    EXPECT_EQ(jobsTaken(kLetterQueue), letterJobsBefore);
}

} // namespace
