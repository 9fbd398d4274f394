/*
 * Checks the text rules that turn a typed name, a chosen type and a folder into the path of a
 * saved picture. Choosing a type rewrites the name; the name is tested for a three-character
 * extension and for control characters, its leading home mark is expanded and it is joined to the
 * folder. The expansion has to come before the joining. The last test covers what is derived from
 * paths and folders: the format key, the scratch file and the drive.
 */
#include "output/save_as_rules.h"
#include "output/save_step.h"

#include <gtest/gtest.h>

namespace {

using output::buildSavedPath;
using output::hasThreeCharacterExtension;
using output::nameForType;

// The name is cut at its first dot, so "my.shot.gif" loses ".shot" too and becomes "my.bmp".
// Without a dot, savedPath decides whether the type replaces the name or is added to it, and one
// made of blanks counts as no path.
TEST(TypeRule, RewritesTheNameForTheChosenType) {
    struct Case {
        const char* type;
        const char* name;
        const char* savedPath;
        const char* expected;
    };
    const Case cases[] = {
        // A name with a ".": everything after the first "." becomes the extension.
        {"*.jpg", "shot.gif", "", "shot.jpg"},
        {"*.png", "*.gif", "", "*.png"},
        {"*.bmp", "my.shot.gif", "", "my.bmp"},
        {"*.tif", "my.shot.gif", "", "my.tif"},
        {"*.*", "shot.gif", "", "shot.*"},
        {"*.*", "*.jpg", "", "*.*"},
        {"*.png", "*.*", "", "*.png"},
        // No "." and no OK yet in this run: the type replaces the name.
        {"*.jpg", "shot", "", "*.jpg"},
        {"*.jpg", "shot", "   ", "*.jpg"},
        {"*.jpg", "", "", "*.jpg"},
        // No "." after an OK: the extension is added.
        {"*.jpg", "shot", "/tmp/x.gif", "shot.jpg"},
        {"*.jpg", "", "/tmp/x.gif", ".jpg"},
        {"*.*", "shot", "/tmp/x.gif", "shot.*.*"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nameForType(c.type, c.name, c.savedPath), QString::fromLatin1(c.expected))
            << c.type << " " << c.name << " [" << c.savedPath << "]";
    }
}

// The three characters are counted after the last dot with blanks included, so "shot.g f" passes,
// while "shot.gif " has four and fails.
TEST(OkRules, ExtensionTestLooksAtTheUntrimmedName) {
    const struct {
        const char* name;
        bool passes;
    } cases[] = {
        {"shot.gif", true},
        {"  shot.gif", true},
        {".bmp", true},
        {"a.bcd", true},
        {"shot.g f", true},
        {"shot.gif ", false},
        {"shot.jpeg", false},
        {"shot.*", false},
        {"shot", false},
        {"abc", false},
        {"", false},
        // The extension follows the last "." of the file's own name; folders never count.
        {"shot.v2.png", true},
        {"my.shot.gif", true},
        {"a.b.c", false},
        {"shot.png.v2", false},
        {"/my.pics/shot.png", true},
        {"my.shots/a.png", true},
        {"~/my.shots/a.png", true},
        {"/my.pics/shot", false},
        {"sub.png/shot", false},
        {"shot.png/", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hasThreeCharacterExtension(QString::fromLatin1(c.name)), c.passes) << c.name;
    }
}

// Leading blanks go before the name is examined, so an absolute name behind blanks still replaces
// the folder. A folder ending in a slash, as "/" itself does, gets no second one.
TEST(OkRules, BuildsTheFullPath) {
    const struct {
        const char* folder;
        const char* name;
        const char* expected;
    } cases[] = {
        {"/pics", "shot.gif", "/pics/shot.gif"},
        {"/", "shot.gif", "/shot.gif"},
        {"/pics/", "shot.gif", "/pics/shot.gif"},
        {"/pics", "  shot.gif", "/pics/shot.gif"},
        {"/pics", "sub/shot.gif", "/pics/sub/shot.gif"},
        {"/pics", "/out/shot.png", "/out/shot.png"},
        {"/pics", "  /out/shot.png", "/out/shot.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(buildSavedPath(c.folder, c.name), QString::fromLatin1(c.expected)) << c.name;
    }
    EXPECT_EQ(output::saveFailureMessage("No such file or directory", "/x/shot.gif"),
              QStringLiteral("No such file or directory File=/x/shot.gif"));
}

TEST(OkRules, RefusesControlCharactersAnywhereInTheName) {
    const struct {
        // A QString and not a char pointer as in the other tables, because the case with QChar(0)
        // would end a C string at its first character.
        QString name;
        bool refused;
    } cases[] = {
        {QStringLiteral("shot.png"), false},
        {QStringLiteral("  my shot.png "), false},
        {QStringLiteral("caf\u00e9/\u5199\u771f.png"), false},
        {QStringLiteral("shot\n.png"), true},
        {QStringLiteral("shot.png\n"), true},
        {QStringLiteral("\nshot.png"), true},
        {QStringLiteral("sh\tot.png"), true},
        {QStringLiteral("shot\r.png"), true},
        {QString(QChar(0)) + QStringLiteral("shot.png"), true},
        {QStringLiteral("shot\x7f.png"), true},     // DEL
        {QStringLiteral("shot\u0085.png"), true},   // next line
        {QStringLiteral("shot\u2028.png"), true},   // line separator
        {QStringLiteral("shot\u2029.png"), true},   // paragraph separator
        {QStringLiteral("\x1b[31mshot.png"), true}, // a terminal escape
    };
    for (const auto& c : cases) {
        EXPECT_EQ(output::hasControlCharacters(c.name), c.refused) << c.name.toStdString();
    }
}

TEST(OkRules, LeadingTildeSlashIsTheHomeFolder) {
    const struct {
        const char* name;
        const char* home;
        const char* folder;
        const char* expected;
    } cases[] = {
        {"~/x.png", "/home/me", "/pics", "/home/me/x.png"},
        {"~/shots/a.png", "/home/me/", "/pics", "/home/me/shots/a.png"},
        {"~/x.png", "/", "/pics", "/x.png"},
        // Only a leading "~/" counts; anything else keeps its meaning.
        {"~x.png", "/home/me", "/pics", "/pics/~x.png"},
        {"~other/x.png", "/home/me", "/pics", "/pics/~other/x.png"},
        {"a/~/x.png", "/home/me", "/pics", "/pics/a/~/x.png"},
        {"/out/~/x.png", "/home/me", "/pics", "/out/~/x.png"},
    };
    for (const auto& c : cases) {
        // The home folder is put in first, which makes the name absolute, so buildSavedPath drops
        // the folder. In the other order the name would already be "/pics/~/x.png" and no longer
        // start with "~/".
        EXPECT_EQ(buildSavedPath(c.folder, output::expandHome(c.name, c.home)),
                  QString::fromLatin1(c.expected))
            << c.name;
    }
    // The extension rule is the same for a name that starts in the home folder.
    EXPECT_TRUE(hasThreeCharacterExtension(QStringLiteral("~/x.png")));
    // The folder ".shots" has a dot of its own, but only the file's name is looked at; in the next
    // case ".png" is a folder and the file "x" has no extension.
    EXPECT_TRUE(hasThreeCharacterExtension(QStringLiteral("~/.shots/x.png")));
    EXPECT_FALSE(hasThreeCharacterExtension(QStringLiteral("~/.png/x")));
}

TEST(SaveRules, FormatKeyAndDrives) {
    EXPECT_EQ(output::formatKey("/a/shot.Gif"), QStringLiteral("GIF"));
    EXPECT_EQ(output::formatKey("/a/SHOT.jpg"), QStringLiteral("JPG"));
    // The key is the last three characters in capitals, whatever they are, so it names a format
    // only for a path that has a three-character extension.
    EXPECT_EQ(output::formatKey("/a/b.c"), QStringLiteral("B.C"));
    EXPECT_EQ(output::scratchPath("/opt/skrimo/"), QStringLiteral("/opt/skrimo/temp.bmp"));

    // A drive holds a folder only when the match ends at a whole path part, and a nearer drive is
    // preferred to "/": "/media/usb2/pics" also begins with the text "/media/usb" but belongs to
    // "/media/usb2", and "/media/usbx" falls back to "/".
    const QStringList drives{"/", "/media/usb", "/media/usb2"};
    EXPECT_EQ(output::driveOfFolder("/home/me", drives), QStringLiteral("/"));
    EXPECT_EQ(output::driveOfFolder("/media/usb", drives), QStringLiteral("/media/usb"));
    EXPECT_EQ(output::driveOfFolder("/media/usb2/pics", drives), QStringLiteral("/media/usb2"));
    EXPECT_EQ(output::driveOfFolder("/media/usbx", drives), QStringLiteral("/"));
}

} // namespace
