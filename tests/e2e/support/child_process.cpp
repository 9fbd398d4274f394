/*
 * Runs other programs through QProcess, either to their end in one call or beside the test as an
 * object. Both ways go through prepare() and then start(), so they share the reduced environment,
 * the signal on the parent's death and the exception when a program cannot start. The one-shot
 * call gathers the output in memory, while the long-running child writes to two files that can be
 * read before it ends.
 */
#include "tests/e2e/support/child_process.h"

#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/prctl.h>

namespace e2e {

namespace {

// QProcess takes the program apart from its arguments, so index 0 is left out: {"convert",
// "a.png"} gives just "a.png".
QStringList arguments(const std::vector<std::string>& argv) {
    QStringList list;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        list << QString::fromStdString(argv[i]);
    }
    return list;
}

// What every child starts from: not the caller's environment (a developer's locale or
// QT_SCALE_FACTOR would change what the tests measure), only what finds programs and places
// scratch files, and the sanitizers' settings of a checked build.
QProcessEnvironment cleanEnvironment() {
    const QProcessEnvironment caller = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment clean;
    for (const char* kept : {"PATH", "TMPDIR", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        const QString name = QString::fromLatin1(kept);
        if (caller.contains(name)) {
            clean.insert(name, caller.value(name));
        }
    }
    clean.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return clean;
}

void prepare(QProcess& process, const std::vector<std::string>& argv, const EnvChanges& env) {
    if (argv.empty()) {
        throw std::invalid_argument("no program to start");
    }
    QProcessEnvironment environment = cleanEnvironment();
    // The changes go on top of the clean set, so a caller can override LANG or drop TMPDIR. They
    // are applied in the child's environment alone, not in the test's.
    for (const auto& [name, value] : env) {
        if (value) {
            environment.insert(QString::fromStdString(name), QString::fromStdString(*value));
        } else {
            environment.remove(QString::fromStdString(name));
        }
    }
    process.setProcessEnvironment(environment);
    process.setProgram(QString::fromStdString(argv.front()));
    process.setArguments(arguments(argv));
    // Whatever happens to the test process, nothing it started outlives it.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

void start(QProcess& process, const std::string& program) {
    process.start();
    // start() returns before the program runs; a missing or unusable program shows up in this
    // wait.
    if (!process.waitForStarted(5000)) {
        throw std::runtime_error("cannot start " + program + ": " +
                                 process.errorString().toStdString());
    }
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::string findProgram(const std::string& name) {
    return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
}

CommandResult runCommand(const std::vector<std::string>& argv, const EnvChanges& env, Ms timeout) {
    QProcess process;
    prepare(process, argv, env);
    start(process, argv.front());
    CommandResult result;
    result.finished = process.waitForFinished(static_cast<int>(timeout.count()));
    // Output printed before the kill is still collected below, and exitCode keeps its -1.
    if (!result.finished) {
        process.kill();
        process.waitForFinished(2000);
    } else if (process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    }
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

// An empty argv must not reach front(), so program_ stays empty then and prepare() throws. The
// suffixes are appended, not swapped in, so a dot in the log's name survives.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const EnvChanges& env,
                           const std::filesystem::path& logBase)
    : process_(std::make_unique<QProcess>())
    , program_(argv.empty() ? std::string() : argv.front())
    , outFile_(logBase.string() + ".out")
    , errFile_(logBase.string() + ".err") {
    prepare(*process_, argv, env);
    // A child that reads its input meets the end of file at once instead of waiting.
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setStandardOutputFile(QString::fromStdString(outFile_.string()));
    process_->setStandardErrorFile(QString::fromStdString(errFile_.string()));
    start(*process_, program_);
    // Kept here because QProcess reports 0 once the program has ended.
    pid_ = process_->processId();
}

ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::running() {
    // Without an event loop QProcess learns of the end only when asked to wait.
    process_->waitForFinished(0);
    return process_->state() != QProcess::NotRunning;
}

std::optional<int> ChildProcess::waitForExit(Ms timeout) {
    // running() comes first because waitForFinished() also returns false for a program that has
    // already ended, which would look like a timeout.
    if (running() && !process_->waitForFinished(static_cast<int>(timeout.count()))) {
        return std::nullopt;
    }
    return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
}

void ChildProcess::stop() {
    // Makes a second call harmless, such as the destructor's after an explicit stop().
    if (!running()) {
        return;
    }
    process_->terminate();
    if (!process_->waitForFinished(3000)) {
        process_->kill();
        process_->waitForFinished(3000);
    }
}

std::string ChildProcess::standardOutput() const {
    return readFile(outFile_);
}

std::string ChildProcess::standardError() const {
    return readFile(errFile_);
}

} // namespace e2e
