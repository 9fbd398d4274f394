// A print scheduler that takes connections and never answers: Print OK reports that it cannot
// print within a few seconds, and the program keeps answering the X server meanwhile.
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// A socket that accepts connections (the kernel does, up to the backlog) and never reads.
class MuteScheduler {
public:
    explicit MuteScheduler(const std::filesystem::path& path)
        : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        listening_ = fd_ >= 0 &&
                     ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 16) == 0;
    }
    ~MuteScheduler() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    MuteScheduler(const MuteScheduler&) = delete;
    MuteScheduler& operator=(const MuteScheduler&) = delete;
    bool listening() const { return listening_; }

private:
    int fd_;
    bool listening_ = false;
};

TEST(MutePrintScheduler, PrintReportsAndTheProgramAnswersMeanwhile) {
    XSession session({.width = 640, .height = 480});
    const std::filesystem::path socket = session.folder() / "cups.sock";
    MuteScheduler scheduler(socket);
    ASSERT_TRUE(scheduler.listening());
    SkrimoApp& app = session.startSkrimo({.environment = {{"CUPS_SERVER", socket.string()}}});
    session.activate(app.mainWindow());
    session.key("F9");
    ASSERT_TRUE(app.waitForViewerActive());
    session.activate(app.mainWindow());
    session.key("ctrl+p");
    const std::optional<WindowId> print = session.waitForWindow("Print");
    ASSERT_TRUE(print) << "no Print window";
    session.activate(*print);

    const auto pressed = Clock::now();
    session.key("alt+k");
    std::this_thread::sleep_for(500ms);
    // The program owns the clipboard: a frozen one would leave xclip waiting.
    const auto asked = Clock::now();
    EXPECT_FALSE(session.clipboardTargets().empty()) << "the clipboard does not answer";
    EXPECT_LT(Clock::now() - asked, 2s) << "the program answered late";

    const std::optional<WindowId> box = session.waitForWindow("Skrimo  Win95", 10s);
    ASSERT_TRUE(box) << "no message within 10 s";
    EXPECT_LT(Clock::now() - pressed, 10s);
    session.activate(*box);
    session.key("Return");
    EXPECT_TRUE(session.waitForNoWindow("Skrimo  Win95"));
    EXPECT_TRUE(session.windows().mapped(*print)) << "the Print window closed";
}

} // namespace
} // namespace e2e
