#pragma once

#include "tests/e2e/support/wait.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QProcess;

namespace e2e {

// Variables to set (a value) or remove (nullopt) in a child's environment. Children start from
// a clean one: PATH, TMPDIR, the sanitizers' options and LANG=C.UTF-8.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

struct CommandResult {
    bool finished = false; // it ended by itself in the time allowed
    int exitCode = -1;     // -1 when it did not finish or died of a signal
    std::string out;
    std::string err;
};

// Runs a program to its end and returns what it printed. A program that outlives the timeout
// is killed. Throws when the program cannot be started at all.
CommandResult runCommand(const std::vector<std::string>& argv, const EnvChanges& env = {},
                         Ms timeout = 10s);

// The full path of a program on PATH, or "" when it is not installed.
std::string findProgram(const std::string& name);

// A program that runs beside the test. It is stopped by its PID when this object goes away,
// and it dies with the test process if that is killed. Its output goes to two files.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const EnvChanges& env,
                 const std::filesystem::path& logBase);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    long long pid() const { return pid_; }
    const std::string& program() const { return program_; }
    bool running();

    // Waits for the program to end by itself: its exit code (-1 for a crash), or nothing when
    // it still runs after the timeout.
    std::optional<int> waitForExit(Ms timeout);

    // SIGTERM, then SIGKILL if it has not ended after a moment.
    void stop();

    std::string standardOutput() const;
    std::string standardError() const;

private:
    std::unique_ptr<QProcess> process_;
    std::string program_;
    long long pid_ = 0;
    std::filesystem::path outFile_;
    std::filesystem::path errFile_;
};

} // namespace e2e
