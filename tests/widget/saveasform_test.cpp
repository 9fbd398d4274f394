/*
 * Drives the Save As dialog through a full main window on a null platform, mostly with simulated
 * keys and clicks. The fixture makes a temporary folder with a few known files the current one and
 * pastes a picture from the in-memory clipboard into the main window. Each test then opens the
 * dialog from the menu and compares its widgets, the stored SavedPath, the recorded messages or
 * the files on disk with what is expected. Recorded messages pile up until a test clears them, so
 * loops over several cases clear them before each one.
 */
#include "app/app_state.h"
#include "app/mainform.h"
#include "host/form_geometry.h"
#include "host/imaging/image_man.h"
#include "output/file_list.h"
#include "output/folder_list.h"
#include "output/saveasform.h"
#include "tests/support/external_tool.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/null_platform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Red and green stay below 256 (39 * 6 = 234, 29 * 8 = 232), so each pixel has its own pair of
// them and the picture has 40 * 30 = 1200 colours, too many for a 256-colour palette.
QImage picture() {
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) % 256));
        }
    }
    return image;
}

// ASSERT_TRUE needs a function returning void and leaves only this helper: after a failed open the
// calling test is marked as failed but still runs on.
void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A file that cannot be opened reads as empty, so compare the result with non-empty content only.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SaveasformTest : public testing::Test {
protected:
    // The tests compare the paths that the dialog shows with folder, so it is made canonical: a
    // temporary folder may be reached through a symbolic link, which the current path would show
    // resolved. AppFolder is put inside the temporary folder as well, so what is written there is
    // removed with it. The clipboard has to be filled before PasteClipboard reads it.
    void SetUp() override {
        previousFolder = QDir::currentPath();
        folder = QDir(dir.path()).canonicalPath();
        QDir::setCurrent(folder);
        writeFile(folder + "/b.gif", "x");
        writeFile(folder + "/a.txt", "x");
        writeFile(folder + "/noextension", "x");
        QDir(folder).mkdir("sub");
        mainform.load();
        state.AppFolder = folder + "/app/";
        QDir().mkpath(state.AppFolder);
        mainform.show();
        platform.memoryClipboard.content = picture();
        mainform.ImageMan1->PasteClipboard();
    }
    // The current folder belongs to the whole process. It is restored here, before dir is
    // destroyed and deletes the folder that the process would otherwise still stand in.
    void TearDown() override { QDir::setCurrent(previousFolder); }

    // Gives the first Saveasform among the main window's children, or null. EXPECT_NE does not
    // stop the test, so callers assert the result before they use it.
    Saveasform* open() {
        mainform.mnuSave->trigger();
        auto* form = mainform.findChild<Saveasform*>();
        EXPECT_NE(form, nullptr);
        return form;
    }
    static QStringList listed(const QListWidget* list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) {
            items << list->item(i)->text();
        }
        return items;
    }
    // The old text is cleared in code, but the new name arrives as single key presses, so the box
    // passes through every shorter prefix of it.
    void typeName(Saveasform* form, const QString& name) {
        form->Filenamebox->clear();
        QTest::keyClicks(form->Filenamebox, name);
    }
    // Moves the type list's selection with the keyboard, as a user would.
    void chooseType(Saveasform* form, int index) {
        // Home goes to entry 0 and each Down moves one further, so index counts from zero: 6 ends
        // at "*.png". The entries on the way are selected too, and their change handling runs as
        // well.
        form->Typelist->setFocus();
        QTest::keyClick(form->Typelist, Qt::Key_Home);
        for (int i = 0; i < index; ++i) {
            QTest::keyClick(form->Typelist, Qt::Key_Down);
        }
    }
    void clickOk(Saveasform* form) { QTest::mouseClick(form->Thebutton[0], Qt::LeftButton); }
    QStringList messages() const {
        QStringList texts;
        for (const auto& m : platform.recordedMessages.shown) {
            texts << m.text;
        }
        return texts;
    }

    // Members are built in this order and destroyed in reverse. The window is constructed from
    // state and platform, so both must stand before it and outlive it, and dir goes last of all.
    QTemporaryDir dir;
    QString folder;
    QString previousFolder;
    testing_support::NullPlatform platform;
    AppState state;
    Mainform mainform{state, platform};
};

TEST_F(SaveasformTest, FirstOpening) {
    Saveasform* form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Save As"));
    // Centred on the 1024 x 768 screen: (15360 - 6975) / 2 rounds to even.
    EXPECT_EQ(form->form().left(), 4192);
    // The height works out evenly: 768 pixels at 15 units each are 11520, and (11520 - 3420) / 2 =
    // 4050.
    EXPECT_EQ(form->form().top(), 4050);
    EXPECT_EQ(form->form().width(), 6975);
    EXPECT_EQ(form->form().height(), 3420);

    QStringList types;
    for (int i = 0; i < form->Typelist->count(); ++i) {
        types << form->Typelist->itemText(i);
    }
    EXPECT_EQ(types,
              (QStringList{"*.bmp", "*.gif", "*.jpg", "*.tif", "*.pcx", "*.dcx", "*.png", "*.*"}));
    EXPECT_EQ(form->Typelist->currentText(), QStringLiteral("*.gif"));
    EXPECT_EQ(form->Filenamebox->text(), QStringLiteral("*.gif"));
    // The file list starts unfiltered although "*.gif" is the selected type, and "*.*" also
    // matches a name without a dot. Only choosing a type narrows the list.
    EXPECT_EQ(form->File1->pattern(), QStringLiteral("*.*"));
    EXPECT_EQ(listed(form->File1), (QStringList{"a.txt", "b.gif", "noextension"}));
    EXPECT_EQ(form->Label3->text(), folder);
    EXPECT_EQ(form->Dir1->path(), folder);
    EXPECT_FALSE(form->Checkbox16->isChecked());
    EXPECT_EQ(form->Checkbox16->text(), QStringLiteral("Save as 16-color bitmap"));
    EXPECT_EQ(form->Thebutton[0]->text(), QStringLiteral("OK"));
    EXPECT_EQ(form->Thebutton[1]->text(), QStringLiteral("Cancel"));
    // In a Qt dialog either property would let Return in the name box press OK.
    EXPECT_FALSE(form->Thebutton[0]->isDefault() || form->Thebutton[0]->autoDefault());
    EXPECT_EQ(form->Label1->text(), QStringLiteral("FileName:"));
    EXPECT_EQ(form->Label5->text(), QStringLiteral("Save File as Type:"));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("Directories:"));
    EXPECT_EQ(form->Label4->text(), QStringLiteral("Drives:"));
    EXPECT_EQ(form->Drive1->itemText(0), QStringLiteral("/"));
    EXPECT_EQ(form->Filenamebox->geometry(), QRect(4, 36, 161, 21)); // 60, 540, 2415 x 315
    EXPECT_EQ(form->Checkbox16->geometry(), QRect(356, 132, 89, 49));
    // Enter and Escape do nothing of their own.
    QTest::keyClick(form, Qt::Key_Escape);
    QTest::keyClick(form->Filenamebox, Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(SaveasformTest, CreatedOnceThenOnlyHidden) {
    Saveasform* form = open();
    ASSERT_NE(form, nullptr);
    chooseType(form, 6);
    // The name is typed after the type is chosen because a change of type rewrites the name box.
    typeName(form, QStringLiteral("kept.png"));
    form->Checkbox16->setChecked(true);
    form->Dir1->setPath(folder + "/sub");
    form->form().setLeft(300);
    QTest::mouseClick(form->Thebutton[1], Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(state.SavedPath.isEmpty());

    EXPECT_EQ(open(), form);
    EXPECT_EQ(mainform.findChildren<Saveasform*>().size(), 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Typelist->currentText(), QStringLiteral("*.png"));
    EXPECT_EQ(form->Filenamebox->text(), QStringLiteral("kept.png"));
    EXPECT_TRUE(form->Checkbox16->isChecked());
    EXPECT_EQ(form->Label3->text(), folder + "/sub");
    EXPECT_EQ(form->form().left(), 300);
    // The main window stays usable meanwhile.
    EXPECT_TRUE(mainform.isEnabled());
}

TEST_F(SaveasformTest, TypeRuleInTheDialog) {
    Saveasform* form = open();
    ASSERT_NE(form, nullptr);
    const struct {
        int type;
        const char* expected;
    } steps[] = {{2, "*.jpg"}, {7, "*.*"}, {6, "*.png"}};
    for (const auto& s : steps) {
        chooseType(form, s.type);
        EXPECT_EQ(form->Filenamebox->text(), QString::fromLatin1(s.expected));
        EXPECT_EQ(form->File1->pattern(), form->Typelist->currentText());
    }
    // The last step chose "*.png", and the folder holds no such file.
    EXPECT_EQ(listed(form->File1), QStringList{});
    chooseType(form, 1);
    EXPECT_EQ(listed(form->File1), QStringList{"b.gif"});

    // Before any OK a name without "." is replaced; after an OK that passed the extension
    // test, even one whose save failed, the extension is added.
    typeName(form, QStringLiteral("shot"));
    chooseType(form, 2);
    EXPECT_EQ(form->Filenamebox->text(), QStringLiteral("*.jpg"));
    typeName(form, QStringLiteral("missing/shot.gif"));
    clickOk(form);
    ASSERT_EQ(platform.recordedMessages.shown.size(), 1);
    typeName(form, QStringLiteral("shot"));
    // The list already stands at "*.jpg". Going through Home and back makes the selection change,
    // so the name is worked on again: "shot" gains an extension on the way and ends with ".jpg".
    chooseType(form, 2);
    EXPECT_EQ(form->Filenamebox->text(), QStringLiteral("shot.jpg"));
    typeName(form, QStringLiteral("my.shot.gif"));
    chooseType(form, 3);
    // The name is cut at its first dot, not its last, so "shot" is lost along with "gif".
    EXPECT_EQ(form->Filenamebox->text(), QStringLiteral("my.tif"));
}

TEST_F(SaveasformTest, OkChecksTheExtensionAndBuildsThePath) {
    const QString elsewhere = QDir(dir.path()).canonicalPath() + "/out";
    QDir().mkpath(elsewhere);
    // Leading spaces are dropped, a relative name is joined to the current folder, and an absolute
    // one is used as it is. A trailing space counts as part of the extension and gets the name
    // refused, and so do a four-letter ending, a wildcard and a dot in a folder's name, as in
    // "/my.pics/shot.png".
    const struct {
        QString typed;
        QString savedPath; // empty: refused with the extension message
    } cases[] = {
        {"shot.gif", folder + "/shot.gif"},
        {"  two.gif", folder + "/two.gif"},
        {".bmp", folder + "/.bmp"},
        {"sub/inner.png", folder + "/sub/inner.png"},
        {elsewhere + "/abs.png", elsewhere + "/abs.png"},
        {"  " + elsewhere + "/abs2.tif", elsewhere + "/abs2.tif"},
        {"shot.gif ", {}},
        {"shot.jpeg", {}},
        {"shot.*", {}},
        {"shot", {}},
        {"abc", {}},
        {"/my.pics/shot.png", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A successful save hides the dialog, so each case opens it again. A refused one left it
        // visible, and opening it once more does no harm.
        Saveasform* form = open();
        ASSERT_NE(form, nullptr);
        platform.recordedMessages.shown.clear();
        const QString before = state.SavedPath;
        typeName(form, c.typed);
        clickOk(form);
        if (c.savedPath.isEmpty()) {
            EXPECT_EQ(messages(), QStringList{"Please specify the File Format (file extension)"});
            EXPECT_EQ(platform.recordedMessages.shown.value(0).icon,
                      host::MessageIcon::Exclamation);
            EXPECT_TRUE(form->isVisible());
            // A refused name must not disturb the path left by an earlier successful case.
            EXPECT_EQ(state.SavedPath, before);
            EXPECT_EQ(form->Filenamebox->text(), c.typed);
        } else {
            EXPECT_EQ(messages(), QStringList{});
            EXPECT_EQ(state.SavedPath, c.savedPath);
            EXPECT_FALSE(form->isVisible());
            EXPECT_TRUE(QFile::exists(c.savedPath));
            EXPECT_EQ(mainform.windowTitle(), "Saved to " + c.savedPath);
            EXPECT_EQ(mainform.statusText(), QString());
        }
    }
}

TEST_F(SaveasformTest, DoubleClickSavesOverTheListedFile) {
    Saveasform* form = open();
    ASSERT_NE(form, nullptr);
    writeFile(folder + "/old.png", "not a picture yet");
    // The file was created after the dialog had read the folder, so the list does not know it yet.
    form->File1->refresh();
    const auto found = form->File1->findItems("old.png", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    const QRect place = form->File1->visualItemRect(found.first());
    QTest::mouseClick(form->File1->viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(form->Filenamebox->text(), QStringLiteral("old.png"));
    QTest::mouseDClick(form->File1->viewport(), Qt::LeftButton, {}, place.center());
    // Saving over an existing file asks no question: any prompt would be among the recorded
    // messages.
    EXPECT_EQ(messages(), QStringList{});
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(testing_support::identify("%m %wx%h", folder + "/old.png"),
              QStringLiteral("PNG 40x30"));
}

TEST_F(SaveasformTest, FailedSavesReportThePathAndChangeNothing) {
    writeFile(folder + "/big.bmp", "the old picture");
    writeFile(folder + "/plain", "a plain file");
    const struct {
        QString typed;
        QString path;
        QString error;
        bool limitFileSize;
    } cases[] = {
        {"nosuch/shot.png", folder + "/nosuch/shot.png", "No such file or directory", false},
        // A folder path through a plain file: nobody may create files there, and the error
        // is the same on every machine (also as root, or with a read-only /sys).
        {"plain/shot.png", folder + "/plain/shot.png", "Not a directory", false},
        {"shot.xyz", folder + "/shot.xyz", "Unsupported file format \".xyz\"", false},
        // A write that fails half way, as on a full disk.
        {"big.bmp", folder + "/big.bmp", "File too large", true},
    };
    Saveasform* form = open();
    ASSERT_NE(form, nullptr);
    // A successful save puts "Saved to" and the path in the title, so a known title shows that a
    // failed one left it alone.
    mainform.setWindowTitle("Skrimo v4.1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        platform.recordedMessages.shown.clear();
        typeName(form, c.typed);
        {
            // The limit lasts only as long as this block. It covers the click on OK and is lifted
            // before the checks below, so other writes are not cut short.
            std::optional<testing_support::FileSizeLimit> limit;
            if (c.limitFileSize) {
                // With 1200 colours the bitmap needs at least 3 bytes a pixel, 3600 in all, so the
                // write runs into the limit part of the way.
                limit.emplace(1000);
            }
            clickOk(form);
        }
        EXPECT_EQ(messages(), QStringList{c.error + " File=" + c.path});
        EXPECT_TRUE(form->isVisible());
        // Unlike a refused extension, a save that fails still leaves its path in SavedPath.
        EXPECT_EQ(state.SavedPath, c.path);
        EXPECT_EQ(mainform.windowTitle(), QStringLiteral("Skrimo v4.1"));
        // No file may appear at the failed path. big.bmp is left out because it was there before.
        EXPECT_FALSE(QFile::exists(c.path) && c.path != folder + "/big.bmp");
    }
    EXPECT_EQ(readFile(folder + "/big.bmp"), QByteArray("the old picture"));
    // Nothing half-written stays behind.
    EXPECT_EQ(QDir(folder).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList{});
    // Cancel then closes the dialog without any further change.
    QTest::mouseClick(form->Thebutton[1], Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(mainform.windowTitle(), QStringLiteral("Skrimo v4.1"));
}

TEST_F(SaveasformTest, FoldersAndDrives) {
    Saveasform* form = open();
    ASSERT_NE(form, nullptr);
    writeFile(folder + "/sub/inside.png", "x");
    // A single click only selects a folder entry.
    const auto sub = form->Dir1->findItems("sub", Qt::MatchEndsWith);
    // The search goes by the end of the entry's text, so other folders could match as well; a
    // single hit makes first() the right one.
    ASSERT_EQ(sub.size(), 1);
    const QRect place = form->Dir1->visualItemRect(sub.first());
    QTest::mouseClick(form->Dir1->viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(form->Dir1->path(), folder);
    // Opening it makes it current and the file list and path label follow.
    QTest::mouseDClick(form->Dir1->viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(form->Dir1->path(), folder + "/sub");
    EXPECT_EQ(form->Label3->text(), folder + "/sub");
    EXPECT_EQ(listed(form->File1), QStringList{"inside.png"});

    // A drive that cannot be read keeps the previous one and says why.
    const QString drive = form->Drive1->currentText();
    form->Drive1->addItem("/no/such/drive");
    form->Drive1->setFocus();
    // The added entry is the last one, so End selects it.
    QTest::keyClick(form->Drive1, Qt::Key_End);
    EXPECT_EQ(messages(),
              QStringList{"The drive /no/such/drive cannot be read: No such file or directory"});
    EXPECT_EQ(form->Drive1->currentText(), drive);
    EXPECT_EQ(form->Dir1->path(), folder + "/sub");
    EXPECT_TRUE(form->isVisible());
}

} // namespace
