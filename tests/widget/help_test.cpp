/*
 * Exercises the help side of the program through a real main window and a test platform that
 * records messages and sent keys instead of showing or sending them. A request starts as a key, a
 * menu action or a button, goes through the window's HelpCommands object, and is judged by the
 * recorded message or by the window that HelpCommands then reports. That object gives a null
 * pointer once a window has been closed, which the tests use to tell a new window from one brought
 * forward. The last group of checks compares the shipped help text with the actions the main
 * window really has.
 */
#include "app/app_settings.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "app/toolbar.h"
#include "help/help_commands.h"
#include "help/help_window.h"
#include "help/support_window.h"
#include "host/imaging/held_image.h"
#include "host/ui/form_geometry.h"
#include "tests/support/find_control.h"
#include "tests/support/null_platform.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

using testing_support::control;

// Builds a complete main window for each test. The order of the fields matters: settings reads the
// platform's screen, and mainWindow is constructed from the three fields above it, so it must come
// last and is destroyed first.
class HelpTest : public testing::Test {
protected:
    // A failed ASSERT here ends the set-up, and GoogleTest then skips the test body, so the tests
    // may take a shown and active window for granted. Being active matters because ordinary Qt
    // shortcuts such as F1 fire only in the active window.
    void SetUp() override {
        mainWindow.load();
        mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
        mainWindow.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    }

    help::HelpCommands& commands() { return mainWindow.helpCommands(); }
    // Fires the action itself rather than calling the command behind it, so a lost connection
    // between the two fails the test as well.
    void trigger(const char* actionName) { control<QAction>(&mainWindow, actionName)->trigger(); }

    // Writes a small page whose title and heading the tests look for later, and returns its path.
    // The name is fixed, so a second call in one test overwrites the first page. The file closes
    // when the function returns, so its content is on the disk before a caller uses the path.
    // EXPECT is used because ASSERT cannot leave a function that returns a value.
    QString writeHelpFile(const QString& title) const {
        const QString path = dir.filePath(QStringLiteral("skrimo.html"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<html><head><title>%1</title></head><body><h1>Capturing</h1>"
                                  "</body></html>")
                       .arg(title)
                       .toUtf8());
        return path;
    }

    // Removed with its content at the end of the test; as the first field it outlives the window
    // that shows files from it.
    QTemporaryDir dir;
    testing_support::NullPlatform platform;
    AppSettings settings = startup::readSettings(QCoreApplication::applicationFilePath(),
                                                 platform.fixedScreen.twipsPerPixelX(),
                                                 platform.fixedScreen.twipsPerPixelY());
    host::HeldImage heldImage;
    MainWindow mainWindow{settings, platform, heldImage};
};

TEST_F(HelpTest, TechInfoIsOneLineWithTheProductAndItsDate) {
    trigger("techInfoAction");
    ASSERT_EQ(platform.recordedMessages.shown.size(), 1);
    const testing_support::ShownMessage& m = platform.recordedMessages.shown.front();
    // Two spaces stand before the date because the date setting itself begins with one, as
    // MainWindowTest.StartUpState checks.
    EXPECT_EQ(m.text, QStringLiteral("Application: Skrimo v4.1  (6-Mar-1997)"));
    EXPECT_FALSE(m.text.contains(u'\n') || m.text.contains(u'\r'));
    EXPECT_EQ(m.title, QStringLiteral("TechInfo"));
    EXPECT_EQ(m.icon, host::MessageIcon::Information);
}

// F1, the menu item and the toolbar button: each ends in the help window showing the file.
TEST_F(HelpTest, EveryWayToHelpOpensTheHelpFile) {
    platform.helpFile().setPath(writeHelpFile(QStringLiteral("Skrimo Test Help")));
    struct Way {
        const char* name;
        std::function<void()> ask;
    };
    const Way ways[] = {
        {"F1",
         [&] {
             QTest::keyClick(mainWindow.windowHandle(), Qt::Key_F1);
         }},
        {"menu",
         [&] {
             trigger("onlineHelpAction");
         }},
        {"toolbar",
         [&] {
             // Buttons count from 0, so this is the fourth. The point is in pixels from the
             // button's corner and lies well inside its 24 x 22 pixels (360 x 330 twips).
             QTest::mouseClick(mainWindow.toolbar().button(3), Qt::LeftButton, {}, {5, 5});
         }},
    };
    for (const Way& way : ways) {
        way.ask();
        // Lets anything the request has queued run before the window is looked up.
        QCoreApplication::processEvents();
        help::HelpWindow* window = commands().helpWindow();
        ASSERT_NE(window, nullptr) << way.name;
        EXPECT_TRUE(window->isVisible()) << way.name;
        // Beside the main window, which stays on top, rather than under it.
        EXPECT_FALSE(window->frameGeometry().intersects(mainWindow.frameGeometry())) << way.name;
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Skrimo Test Help")) << way.name;
        EXPECT_TRUE(window->browser()->toPlainText().contains(QStringLiteral("Capturing")))
            << way.name;
        // The window has to be gone before the next way is tried. Otherwise that way would only
        // bring the open window forward and would prove nothing about opening it.
        window->close();
        QCoreApplication::processEvents();
        EXPECT_EQ(commands().helpWindow(), nullptr) << way.name;
        mainWindow.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    }
    // The menu item and the button send the key rather than opening the file themselves.
    EXPECT_EQ(platform.recordedKeys.sent, (QList<Qt::Key>{Qt::Key_F1, Qt::Key_F1}));
}

TEST_F(HelpTest, HelpWindowIsOpenedOnceAndBroughtForward) {
    platform.helpFile().setPath(writeHelpFile(QStringLiteral("Once")));
    commands().showHelpFile();
    help::HelpWindow* first = commands().helpWindow();
    ASSERT_NE(first, nullptr);
    // Takes the activation away from the help window; without this the last check would pass even
    // if the second command did nothing.
    mainWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    commands().showHelpFile();
    EXPECT_EQ(commands().helpWindow(), first);
    EXPECT_TRUE(QTest::qWaitForWindowActive(first));
}

TEST_F(HelpTest, UnusableHelpFileIsNamedInTheHelpWindow) {
    // The title is only the part before the path; the comparison below appends the path.
    struct Case {
        QString path;
        QString title;
    };
    // Exists under a suitable name but is a folder, so the title must say that it cannot be read,
    // not that it was not found.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.html")));
    // A FIFO without a writer: opening it to read would wait for ever.
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.html"))).constData(), 0600),
        0);
    const Case cases[] = {
        {dir.filePath(QStringLiteral("gone/skrimo.html")),
         QStringLiteral("Skrimo Help - file not found: ")},
        {dir.filePath(QStringLiteral("folder.html")),
         QStringLiteral("Skrimo Help - cannot read: ")},
        {dir.filePath(QStringLiteral("fifo.html")), QStringLiteral("Skrimo Help - cannot read: ")},
    };
    for (const Case& c : cases) {
        // The test leaves the help window open between cases, so each F1 after the first must also
        // replace the text and title of a window already showing another path.
        platform.helpFile().setPath(c.path);
        QTest::keyClick(mainWindow.windowHandle(), Qt::Key_F1);
        help::HelpWindow* window = commands().helpWindow();
        ASSERT_NE(window, nullptr) << qPrintable(c.path);
        EXPECT_TRUE(window->browser()->toPlainText().contains(c.path)) << qPrintable(c.path);
        EXPECT_TRUE(window->browser()->toPlainText().startsWith(
            QStringLiteral("The help file cannot be read:")))
            << qPrintable(c.path);
        EXPECT_EQ(window->windowTitle(), c.title + c.path);
        mainWindow.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    }
}

// The help file shipped with the program explains every menu command and every key.
TEST_F(HelpTest, HelpFileNamesEveryCommandAndKey) {
    // The macro must expand to a string literal, since QStringLiteral takes nothing else.
    QFile file(QStringLiteral(SKRIMO_HELP_SOURCE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(file.readAll()));
    EXPECT_EQ(doc.metaInformation(QTextDocument::DocumentTitle), QStringLiteral("Skrimo Help"));
    // Plain text drops the tags, so a word in bold or in a heading is found like any other.
    const QString text = doc.toPlainText();

    QStringList expected{QStringLiteral("arrow keys"), QStringLiteral("Esc"),
                         QStringLiteral("settings file"), QStringLiteral("Calibration"),
                         QStringLiteral("Delayed Action:")};
    // Searches the whole object tree below the window, so a command added later is demanded of the
    // help text without a change here. "&Save As" becomes "Save As", the form a reader sees.
    for (const QAction* action : mainWindow.findChildren<QAction*>()) {
        if (!action->text().isEmpty() && !action->isSeparator()) {
            expected << QString(action->text()).remove(u'&');
        }
        if (!action->shortcut().isEmpty()) {
            // The portable form reads "Ctrl+S" on every platform and in every language, as the
            // help text has to spell it.
            expected << action->shortcut().toString(QKeySequence::PortableText);
        }
    }
    // Guards the loop after it: if the search above found too few actions, that loop would have
    // little to compare and would pass.
    for (const char* word : {"F1", "F8", "F9", "F12", "Ctrl+S", "Ctrl+P", "Save As", "Print",
                             "View Clipboard", "Online Help", "TechInfo", "Technical Support"}) {
        EXPECT_TRUE(expected.contains(QLatin1String(word))) << "the window has " << word;
    }
    for (const QString& word : expected) {
        EXPECT_TRUE(text.contains(word)) << qPrintable(word);
    }
    for (const char* format : {"bmp", "gif", "jpg", "tif", "pcx", "dcx", "png"}) {
        EXPECT_TRUE(text.contains(QLatin1String(format))) << format;
    }
}

TEST_F(HelpTest, SupportTextHasFiveParagraphsAndNoTrailingBreak) {
    trigger("supportAction");
    help::SupportWindow* support = commands().supportWindow();
    ASSERT_NE(support, nullptr);
    EXPECT_EQ(support->objectName(), QStringLiteral("supportWindow"));
    EXPECT_TRUE(support->isVisible());
    EXPECT_FALSE(support->isModal());
    EXPECT_EQ(support->windowTitle(), QStringLiteral("Technical Support"));

    const QLabel* supportText = control<QLabel>(support, "supportText");
    const QString text = supportText->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("For technical support.....\r\n\r\n")));
    EXPECT_FALSE(text.endsWith(u'\n') || text.endsWith(u'\r'));
    // The count must be exact before paragraphs 1 to 4 are indexed. A trailing blank line would
    // add an empty sixth part.
    const QStringList paragraphs = text.split(QStringLiteral("\r\n\r\n"));
    ASSERT_EQ(paragraphs.size(), 5);
    EXPECT_TRUE(paragraphs[1].contains(QStringLiteral("90 days")));
    EXPECT_TRUE(paragraphs[1].contains(QStringLiteral("@example.com")));
    EXPECT_TRUE(paragraphs[2].contains(QStringLiteral("After 90 days")));
    EXPECT_EQ(paragraphs[3], QStringLiteral("Requests are normally answered within 24 hours."));
    EXPECT_TRUE(paragraphs[4].contains(QStringLiteral("newsletter")));
    // A paragraph holds no line break of its own; the label's word wrap, checked at the end,
    // breaks the lines.
    for (const QString& p : paragraphs) {
        EXPECT_FALSE(p.contains(u'\n') || p.contains(u'\r')) << qPrintable(p);
    }

    // Centred on the 1024 x 768-pixel screen, 8580 x 4440 twips.
    EXPECT_EQ(support->form().left(), (1024 * 15 - 8580) / 2);
    EXPECT_EQ(support->form().top(), (768 * 15 - 4440) / 2);
    // The same size in pixels, frame included: 8580 / 15 = 572 and 4440 / 15 = 296.
    EXPECT_EQ(support->frameGeometry().size(), QSize(572, 296));
    const QPushButton* closeButton = control<QPushButton>(support, "closeButton");
    EXPECT_TRUE(closeButton->isDefault());
    EXPECT_EQ(closeButton->text(), QStringLiteral("&Close"));
    EXPECT_TRUE(supportText->wordWrap());
}

// The QPointer turns null when the window is destroyed, which a plain pointer could not show. The
// second opening must then yield a visible window again.
TEST_F(HelpTest, EnterClosesTheSupportWindowAndTheNextOpeningStartsAfresh) {
    trigger("supportAction");
    QPointer<help::SupportWindow> support = commands().supportWindow();
    ASSERT_NE(support, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(support));

    // Enter presses Close.
    QTest::keyClick(support->windowHandle(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(support, nullptr);
    EXPECT_EQ(commands().supportWindow(), nullptr);

    trigger("supportAction");
    ASSERT_NE(commands().supportWindow(), nullptr);
    EXPECT_TRUE(commands().supportWindow()->isVisible());
}

TEST_F(HelpTest, EscClosesTheSupportWindow) {
    trigger("supportAction");
    QPointer<help::SupportWindow> support = commands().supportWindow();
    ASSERT_NE(support, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(support));
    QTest::keyClick(support->windowHandle(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(support, nullptr); // closed, not only hidden
    EXPECT_EQ(commands().supportWindow(), nullptr);
}

TEST_F(HelpTest, SecondSupportCommandBringsTheOpenWindowForward) {
    trigger("supportAction");
    help::SupportWindow* first = commands().supportWindow();
    ASSERT_NE(first, nullptr);
    // Puts the support window in the background first, so that its activation afterwards can be
    // credited to the second command.
    mainWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));

    trigger("supportAction");
    EXPECT_EQ(commands().supportWindow(), first);
    EXPECT_TRUE(QTest::qWaitForWindowActive(first));
    int supportWindows = 0;
    // Goes through the application's top-level windows instead of asking HelpCommands, so a second
    // support window it had lost track of would be counted too.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        supportWindows +=
            dynamic_cast<help::SupportWindow*>(w) != nullptr && w->isVisible() ? 1 : 0;
    }
    EXPECT_EQ(supportWindows, 1);
}

} // namespace
