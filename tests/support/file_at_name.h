#pragma once

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

// What may stand at a file's name before a save writes it, for tables of cases.
namespace testing_support {

enum class AtTheName { Nothing, OwnFile, DanglingLink, LinkToOpenFile, HardLink, Fifo };

struct NameCase {
    const char* name;
    AtTheName before;
    mode_t ownMode = 0; // OwnFile, HardLink: the file's mode
};

// The permission bits of the file at the path itself (a link is not followed).
inline mode_t modeOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << qPrintable(path);
    return status.st_mode & 07777;
}

// Sets up the case at folder/name; returns the other file that it leads to (a link's target,
// "other.txt" beside it, holding "keep me" unless the link dangles; a hard link's other name),
// which a save must leave as it was, or nothing.
inline QString arrange(const NameCase& c, const QString& folder, const QString& name) {
    const QByteArray at = QFile::encodeName(folder + u'/' + name);
    const QString other = folder + QStringLiteral("/other.txt");
    const QByteArray otherName = QFile::encodeName(other);
    auto makeOther = [&](mode_t mode) {
        QFile out(other);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("keep me");
        out.close();
        EXPECT_EQ(::chmod(otherName.constData(), mode), 0);
    };
    switch (c.before) {
    case AtTheName::Nothing:
        return {};
    case AtTheName::OwnFile:
        makeOther(c.ownMode);
        EXPECT_EQ(::rename(otherName.constData(), at.constData()), 0);
        return {};
    case AtTheName::DanglingLink:
        EXPECT_EQ(::symlink(otherName.constData(), at.constData()), 0);
        return other;
    case AtTheName::LinkToOpenFile:
        makeOther(0666);
        EXPECT_EQ(::symlink(otherName.constData(), at.constData()), 0);
        return other;
    case AtTheName::HardLink:
        makeOther(c.ownMode);
        EXPECT_EQ(::link(otherName.constData(), at.constData()), 0);
        return other;
    case AtTheName::Fifo:
        EXPECT_EQ(::mkfifo(at.constData(), 0644), 0);
        return {};
    }
    return {};
}

} // namespace testing_support
