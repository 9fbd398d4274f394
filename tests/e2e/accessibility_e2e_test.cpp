// What a screen reader meets: every window's accessibility tree, read over AT-SPI on a private
// session bus by a small walker (tests/e2e/atspi), and the events that announce news.
#include "tests/e2e/support/capture_driver.h"
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {
namespace {

const std::filesystem::path kWalkers = ATSPI_SCRIPTS_DIR;

struct Node {
    int depth = 0;
    std::string role, name, description, states;
    std::string labelledBy; // the names of its labels, "|"-separated
    bool has(const std::string& state) const {
        return ("," + states + ",").find("," + state + ",") != std::string::npos;
    }
};

std::ostream& operator<<(std::ostream& out, const Node& n) {
    return out << n.role << " \"" << n.name << "\" [" << n.states << "] labelled by \""
               << n.labelledBy << "\"";
}

class AccessibilityOnScreen : public testing::Test {
public:
    void SetUp() override {
        const std::filesystem::path socket = session.folder() / "bus";
        session.start(
            {"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + socket.string()});
        ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(socket); }, 5s));
        bus = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket.string()},
               {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}};
        app = &session.startSkrimo({.environment = bus});
        session.activate(app->mainWindow());
    }

    EnvChanges walkerEnvironment() const {
        EnvChanges env = session.environment();
        env.insert(bus.begin(), bus.end());
        return env;
    }

    // The showing windows of the program and everything in them, once the program has joined
    // the accessibility bus.
    std::vector<Node> tree() {
        std::vector<Node> nodes;
        waitUntil(
            [&] {
                nodes = walkTree();
                return !nodes.empty();
            },
            10s, 200ms);
        EXPECT_FALSE(nodes.empty()) << "the program never showed up on the accessibility bus";
        return nodes;
    }

    std::vector<Node> walkTree() {
        const CommandResult walked = runCommand(
            {ATSPI_PYTHON, (kWalkers / "atspi_tree.py").string(), std::to_string(app->pid())},
            walkerEnvironment(), 20s);
        EXPECT_EQ(walked.exitCode, 0) << walked.err;
        std::vector<Node> nodes;
        std::istringstream lines(walked.out);
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) {
                continue;
            }
            std::vector<std::string> fields;
            std::istringstream split(line);
            for (std::string f; std::getline(split, f, '\t');) {
                fields.push_back(f);
            }
            fields.resize(6);
            nodes.push_back(
                {std::stoi(fields[0]), fields[1], fields[2], fields[3], fields[4], fields[5]});
        }
        return nodes;
    }

    // What a screen reader would stumble on in the showing windows: a window that is a filler
    // or has no name, a control the user can reach (or a picture) that has no name, a combo
    // without a label (its name is its value), two fields of one window with the same name,
    // any name with a mnemonic's "&"; and no window named `window` at all.
    std::vector<std::string> problems(const std::vector<Node>& nodes, const std::string& window) {
        std::vector<std::string> found;
        const auto problem = [&](const std::string& what, const Node& n) {
            std::ostringstream text;
            text << window << ": " << what << " " << n;
            found.push_back(text.str());
        };
        std::set<std::string> fieldNames;
        bool windowFound = false;
        for (const Node& n : nodes) {
            if (n.depth == 0) {
                windowFound = windowFound || n.name == window;
                if (n.role == "filler" || n.name.empty()) {
                    problem("a top-level", n);
                }
            }
            if (n.name.find('&') != std::string::npos ||
                n.labelledBy.find('&') != std::string::npos) {
                problem("an \"&\" in", n);
            }
            const bool reachable = n.has("focusable") && n.has("showing");
            const bool picture = n.role == "image" && n.has("showing");
            if ((reachable || picture) && n.name.empty() && n.labelledBy.empty()) {
                problem("no name on", n);
            }
            if (n.role == "combo box" && n.has("showing") && n.labelledBy.empty()) {
                problem("no label on", n);
            }
            if (n.role == "text" && reachable && !fieldNames.insert(n.name).second) {
                problem("a second field named", n);
            }
        }
        if (!windowFound) {
            found.push_back("no window named " + window + " in the tree");
        }
        return found;
    }

    void expectEverythingNamed(const std::string& window) {
        for (const std::string& p : problems(tree(), window)) {
            ADD_FAILURE() << p;
        }
    }

    // A line of the event listener's output, once it has come.
    bool waitForEvent(ChildProcess& listener, const std::string& line) {
        return waitUntil(
            [&] { return listener.standardOutput().find(line + "\n") != std::string::npos; }, 10s,
            100ms);
    }

    ChildProcess& startListener() {
        ChildProcess& listener = session.start(
            {ATSPI_PYTHON, (kWalkers / "atspi_events.py").string(), std::to_string(app->pid())},
            bus);
        EXPECT_TRUE(waitUntil(
            [&] { return listener.standardOutput().find("listening\n") != std::string::npos; }, 10s,
            100ms))
            << listener.standardError();
        return listener;
    }

    XSession session;
    EnvChanges bus;
    SkrimoApp* app = nullptr;
};

TEST_F(AccessibilityOnScreen, MainWindowAndDialogsAreNamedAndEscClosesThem) {
    expectEverythingNamed("Skrimo v4.1");

    struct Dialog {
        const char* keys;
        const char* title;
    };
    for (const Dialog& d :
         {Dialog{"ctrl+s", "Save As"}, Dialog{"ctrl+p", "Print"}, Dialog{"F1", "Skrimo Help"}}) {
        session.activate(app->mainWindow());
        session.key(d.keys);
        const auto window = session.waitForWindow(d.title);
        ASSERT_TRUE(window) << d.title;
        session.activate(*window);
        expectEverythingNamed(d.title);
        session.key("Escape");
        EXPECT_TRUE(session.waitForNoWindow(d.title)) << "Esc left " << d.title << " open";
    }

    session.activate(app->mainWindow());
    session.key("alt+h");
    session.key("t");
    session.key("t");
    session.key("Return");
    const auto support = session.waitForWindow("Technical Support");
    ASSERT_TRUE(support);
    session.activate(*support);
    expectEverythingNamed("Technical Support");
    session.key("Escape");
    EXPECT_TRUE(session.waitForNoWindow("Technical Support"));
}

// The read-out's size, "Done!" and a save's result raise the events a screen reader follows
// (Qt 6.4's AT-SPI bridge has no announcement event: a status line's name change is the
// channel), and Enter in Save As saves.
TEST_F(AccessibilityOnScreen, NewsIsAnnouncedAfterACaptureAndASave) {
    ChildProcess& listener = startListener();
    session.key("F8");
    ASSERT_TRUE(waitUntil([&] { return app->frozenScreenShown(); }, 5s));
    CaptureDriver driver(session, *app);
    ASSERT_NO_FATAL_FAILURE(driver.press({100, 100}));
    session.mouseMove(300, 250);
    // The read-out's size as it shows it (the drag's extent less its 2-pixel frame).
    EXPECT_TRUE(waitForEvent(listener, "object:property-change:accessible-name\tstatus bar\t"
                                       "198x148"))
        << listener.standardOutput();
    session.mouseUp();
    ASSERT_TRUE(app->waitForViewerActive());
    EXPECT_TRUE(waitForEvent(listener, "object:property-change:accessible-name\tstatus bar\t"
                                       "Done! Choose File menu to save the image."))
        << listener.standardOutput();

    session.activate(app->mainWindow());
    session.key("ctrl+s");
    const auto saveAs = session.waitForWindow("Save As");
    ASSERT_TRUE(saveAs);
    session.activate(*saveAs);
    const std::string shot = (session.folder() / "shot.png").string();
    session.key("ctrl+a");
    session.type(shot);
    session.key("Return");
    EXPECT_TRUE(session.waitForNoWindow("Save As")) << "Enter did not press OK";
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_TRUE(waitForEvent(
        listener, "object:property-change:accessible-name\tstatus bar\tSaved to " + shot))
        << listener.standardOutput();
}

// Alt+F in the viewer after a capture opens the main window's File menu with its first item
// active, and the keys go to the menu: Enter there opens Save As.
TEST_F(AccessibilityOnScreen, AltFOpensTheFileMenuAfterACapture) {
    CaptureDriver driver(session, *app);
    session.key("F8");
    ASSERT_TRUE(waitUntil([&] { return app->frozenScreenShown(); }, 5s));
    driver.drag({100, 100}, {300, 250});
    ASSERT_TRUE(app->waitForViewerActive());
    session.key("alt+f");
    ASSERT_TRUE(app->waitForMenu(3s)) << "Alt+F opened no menu after the capture";
    const std::vector<Node> withMenu = tree();
    EXPECT_TRUE(std::any_of(withMenu.begin(), withMenu.end(), [](const Node& n) {
        return n.role == "menu item" && n.name == "Save As" && n.has("showing") && n.has("focused");
    })) << "the File menu's Save As is not showing and active";
    session.key("Return");
    EXPECT_TRUE(session.waitForWindow("Save As")) << "Enter in the File menu opened no Save As";
}

// The frozen screen and the viewer, as a screen reader finds them, and where the focus is
// after a capture.
TEST_F(AccessibilityOnScreen, CaptureWindowsAreNamedAndTheFocusIsOnANamedControl) {
    session.key("F8");
    ASSERT_TRUE(waitUntil([&] { return app->frozenScreenShown(); }, 5s));
    // Only the frozen screen: the main window is hidden while the screen is frozen.
    for (const std::string& p : problems(tree(), "Frozen screen")) {
        ADD_FAILURE() << p;
    }
    CaptureDriver driver(session, *app);
    driver.drag({100, 100}, {300, 250});
    ASSERT_TRUE(app->waitForViewerActive());
    const std::vector<Node> afterCapture = tree();
    for (const std::string& p : problems(afterCapture, "Skrimo Clipboard Viewer")) {
        ADD_FAILURE() << p;
    }
    EXPECT_TRUE(std::any_of(afterCapture.begin(), afterCapture.end(), [](const Node& n) {
        return n.role == "image" && n.name == "Captured picture, 198 by 148 pixels";
    })) << "no picture named by its size in the viewer";
    bool focusFound = false;
    for (const Node& n : afterCapture) {
        if (n.has("focused")) {
            focusFound = true;
            EXPECT_TRUE(!n.name.empty() && n.has("showing"))
                << "the focus after a capture is on " << n;
        }
    }
    EXPECT_TRUE(focusFound) << "nothing has the focus after a capture";
}

} // namespace
} // namespace e2e
