/*
 * Checks where the program looks for its help and settings files, using real files in a temporary
 * tree. Each test starts with none of the files, creates them one at a time and asks for the path
 * after each step, so the order of the steps decides which candidate should win. The fixture
 * builds fresh folders for each test.
 */
#include "app/file_locations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An installed tree: prefix/bin holds the executable, prefix/share/skrimo the help file, and a
// configuration folder of its own.
class FileLocations : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("prefix/bin")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("prefix/share/skrimo")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("config/skrimo")));
    }
    QString path(const QString& relative) const { return root.filePath(relative); }
    // An empty file is enough, since only its existence matters to these tests. It is closed when
    // the function returns.
    void create(const QString& relative) {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir root;
    // The initializer reads root, so root must stay declared above it. The path ends in a slash,
    // as the tested functions get it here.
    QString bin = root.filePath(QStringLiteral("prefix/bin/"));
};

TEST_F(FileLocations, HelpFileBesideTheExecutableWinsOverTheInstalledOne) {
    const QString beside = path(QStringLiteral("prefix/bin/skrimo.html"));
    const QString installed = path(QStringLiteral("prefix/share/skrimo/skrimo.html"));
    // Neither: the one beside, which the help window then names as missing.
    EXPECT_EQ(startup::helpFilePath(bin, QStringLiteral("skrimo")), beside);
    // The installed file has to be created first: with the one beside already there, the fallback
    // would never show.
    create(QStringLiteral("prefix/share/skrimo/skrimo.html"));
    EXPECT_EQ(startup::helpFilePath(bin, QStringLiteral("skrimo")), installed);
    create(QStringLiteral("prefix/bin/skrimo.html"));
    EXPECT_EQ(startup::helpFilePath(bin, QStringLiteral("skrimo")), beside);
}

TEST_F(FileLocations, SettingsFileBesideTheExecutableWinsOverTheUsersOne) {
    const QString beside = path(QStringLiteral("prefix/bin/skrimo.ini"));
    const QString users = path(QStringLiteral("config/skrimo/skrimo.ini"));
    const QString config = path(QStringLiteral("config"));
    EXPECT_EQ(startup::settingsFilePath(bin, QStringLiteral("skrimo"), config), beside);
    create(QStringLiteral("config/skrimo/skrimo.ini"));
    EXPECT_EQ(startup::settingsFilePath(bin, QStringLiteral("skrimo"), config), users);
    // No configuration folder known, or a relative one: only the file beside counts.
    EXPECT_EQ(startup::settingsFilePath(bin, QStringLiteral("skrimo"), QString()), beside);
    const QString previous = QDir::currentPath();
    // From this folder the relative "config" does lead to the settings file created above, so a
    // result of "beside" shows that the relative path was refused and not merely that no file was
    // found.
    QDir::setCurrent(root.path());
    EXPECT_EQ(startup::settingsFilePath(bin, QStringLiteral("skrimo"), QStringLiteral("config")),
              beside);
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(previous);
    create(QStringLiteral("prefix/bin/skrimo.ini"));
    EXPECT_EQ(startup::settingsFilePath(bin, QStringLiteral("skrimo"), config), beside);
}

} // namespace
