#include "host/imaging/atomic_file.h"
#include "host/imaging/picture_files.h"
#include "tests/support/external_tool.h"
#include "tests/support/file_at_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <vector>

// Names in failure messages as text.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using testing_support::arrange;
using testing_support::AtTheName;
using testing_support::differingPixels;
using testing_support::modeOf;
using testing_support::NameCase;

QImage picture() {
    QImage image(45, 29, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x * 5, y * 8, (x * y) % 256));
        }
    }
    return image;
}

struct stat linkStatus(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << qPrintable(path);
    return status;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot read)");
}

// The names in a folder, hidden ones too, sorted.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Each case in a folder of its own, under the usual umask.
class SavedFiles : public testing::Test {
protected:
    void SetUp() override { previousMask_ = ::umask(022); }
    void TearDown() override { ::umask(previousMask_); }

    QString path(const QString& name) const { return dir.filePath(name); }
    void writeText(const QString& file, const char* text, mode_t mode) const {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        out.close();
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
    }
    QString reference() const {
        const QString ppm = path(QStringLiteral("reference.ppm"));
        if (!QFile::exists(ppm)) {
            testing_support::writePpm(picture(), ppm);
        }
        return ppm;
    }

    QTemporaryDir dir;

private:
    mode_t previousMask_ = 0;
};

// The scratch file is a new file, readable by its owner only, whatever stood at its name; a
// link there is replaced, never followed, and the file it led to keeps its mode and contents.
TEST_F(SavedFiles, ScratchFileIsFreshAndPrivateWhateverStandsAtItsName) {
    const NameCase cases[] = {
        {"no file", AtTheName::Nothing},
        {"an earlier scratch file, readable by all", AtTheName::OwnFile, 0644},
        {"a dangling symbolic link", AtTheName::DanglingLink},
        {"a symbolic link to a file open to all", AtTheName::LinkToOpenFile},
        {"a hard link to a file readable by all", AtTheName::HardLink, 0644},
        {"a FIFO", AtTheName::Fifo},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString scratch = folder + QStringLiteral("/temp.bmp");
        const QString other = arrange(c, folder, QStringLiteral("temp.bmp"));
        const mode_t otherMode = other.isEmpty() || !QFile::exists(other) ? 0 : modeOf(other);

        host::ScratchPictureFile(picture(), scratch);

        const struct stat status = linkStatus(scratch);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_mode & 07777, 0600U);
        EXPECT_EQ(status.st_nlink, 1U);
        EXPECT_EQ(differingPixels(reference(), scratch), QStringLiteral("0"));
        if (c.before == AtTheName::DanglingLink) {
            EXPECT_FALSE(QFile::exists(other)) << "written through the link";
        } else if (!other.isEmpty()) {
            EXPECT_EQ(contents(other), QByteArray("keep me"));
            EXPECT_EQ(modeOf(other), otherMode);
        }
        EXPECT_EQ(namesIn(folder).filter(QStringLiteral(".skrimo-")), QStringList());
    }
}

// A document keeps the mode of the file it replaces, and a new one gets the usual mode; a file
// of further names keeps its contents under them.
TEST_F(SavedFiles, DocumentKeepsTheModeOfTheFileItReplaces) {
    const struct {
        NameCase c;
        mode_t expected;
    } cases[] = {
        {{"no file", AtTheName::Nothing}, 0644},
        {{"a file of the owner's and the group's", AtTheName::OwnFile, 0660}, 0660},
        {{"a file of the owner's alone", AtTheName::OwnFile, 0600}, 0600},
        {{"a hard link to a file readable by all", AtTheName::HardLink, 0640}, 0640},
    };
    for (const auto& [c, expected] : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/shot.bmp");
        const QString other = arrange(c, folder, QStringLiteral("shot.bmp"));

        host::writePictureFile(picture(), target, 75);

        EXPECT_EQ(modeOf(target), expected);
        EXPECT_EQ(differingPixels(reference(), target), QStringLiteral("0"));
        if (!other.isEmpty()) {
            EXPECT_EQ(contents(other), QByteArray("keep me"));
        }
    }
}

// The scratch picture is read back from the file written: another program that puts a file of
// its own at the name meanwhile changes nothing for it.
TEST_F(SavedFiles, ScratchIsReadBackFromTheFileWrittenNotItsName) {
    const QString scratch = path(QStringLiteral("temp.bmp"));
    const host::ScratchPictureFile written(picture(), scratch);
    QImage another = picture();
    another.fill(Qt::darkCyan);
    host::ScratchPictureFile(another, scratch);
    EXPECT_EQ(written.read(), picture());
    ASSERT_TRUE(QFile::remove(scratch));
    EXPECT_EQ(written.read(), picture());
}

// A child process that saves a file and, where it would rename, stops for good: a seccomp
// filter turns every rename into a SIGSYS, which the child catches and holds still in.
int g_stoppedPipe = -1;

extern "C" void holdStill(int /*signal*/) {
    const char stopped = 's';
    [[maybe_unused]] const ssize_t written = ::write(g_stoppedPipe, &stopped, 1);
    for (;;) {
        ::pause();
    }
}

bool trapRenames() {
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (const long call : {long{SYS_renameat}, long{SYS_renameat2},
#ifdef SYS_rename
                            long{SYS_rename}
#endif
         }) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(call), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

constexpr int kNoSeccomp = 3;
constexpr int kSaveFailed = 4;

class SaveStoppedAtRename {
public:
    explicit SaveStoppedAtRename(const QString& target) {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            g_stoppedPipe = fds[1];
            struct sigaction action {};
            action.sa_handler = holdStill;
            ::sigaction(SIGSYS, &action, nullptr);
            if (!trapRenames()) {
                ::_exit(kNoSeccomp);
            }
            try {
                host::writePictureFile(picture(), target, 75);
            } catch (...) {
                ::_exit(kSaveFailed);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        char stopped = 0;
        ssize_t got = 0;
        do {
            got = ::read(fds[0], &stopped, 1);
        } while (got < 0 && errno == EINTR);
        ::close(fds[0]);
        stopped_ = got == 1;
        if (!stopped_) {
            status_ = waitForExit();
        }
    }
    ~SaveStoppedAtRename() { kill(); }
    SaveStoppedAtRename(const SaveStoppedAtRename&) = delete;
    SaveStoppedAtRename& operator=(const SaveStoppedAtRename&) = delete;

    // Whether the child stopped where it would rename; else how it ended.
    bool stopped() const { return stopped_; }
    int exitStatus() const { return status_; }

    void kill() {
        if (stopped_) {
            ::kill(pid_, SIGKILL);
            waitForExit();
            stopped_ = false;
        }
    }

private:
    int waitForExit() const {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }

    pid_t pid_ = -1;
    bool stopped_ = false;
    int status_ = -1;
};

// A save killed after its file took a hidden name beside the target, before the rename: the
// target stays as it was, and the complete copy left under the hidden name is removed by the
// next save in that folder, while a save that is still running keeps its file.
TEST_F(SavedFiles, TheNextSaveRemovesWhatAKilledSaveLeft) {
    const QString target = path(QStringLiteral("shot.bmp"));
    writeText(target, "the old picture", 0644);
    const QString other = path(QStringLiteral("other.bmp"));
    const QString ppm = reference();
    const QStringList before = namesIn(dir.path());

    SaveStoppedAtRename save(target);
    ASSERT_TRUE(save.stopped()) << "the save ended with status " << save.exitStatus();
    const QStringList hidden = namesIn(dir.path()).filter(QStringLiteral(".skrimo-"));
    ASSERT_EQ(hidden.size(), 1) << qPrintable(namesIn(dir.path()).join(u' '));
    const QString leftover = path(hidden.first());

    // Still running: another save in the folder leaves its file alone.
    host::writePictureFile(picture(), other, 75);
    EXPECT_TRUE(QFile::exists(leftover));

    save.kill();
    EXPECT_EQ(contents(target), QByteArray("the old picture"));
    EXPECT_EQ(differingPixels(ppm, leftover), QStringLiteral("0")) << "not a complete copy";

    host::writePictureFile(picture(), other, 75);
    EXPECT_FALSE(QFile::exists(leftover));
    QStringList expected = before + QStringList{QStringLiteral("other.bmp")};
    expected.sort();
    EXPECT_EQ(namesIn(dir.path()), expected);
    EXPECT_EQ(contents(target), QByteArray("the old picture"));
}

// Where the file system makes files without a name, a file saved under a new name takes it in
// one step: there is no rename, so no moment at which a killed save leaves a copy behind.
TEST_F(SavedFiles, ANewFileTakesItsNameInOneStep) {
    const int probe = ::open(QFile::encodeName(dir.path()).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) {
        GTEST_SKIP() << "this file system makes no file without a name";
    }
    ::close(probe);
    const QString target = path(QStringLiteral("new.bmp"));

    SaveStoppedAtRename save(target);
    EXPECT_FALSE(save.stopped()) << "the save renamed a file";
    save.kill();
    EXPECT_TRUE(WIFEXITED(save.exitStatus()) && WEXITSTATUS(save.exitStatus()) == 0)
        << "status " << save.exitStatus();
    EXPECT_EQ(differingPixels(reference(), target), QStringLiteral("0"));
    EXPECT_EQ(namesIn(dir.path()).filter(QStringLiteral(".skrimo-")), QStringList());
}

} // namespace
