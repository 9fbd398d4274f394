// Print services that do not answer: a scheduler that takes connections and never answers, one
// that answers the first small request and nothing after it, and none at all. Print OK and
// Printer Setup each end in a message that says so within a few seconds, and the program keeps
// answering the X server meanwhile.
#include "tests/e2e/support/captions.h"
#include "tests/e2e/support/x_session.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kGetDefaultPrinter = 0x4001; // the IPP operation CUPS-Get-Default

// A scheduler on a local socket. Mute, it takes connections (the kernel does, up to the
// backlog) and never reads. Otherwise it reads each request and answers only CUPS-Get-Default
// ("no default printer", as a scheduler without printers says); a connection that asks
// anything else is held open and never answered, as a scheduler that has hung halfway does.
class FakeScheduler {
public:
    enum class Kind { Mute, AnswersOnlyTheDefaultPrinter };

    FakeScheduler(const std::filesystem::path& path, Kind kind)
        : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        listening_ = fd_ >= 0 &&
                     ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 16) == 0;
        if (listening_ && kind == Kind::AnswersOnlyTheDefaultPrinter) {
            server_ = std::thread([this] { serve(); });
        }
    }
    ~FakeScheduler() {
        stop_ = true;
        if (server_.joinable()) {
            server_.join();
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FakeScheduler(const FakeScheduler&) = delete;
    FakeScheduler& operator=(const FakeScheduler&) = delete;
    bool listening() const { return listening_; }
    int defaultPrinterAnswers() const { return answered_; }

private:
    struct Client {
        int fd;
        std::string received;
        bool held = false;   // asked what this scheduler never answers
        bool closed = false; // by the client
    };

    void serve() {
        std::vector<Client> clients;
        while (!stop_) {
            std::vector<pollfd> fds{{fd_, POLLIN, 0}};
            for (const Client& c : clients) {
                fds.push_back({c.fd, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 50) <= 0) {
                continue;
            }
            if ((fds[0].revents & POLLIN) != 0) {
                const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    clients.push_back({client, {}});
                }
            }
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                    read(clients[i - 1]);
                }
            }
            std::erase_if(clients, [](const Client& c) {
                if (c.closed) {
                    ::close(c.fd);
                }
                return c.closed;
            });
        }
        for (const Client& c : clients) {
            ::close(c.fd);
        }
    }

    void read(Client& c) {
        char buffer[4096];
        const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
        if (n <= 0) {
            c.closed = true;
            return;
        }
        if (c.held) {
            return;
        }
        c.received.append(buffer, static_cast<std::size_t>(n));
        // One request at a time: the headers, then as many bytes as they announce.
        const std::size_t headersEnd = c.received.find("\r\n\r\n");
        if (headersEnd == std::string::npos) {
            return;
        }
        const std::string headers = c.received.substr(0, headersEnd);
        if (headers.find("100-continue") != std::string::npos && !c.received.empty() &&
            c.received.size() == headersEnd + 4) {
            send(c.fd, "HTTP/1.1 100 Continue\r\n\r\n");
        }
        const std::size_t lengthAt = headers.find("Content-Length: ");
        const std::size_t length =
            lengthAt == std::string::npos ? 0 : std::stoul(headers.substr(lengthAt + 16));
        const std::string body = c.received.substr(headersEnd + 4);
        if (body.size() < length || length < 8) {
            return;
        }
        const auto operation = static_cast<std::uint16_t>(
            (static_cast<unsigned char>(body[2]) << 8) | static_cast<unsigned char>(body[3]));
        if (operation != kGetDefaultPrinter) {
            c.held = true;
            return;
        }
        // IPP 2.0, client-error-not-found, the request's id, the two attributes every answer
        // carries.
        std::string ipp{'\x02', '\x00', '\x04', '\x06'};
        ipp += body.substr(4, 4);
        ipp += '\x01';
        const auto attribute = [&ipp](char tag, const std::string& name, const std::string& value) {
            ipp += tag;
            ipp += static_cast<char>(name.size() >> 8);
            ipp += static_cast<char>(name.size() & 0xFF);
            ipp += name;
            ipp += static_cast<char>(value.size() >> 8);
            ipp += static_cast<char>(value.size() & 0xFF);
            ipp += value;
        };
        attribute('\x47', "attributes-charset", "utf-8");
        attribute('\x48', "attributes-natural-language", "en");
        ipp += '\x03';
        send(c.fd, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                       std::to_string(ipp.size()) + "\r\n\r\n" + ipp);
        ++answered_;
        c.received.erase(0, headersEnd + 4 + length);
    }

    static void send(int fd, const std::string& data) {
        (void)!::write(fd, data.data(), data.size());
    }

    int fd_;
    bool listening_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
    std::thread server_;
};

struct StallCase {
    const char* name;
    std::optional<FakeScheduler::Kind> scheduler; // none: nothing listens at the socket
    const char* key;                              // on the Print window
    // What the message says, in pieces that a line break does not cut.
    std::vector<std::string> message;
};

void PrintTo(const StallCase& c, std::ostream* os) {
    *os << c.name;
}

class StalledPrintService : public testing::TestWithParam<StallCase> {};

TEST_P(StalledPrintService, TheCommandSaysWhyAndTheProgramAnswersMeanwhile) {
    const StallCase& c = GetParam();
    XSession session({.width = 640, .height = 480});
    const std::filesystem::path socket = session.folder() / "cups.sock";
    std::optional<FakeScheduler> scheduler;
    if (c.scheduler) {
        scheduler.emplace(socket, *c.scheduler);
        ASSERT_TRUE(scheduler->listening());
    }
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
    session.key(c.key);
    std::this_thread::sleep_for(500ms);
    // The program owns the clipboard: a frozen one would leave xclip waiting.
    const auto asked = Clock::now();
    EXPECT_FALSE(session.clipboardTargets().empty()) << "the clipboard does not answer";
    EXPECT_LT(Clock::now() - asked, 2s) << "the program answered late";

    const std::optional<WindowId> box = session.waitForWindow("Skrimo  Win95", 15s);
    ASSERT_TRUE(box) << "no message within 15 s";
    EXPECT_LT(Clock::now() - pressed, 15s);
    if (c.scheduler == FakeScheduler::Kind::AnswersOnlyTheDefaultPrinter) {
        EXPECT_GT(scheduler->defaultPrinterAnswers(), 0) << "the scheduler was not asked";
    }
    std::this_thread::sleep_for(300ms); // its first paint
    const Image shown = readImage(session.screenshot("message.png"),
                                  session.windows().geometry(*box).value_or(Rect{}));
    for (const std::string& piece : c.message) {
        EXPECT_TRUE(findWhole(shown, drawCaption(session, piece, {})))
            << "the message does not say \"" << piece << "\"";
    }
    session.activate(*box);
    session.key("Return");
    EXPECT_TRUE(session.waitForNoWindow("Skrimo  Win95"));
    EXPECT_TRUE(session.windows().mapped(*print)) << "the Print window closed";
    EXPECT_FALSE(session.waitForWindow("Printer Setup", 0ms)) << "Printer Setup opened";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StalledPrintService,
    testing::Values(StallCase{"MuteSchedulerPrint",
                              FakeScheduler::Kind::Mute,
                              "alt+k",
                              {"Cannot print  30304."}},
                    StallCase{"HalfAnsweringSchedulerPrint",
                              FakeScheduler::Kind::AnswersOnlyTheDefaultPrinter,
                              "alt+k",
                              {"Cannot print  30304."}},
                    StallCase{"HalfAnsweringSchedulerPrinterSetup",
                              FakeScheduler::Kind::AnswersOnlyTheDefaultPrinter,
                              "alt+s",
                              {"Printer Setup cannot open.", "answer."}},
                    StallCase{"NoSchedulerPrint", std::nullopt, "alt+k", {"Cannot print  30306."}},
                    StallCase{"NoSchedulerPrinterSetup",
                              std::nullopt,
                              "alt+s",
                              {"Printer Setup cannot open.", "reached."}}),
    [](const testing::TestParamInfo<StallCase>& c) { return std::string(c.param.name); });

} // namespace
} // namespace e2e
