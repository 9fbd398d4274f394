// A capture, then Print, as the user does it: the real program under its own X server, driven
// with xdotool, printing to the test queue (tests/print/cups_queue.sh); the PDFs that the
// queue's driver writes are rendered with pdftoppm and measured.
#include "tests/e2e/support/captions.h"
#include "tests/e2e/support/x_session.h"
#include "tests/print/support/print_queue.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;
using namespace print_queue;

constexpr double kTwipsPerPixel = 15; // Xvfb's 96 dots per inch

class PrintE2e : public testing::Test {
protected:
    PrintE2e()
        : session({.width = 640, .height = 480}) {}

    void SetUp() override {
        ASSERT_FALSE(folder().isEmpty()) << "run through ctest: the queue is its fixture";
        useTestScheduler();
        waitForIdleQueues();
        removePdfs();

        session.paintPattern();
        EnvChanges environment = extraEnvironment;
        for (const auto& [name, value] : schedulerEnvironment()) {
            environment[name.toStdString()] = value.toStdString();
        }
        app = &session.startSkrimo({.environment = environment});
        ASSERT_TRUE(waitUntil([&] { return session.frame(app->mainWindow()).x == 0; }, 3s));
        session.activate(app->mainWindow());
        session.key("F9");
        std::optional<std::filesystem::path> clip;
        ASSERT_TRUE(waitUntil(
            [&] {
                clip = session.clipboardPng();
                return clip && imageSize(*clip) == session.screenSize();
            },
            5s))
            << "no capture of the whole screen";
        ASSERT_TRUE(app->waitForViewerActive());

        session.activate(app->mainWindow());
        session.key("ctrl+p");
        const std::optional<WindowId> print = session.waitForWindow("Print");
        ASSERT_TRUE(print) << "no Print window";
        printWindow = *print;
        session.activate(printWindow);
        jobsBefore = jobsTaken();
    }

    // The captured screen's size on paper at the given scale, in twips.
    QSizeF imageTwips(double scalePercent) const {
        return {session.screenSize().width * kTwipsPerPixel * scalePercent / 100,
                session.screenSize().height * kTwipsPerPixel * scalePercent / 100};
    }

    // The focus starts on "Centered"; the tab order follows the layout.
    void tabTo(int steps) {
        for (int i = 0; i < steps; ++i) {
            session.key("Tab");
        }
    }
    void replaceText(const std::string& text) {
        session.key("ctrl+a");
        session.type(text);
    }

    void expectPrinted(int copies, const QRectF& box) {
        EXPECT_TRUE(session.waitForNoWindow("Print")) << "the Print window stays open";
        const QStringList files = waitForPdfs(copies);
        EXPECT_EQ(jobsTaken() - jobsBefore, copies);
        ASSERT_EQ(files.size(), copies);
        for (const QString& f : files) {
            const Page page = render(f);
            EXPECT_EQ(page.pages, 1) << f.toStdString();
            expectNear(page.marked, box);
        }
    }

    // One copy at full size in the middle of the printable area.
    void expectPrintedCentred() {
        const QSizeF size = imageTwips(100);
        const double cx = kPrintableWidthPt * 20 / 2;
        const double cy = kPrintableHeightPt * 20 / 2;
        expectPrinted(
            1, onPaper(cx - size.width() / 2, cy - size.height() / 2, size.width(), size.height()));
    }

    // A message box over the Print window, answered; nothing printed, the window still open.
    void expectRefusedWithAMessage() {
        const std::optional<WindowId> box = session.waitForWindow("Skrimo  Win95");
        ASSERT_TRUE(box) << "no message";
        session.activate(*box);
        session.key("Return");
        EXPECT_TRUE(session.waitForNoWindow("Skrimo  Win95"));
        EXPECT_TRUE(session.windows().mapped(printWindow));
        waitForIdleQueues();
        EXPECT_EQ(jobsTaken(), jobsBefore);
        EXPECT_TRUE(pdfs().isEmpty());
    }

    // The window as the screen shows it now.
    Image shot(WindowId window, const std::string& name) {
        const std::optional<Rect> area = session.windows().geometry(window);
        if (!area) {
            throw std::runtime_error(name + ": the window is gone");
        }
        return readImage(session.screenshot(name), area);
    }

    // Further environment for the program, set before SetUp.
    EnvChanges extraEnvironment;
    XSession session;
    SkrimoApp* app = nullptr;
    WindowId printWindow = 0;
    int jobsBefore = 0;
};

TEST_F(PrintE2e, OKAtOncePrintsTheCaptureCentredAtFullSize) {
    session.key("alt+k");
    expectPrintedCentred();
}

TEST_F(PrintE2e, TypedOffsetsAndScaling) {
    tabTo(1); // OffsetX: typing unticks "Centered"
    session.type("1");
    tabTo(1); // OffsetY
    session.type("2");
    tabTo(1); // Scaleval
    replaceText("50");
    session.key("alt+k");
    const QSizeF size = imageTwips(50);
    expectPrinted(1, onPaper(1440, 2880, size.width(), size.height()));
}

// A keyboard user tabs through the offsets without typing: the picture stays centred.
TEST_F(PrintE2e, TabbingThroughTheOffsetsKeepsThePrintCentred) {
    tabTo(3); // OffsetX, OffsetY, Scaleval
    session.key("alt+k");
    expectPrintedCentred();
}

TEST_F(PrintE2e, ThreeCopiesAreThreeJobs) {
    tabTo(1); // OffsetX; empty offsets print half an inch from the corner
    session.type(" ");
    tabTo(3); // OffsetY, Scaleval, Copybox
    replaceText("3");
    session.key("alt+k");
    const QSizeF size = imageTwips(100);
    expectPrinted(3, onPaper(720, 720, size.width(), size.height()));
}

TEST_F(PrintE2e, AnOffsetAtThePrintableWidthIsRefused) {
    tabTo(1);
    session.type("7"); // the printable area is 7 inches wide
    session.key("alt+k");
    expectRefusedWithAMessage();
}

TEST_F(PrintE2e, LeavingOffsetXWithTextThatIsNoNumberBringsTheFocusBack) {
    tabTo(1);
    session.type("abc");
    tabTo(1); // towards OffsetY
    const std::optional<WindowId> box = session.waitForWindow("Skrimo  Win95");
    ASSERT_TRUE(box) << "no \"Invalid number\"";
    session.activate(*box);
    session.key("Return");
    ASSERT_TRUE(session.waitForNoWindow("Skrimo  Win95"));
    // Still in OffsetX: what is typed now is the left offset, not the top one.
    session.key("ctrl+a");
    session.type("1");
    session.key("alt+k");
    const QSizeF size = imageTwips(100);
    expectPrinted(1, onPaper(1440, 720, size.width(), size.height()));
}

// In a German locale, whose decimal separator is the comma, the offsets still take a full
// stop: what the box accepts is where the picture prints.
class GermanPrintE2e : public PrintE2e {
protected:
    GermanPrintE2e() { extraEnvironment["LC_ALL"] = "de_DE.UTF-8"; }
};

TEST_F(GermanPrintE2e, OffsetsWithAFullStopPrintWhereTheySay) {
    tabTo(1); // OffsetX
    session.type("1.5");
    tabTo(1); // OffsetY: leaving OffsetX accepts its number
    session.type("0.75");
    tabTo(1); // Scaleval: half the size, so that the picture ends within the page
    replaceText("50");
    session.key("alt+k");
    const QSizeF size = imageTwips(50);
    expectPrinted(1, onPaper(2160, 1080, size.width(), size.height()));
}

TEST_F(GermanPrintE2e, AnOffsetWithACommaIsRefused) {
    tabTo(1);
    session.type("1,5");
    tabTo(1);
    const std::optional<WindowId> box = session.waitForWindow("Skrimo  Win95");
    ASSERT_TRUE(box) << "\"1,5\" was accepted";
    session.activate(*box);
    session.key("Return");
    ASSERT_TRUE(session.waitForNoWindow("Skrimo  Win95"));
    session.key("ctrl+a"); // back in OffsetX
    session.type("2");
    tabTo(2); // OffsetY, Scaleval
    replaceText("50");
    session.key("alt+k");
    const QSizeF size = imageTwips(50);
    expectPrinted(1, onPaper(2880, 720, size.width(), size.height()));
}

TEST_F(PrintE2e, AStoppedQueueCannotPrint) {
    struct Restart {
        ~Restart() { run(QStringLiteral("cupsenable"), {kQueue}); }
    } restart;
    run(QStringLiteral("cupsdisable"), {kQueue});
    session.key("alt+k");
    expectRefusedWithAMessage();
}

// Xvfb's 96 dots per inch, the window's own bold 8.25-point font: every caption shows whole.
TEST_F(PrintE2e, EveryCaptionShowsWhole) {
    const Image window = shot(printWindow, "print-window.png");
    for (const char* caption : {"Offset Options", "Centered", "Left (inches)", "Top (inches)",
                                "Scaling", "Copies", "O&K", "Printer &Setup", "&Cancel"}) {
        EXPECT_TRUE(findWhole(window, drawCaption(session, caption, {"8.25", true})))
            << caption << " is cut or missing";
    }
}

TEST_F(PrintE2e, PrinterSetupChoosesAPrinterAndOffersNoPrintButton) {
    session.key("alt+s");
    const std::optional<WindowId> setup = session.waitForWindow("Printer Setup");
    ASSERT_TRUE(setup) << "no Printer Setup window";
    std::this_thread::sleep_for(300ms); // its first paint
    const Image window = shot(*setup, "printer-setup.png");
    EXPECT_TRUE(findWhole(window, drawCaption(session, "&Use Printer", {})));
    EXPECT_FALSE(findWhole(window, drawCaption(session, "&Print", {})));
    EXPECT_FALSE(findWhole(window, drawCaption(session, "Print", {})));

    session.activate(*setup);
    session.key("Return"); // Use Printer
    EXPECT_TRUE(session.waitForNoWindow("Printer Setup"));
    EXPECT_TRUE(session.windows().mapped(printWindow)) << "the Print window closed";
    waitForIdleQueues();
    EXPECT_EQ(jobsTaken(), jobsBefore) << "choosing a printer printed";
}

} // namespace
