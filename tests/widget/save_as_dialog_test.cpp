#include "app/app_settings.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "capture/capturer.h"
#include "host/imaging/held_image.h"
#include "host/ui/form_geometry.h"
#include "output/file_list.h"
#include "output/folder_list.h"
#include "output/save_as_dialog.h"
#include "output/save_as_rules.h"
#include "tests/support/external_tool.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/find_control.h"
#include "tests/support/null_platform.h"
#include "tests/support/system_error_text.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

namespace {

using testing_support::control;
using testing_support::systemErrorText;

// Red follows x and green follows y, so no two of the 1200 pixels share a colour; the largest
// values are 39 * 6 = 234 and 29 * 8 = 232, within a byte. The "PNG 40x30" checks below depend on
// this size.
QImage picture() {
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) % 256));
        }
    }
    return image;
}

// Replaces whatever the file held. A failed ASSERT here returns from this helper only, so the
// calling test is marked failed but runs on. The file is flushed and closed when f goes out of
// scope.
void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A file that cannot be opened gives the same empty result as an empty file, so compare the result
// with non-empty content.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The dialog's controls, found by their object names.
struct SaveAsControls {
    // Takes the pointers once. They stay usable after the dialog is closed and opened again,
    // because closing hides the dialog and the same object comes back.
    explicit SaveAsControls(const output::SaveAsDialog* dialog)
        : fileNameLabel(control<QLabel>(dialog, "fileNameLabel"))
        , fileNameBox(control<QLineEdit>(dialog, "fileNameBox"))
        , fileList(control<output::FileList>(dialog, "fileList"))
        , fileTypeLabel(control<QLabel>(dialog, "fileTypeLabel"))
        , fileTypeList(control<QComboBox>(dialog, "fileTypeList"))
        , foldersLabel(control<QLabel>(dialog, "foldersLabel"))
        , currentFolderLabel(control<QLabel>(dialog, "currentFolderLabel"))
        , folderList(control<output::FolderList>(dialog, "folderList"))
        , drivesLabel(control<QLabel>(dialog, "drivesLabel"))
        , driveList(control<QComboBox>(dialog, "driveList"))
        , okButton(control<QPushButton>(dialog, "okButton"))
        , cancelButton(control<QPushButton>(dialog, "cancelButton"))
        , sixteenColorsCheckBox(control<QCheckBox>(dialog, "sixteenColorsCheckBox")) {}

    // The initialisers above follow this order, which is the order in which C++ runs them; keep
    // the two in step when adding a control.
    QLabel* fileNameLabel;
    QLineEdit* fileNameBox;
    output::FileList* fileList;
    QLabel* fileTypeLabel;
    QComboBox* fileTypeList;
    QLabel* foldersLabel;
    QLabel* currentFolderLabel;
    output::FolderList* folderList;
    QLabel* drivesLabel;
    QComboBox* driveList;
    QPushButton* okButton;
    QPushButton* cancelButton;
    QCheckBox* sixteenColorsCheckBox;
};

// The order of the members matters: folder needs dir, settings needs folder and platform, and the
// main window is built from settings, platform and the held image. Destruction runs the other way,
// so the window goes first and the temporary folder last.
class SaveAsDialogTest : public testing::Test {
protected:
    // The working directory changes before the window is loaded and the dialog first opened, since
    // the tests expect the dialog to start in this folder. The three files and "sub" are what the
    // listing checks count on: another file here would break the exact list in FirstOpening.
    void SetUp() override {
        previousFolder = QDir::currentPath();
        QDir::setCurrent(folder);
        writeFile(folder + "/b.gif", "x");
        writeFile(folder + "/a.txt", "x");
        writeFile(folder + "/noextension", "x");
        QDir(folder).mkdir("sub");
        mainWindow.load();
        QDir().mkpath(settings.appFolder);
        mainWindow.show();
        // The tests save this picture, and it is set on the same held image that the window was
        // given.
        heldImage.paste(picture());
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time that folder is deleted. The working directory belongs to the whole process and would
    // otherwise carry over into the next test.
    void TearDown() override { QDir::setCurrent(previousFolder); }

    // Goes through the action, as the menu does, and then looks for the dialog among the window's
    // children. It uses EXPECT because ASSERT cannot be used in a function that returns a value;
    // callers test the pointer themselves.
    output::SaveAsDialog* open() {
        control<QAction>(&mainWindow, "saveAction")->trigger();
        auto* dialog = mainWindow.findChild<output::SaveAsDialog*>();
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    static QStringList listed(const QListWidget* list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) {
            items << list->item(i)->text();
        }
        return items;
    }
    // Clears first, because the key clicks would otherwise add to the name left from the previous
    // use. The name arrives as separate key events, so whatever the box does on a change happens
    // letter by letter.
    static void typeName(const SaveAsControls& ui, const QString& name) {
        ui.fileNameBox->clear();
        QTest::keyClicks(ui.fileNameBox, name);
    }
    // Moves the type list's selection with the keyboard, as a user would.
    static void chooseType(const SaveAsControls& ui, int index) {
        // Home goes to entry 0 and each Down moves one further, so the selection passes through
        // the entries between: index 2 goes by way of "*.bmp" and "*.gif" to "*.jpg". Choosing the
        // type that is already current therefore still produces changes, unless it is entry 0.
        ui.fileTypeList->setFocus();
        QTest::keyClick(ui.fileTypeList, Qt::Key_Home);
        for (int i = 0; i < index; ++i) {
            QTest::keyClick(ui.fileTypeList, Qt::Key_Down);
        }
    }
    static void clickOk(const SaveAsControls& ui) {
        QTest::mouseClick(ui.okButton, Qt::LeftButton);
    }
    // Gives the texts recorded since the list was last cleared, oldest first. Comparing the whole
    // list also catches an unexpected extra message.
    QStringList messages() const {
        QStringList texts;
        for (const auto& m : platform.recordedMessages.shown) {
            texts << m.text;
        }
        return texts;
    }

    QTemporaryDir dir;
    // Links in the temporary path are resolved, because the tests compare this string exactly with
    // paths the dialog derives from the working directory.
    QString folder = QDir(dir.path()).canonicalPath();
    QString previousFolder;
    testing_support::NullPlatform platform;
    // The program as if its executable were in <folder>/app.
    AppSettings settings =
        startup::readSettings(folder + "/app/skrimo", platform.fixedScreen.twipsPerPixelX(),
                              platform.fixedScreen.twipsPerPixelY());
    host::HeldImage heldImage;
    MainWindow mainWindow{settings, platform, heldImage};
};

TEST_F(SaveAsDialogTest, FirstOpening) {
    output::SaveAsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const SaveAsControls ui(dialog);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("saveAsDialog"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save As"));
    // Centred on the 1024 x 768 screen: (15360 - 6975) / 2 rounds to even.
    EXPECT_EQ(dialog->form().left(), 4192);
    // Vertically 768 pixels at 15 twips are 11520, and (11520 - 3420) / 2 is exactly 4050, with no
    // rounding.
    EXPECT_EQ(dialog->form().top(), 4050);
    EXPECT_EQ(dialog->form().width(), 6975);
    EXPECT_EQ(dialog->form().height(), 3420);

    // The order counts as well as the content, since chooseType selects by position: 1 is "*.gif",
    // 3 is "*.tif", 6 is "*.png" and 7 is "*.*".
    QStringList types;
    for (int i = 0; i < ui.fileTypeList->count(); ++i) {
        types << ui.fileTypeList->itemText(i);
    }
    EXPECT_EQ(types,
              (QStringList{"*.bmp", "*.gif", "*.jpg", "*.tif", "*.pcx", "*.dcx", "*.png", "*.*"}));
    EXPECT_EQ(ui.fileTypeList->currentText(), QStringLiteral("*.gif"));
    EXPECT_EQ(ui.fileNameBox->text(), QStringLiteral("*.gif"));
    // At first the list does not follow the selected type: it shows everything, which is why a.txt
    // is listed beside b.gif. TypeRuleInTheDialog checks that the pattern follows once a type is
    // chosen.
    EXPECT_EQ(ui.fileList->pattern(), QStringLiteral("*.*"));
    EXPECT_EQ(listed(ui.fileList), (QStringList{"a.txt", "b.gif", "noextension"}));
    EXPECT_EQ(ui.currentFolderLabel->text(), folder);
    EXPECT_EQ(ui.folderList->path(), folder);
    EXPECT_FALSE(ui.sixteenColorsCheckBox->isChecked());
    EXPECT_EQ(ui.sixteenColorsCheckBox->text(), QStringLiteral("Save as 16-color bitmap"));
    EXPECT_EQ(ui.okButton->text(), QStringLiteral("OK"));
    EXPECT_EQ(ui.cancelButton->text(), QStringLiteral("Cancel"));
    // Enter must reach OK without Qt's default button mechanism; the next test checks that it
    // does.
    EXPECT_FALSE(ui.okButton->isDefault() || ui.okButton->autoDefault());
    EXPECT_EQ(ui.fileNameLabel->text(), QStringLiteral("FileName:"));
    EXPECT_EQ(ui.fileTypeLabel->text(), QStringLiteral("Save File as Type:"));
    EXPECT_EQ(ui.foldersLabel->text(), QStringLiteral("Directories:"));
    EXPECT_EQ(ui.drivesLabel->text(), QStringLiteral("Drives:"));
    EXPECT_EQ(ui.driveList->itemText(0), QStringLiteral("/"));
    // The form is laid out in twips, 15 to a pixel: 60 / 15 = 4, 540 / 15 = 36, 2415 / 15 = 161
    // and 315 / 15 = 21.
    EXPECT_EQ(ui.fileNameBox->geometry(), QRect(4, 36, 161, 21)); // 60, 540, 2415 x 315
    EXPECT_EQ(ui.sixteenColorsCheckBox->geometry(), QRect(356, 132, 89, 49));
}

// Esc is Cancel and Enter is OK, from whichever control has the focus; Enter on a focused
// button presses that button, and Enter in a list stays with the list.
TEST_F(SaveAsDialogTest, EscCancelsAndEnterPressesOk) {
    struct Case {
        const char* name;
        Qt::Key key;
        const char* focus; // the control's object name
        bool saves;
    };
    const Case cases[] = {{"Esc in the name box", Qt::Key_Escape, "fileNameBox", false},
                          {"Esc on the type list", Qt::Key_Escape, "fileTypeList", false},
                          {"Enter in the name box", Qt::Key_Return, "fileNameBox", true},
                          {"keypad Enter on the drives", Qt::Key_Enter, "driveList", true},
                          {"Enter on Cancel", Qt::Key_Return, "cancelButton", false}};
    for (const Case& c : cases) {
        output::SaveAsDialog* dialog = open();
        ASSERT_NE(dialog, nullptr);
        const SaveAsControls ui(dialog);
        // Two of the cases save under this name, so a leftover file would make a later case that
        // must not save look as if it had.
        QFile::remove(folder + "/keys.png");
        typeName(ui, QStringLiteral("keys.png"));
        // Looked up as a plain QWidget, because the cases name controls of different classes.
        auto* focus = dialog->findChild<QWidget*>(QString::fromLatin1(c.focus));
        ASSERT_NE(focus, nullptr) << c.name;
        focus->setFocus();
        QTest::keyClick(focus, c.key);
        EXPECT_FALSE(dialog->isVisible()) << c.name;
        EXPECT_EQ(QFile::exists(folder + "/keys.png"), c.saves) << c.name;
    }
    // The last case closed the dialog, so it is opened again. Here Enter must leave it open.
    output::SaveAsDialog* dialog = open();
    const SaveAsControls ui(dialog);
    ui.folderList->setFocus();
    QTest::keyClick(ui.folderList, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible()) << "Enter in the folder list";
}

TEST_F(SaveAsDialogTest, CreatedOnceThenOnlyHidden) {
    output::SaveAsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const SaveAsControls ui(dialog);
    chooseType(ui, 6);
    typeName(ui, QStringLiteral("kept.png"));
    ui.sixteenColorsCheckBox->setChecked(true);
    ui.folderList->setPath(folder + "/sub");
    dialog->form().setLeft(300);
    QTest::mouseClick(ui.cancelButton, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // Stays empty because OK has not been pressed since the dialog was created.
    EXPECT_TRUE(dialog->savedPath().isEmpty());

    // The same pointer must come back, and the values checked next must be those set before
    // Cancel, including the form's moved left edge: reopening does not centre it again.
    EXPECT_EQ(open(), dialog);
    EXPECT_EQ(mainWindow.findChildren<output::SaveAsDialog*>().size(), 1);
    EXPECT_EQ(mainWindow.saveAsDialog(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(ui.fileTypeList->currentText(), QStringLiteral("*.png"));
    EXPECT_EQ(ui.fileNameBox->text(), QStringLiteral("kept.png"));
    EXPECT_TRUE(ui.sixteenColorsCheckBox->isChecked());
    EXPECT_EQ(ui.currentFolderLabel->text(), folder + "/sub");
    EXPECT_EQ(dialog->form().left(), 300);
    // The main window stays usable meanwhile.
    EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(SaveAsDialogTest, TypeRuleInTheDialog) {
    output::SaveAsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const SaveAsControls ui(dialog);
    const struct {
        int type;
        const char* expected;
    } steps[] = {{2, "*.jpg"}, {7, "*.*"}, {6, "*.png"}};
    for (const auto& s : steps) {
        chooseType(ui, s.type);
        EXPECT_EQ(ui.fileNameBox->text(), QString::fromLatin1(s.expected));
        EXPECT_EQ(ui.fileList->pattern(), ui.fileTypeList->currentText());
    }
    // The last step left the type at "*.png" and the folder holds no such file; going to "*.gif"
    // then brings back b.gif alone.
    EXPECT_EQ(listed(ui.fileList), QStringList{});
    chooseType(ui, 1);
    EXPECT_EQ(listed(ui.fileList), QStringList{"b.gif"});

    // Before any OK a name without "." is replaced; after an OK that passed the extension
    // test, even one whose save failed, the extension is added.
    typeName(ui, QStringLiteral("shot"));
    chooseType(ui, 2);
    EXPECT_EQ(ui.fileNameBox->text(), QStringLiteral("*.jpg"));
    // The extension is accepted but the folder "missing" does not exist, so the one message
    // counted below comes from the failed save. This is the OK that switches the rule from
    // replacing to adding.
    typeName(ui, QStringLiteral("missing/shot.gif"));
    clickOk(ui);
    ASSERT_EQ(platform.recordedMessages.shown.size(), 1);
    typeName(ui, QStringLiteral("shot"));
    chooseType(ui, 2);
    EXPECT_EQ(ui.fileNameBox->text(), QStringLiteral("shot.jpg"));
    // The name is cut at its first dot, not its last: "my.shot.gif" becomes "my.tif" and not
    // "my.shot.tif".
    typeName(ui, QStringLiteral("my.shot.gif"));
    chooseType(ui, 3);
    EXPECT_EQ(ui.fileNameBox->text(), QStringLiteral("my.tif"));
}

TEST_F(SaveAsDialogTest, OkChecksTheExtensionAndBuildsThePath) {
    // Lies below the same temporary folder but is typed as a full path, so these cases show that
    // an absolute name is not joined to the current folder. The "my.pics" folders put a dot into
    // the path outside the file name.
    const QString elsewhere = QDir(dir.path()).canonicalPath() + "/out";
    QDir().mkpath(elsewhere + "/my.pics");
    QDir(folder).mkpath("my.pics");
    const struct {
        // Names accepted here end in a dot and three characters, which ".bmp" alone satisfies.
        // Leading spaces are dropped but trailing ones count, so "shot.gif " has four characters
        // after its dot and is refused. In "my.pics/shot" the folder's dot does not help.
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
        {"shot.v2.png", folder + "/shot.v2.png"},
        {elsewhere + "/my.pics/shot.png", elsewhere + "/my.pics/shot.png"},
        {"my.pics/in.bmp", folder + "/my.pics/in.bmp"},
        {"a.b.c", {}},
        {elsewhere + "/my.pics/shot", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        output::SaveAsDialog* dialog = open();
        ASSERT_NE(dialog, nullptr);
        const SaveAsControls ui(dialog);
        platform.recordedMessages.shown.clear();
        // A refused name must leave the last accepted path in place: after abs2.tif is saved, the
        // refused "shot.gif " still leaves abs2.tif here.
        const QString before = dialog->savedPath();
        typeName(ui, c.typed);
        clickOk(ui);
        if (c.savedPath.isEmpty()) {
            EXPECT_EQ(messages(), QStringList{"Please specify the File Format (file extension)"});
            // value(0) gives a default entry when no message was recorded, so the test fails on
            // the comparison instead of reading past the end of the list.
            EXPECT_EQ(platform.recordedMessages.shown.value(0).icon,
                      host::MessageIcon::Exclamation);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->savedPath(), before);
            EXPECT_EQ(ui.fileNameBox->text(), c.typed);
        } else {
            EXPECT_EQ(messages(), QStringList{});
            EXPECT_EQ(dialog->savedPath(), c.savedPath);
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_TRUE(QFile::exists(c.savedPath));
            EXPECT_EQ(mainWindow.windowTitle(), "Saved to " + c.savedPath);
            EXPECT_EQ(mainWindow.statusText(), QString());
        }
    }
}

TEST_F(SaveAsDialogTest, CaptionAndStatusChangeOnlyAfterSuccess) {
    output::SaveAsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const SaveAsControls ui(dialog);
    QSignalSpy saved(dialog, &output::SaveAsDialog::saved);
    // Marker texts that a save would replace; finding them unchanged after a failure shows that
    // neither the caption nor the status was touched.
    mainWindow.setWindowTitle(QStringLiteral("Skrimo v4.1"));
    mainWindow.setStatusText(QStringLiteral("Done! "));
    // Both names pass the extension test and fail later, one for its folder and one for its
    // format, so the save itself is what fails.
    for (const char* failing : {"missing/shot.png", "shot.xyz"}) {
        SCOPED_TRACE(failing);
        platform.recordedMessages.shown.clear();
        typeName(ui, QString::fromLatin1(failing));
        clickOk(ui);
        EXPECT_EQ(messages().size(), 1);
        EXPECT_EQ(mainWindow.windowTitle(), QStringLiteral("Skrimo v4.1"));
        EXPECT_EQ(mainWindow.statusText(), QStringLiteral("Done! "));
        EXPECT_EQ(saved.count(), 0);
    }
    typeName(ui, QStringLiteral("shot.png"));
    clickOk(ui);
    EXPECT_EQ(mainWindow.windowTitle(), "Saved to " + folder + "/shot.png");
    EXPECT_EQ(mainWindow.statusText(), QString());
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.first().first().toString(), folder + "/shot.png");
    // The file is examined independently of the dialog, so the name, the format and the picture's
    // size are all confirmed from the disk.
    EXPECT_EQ(testing_support::identify("%m %wx%h", folder + "/shot.png"),
              QStringLiteral("PNG 40x30"));
}

TEST_F(SaveAsDialogTest, OkRefusesControlCharactersBeforeTheExtensionTest) {
    // The newline comes first whether or not the extension test would pass.
    for (const QString& typed : {QStringLiteral("new\nline.png"), QStringLiteral("tab\t.png"),
                                 QStringLiteral("trailing.png\n")}) {
        SCOPED_TRACE(typed.toStdString());
        output::SaveAsDialog* dialog = open();
        ASSERT_NE(dialog, nullptr);
        const SaveAsControls ui(dialog);
        platform.recordedMessages.shown.clear();
        const QString before = dialog->savedPath();
        // Pasted, as such a name arrives: typing cannot put a newline into the box.
        ui.fileNameBox->clear();
        QGuiApplication::clipboard()->setText(typed);
        QTest::keyClick(ui.fileNameBox, Qt::Key_V, Qt::ControlModifier);
        clickOk(ui);
        // "new\nline.png" would pass the extension test and "trailing.png\n" would not, having
        // four characters after its dot; both must give this message and not the one about the
        // extension.
        EXPECT_EQ(messages(), QStringList{output::controlCharacterMessage()});
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->savedPath(), before);
        EXPECT_EQ(ui.fileNameBox->text(), typed);
        // The wildcards also catch a file saved under an altered name, such as one with the
        // newline dropped or replaced.
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*line*"), QStringLiteral("*tab*"),
                                          QStringLiteral("*trailing*")}),
                  QStringList{});
    }
}

TEST_F(SaveAsDialogTest, DoubleClickSavesOverTheListedFile) {
    output::SaveAsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const SaveAsControls ui(dialog);
    // Written after the dialog has filled its list, hence the refresh below. The content is not an
    // image, so the PNG found at the end can only come from the save.
    writeFile(folder + "/old.png", "not a picture yet");
    ui.fileList->refresh();
    const auto found = ui.fileList->findItems("old.png", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    const QRect place = ui.fileList->visualItemRect(found.first());
    // The item's rectangle is in viewport coordinates, so the clicks go to the viewport and not to
    // the list itself. This first click only fills the name box; the double click saves, with no
    // question about overwriting.
    QTest::mouseClick(ui.fileList->viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(ui.fileNameBox->text(), QStringLiteral("old.png"));
    QTest::mouseDClick(ui.fileList->viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(messages(), QStringList{});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(testing_support::identify("%m %wx%h", folder + "/old.png"),
              QStringLiteral("PNG 40x30"));
}

TEST_F(SaveAsDialogTest, FailedSavesReportThePathAndChangeNothing) {
    writeFile(folder + "/big.bmp", "the old picture");
    writeFile(folder + "/plain", "a plain file");
    const struct {
        QString typed;
        QString path;
        QString error;
        bool limitFileSize;
    } cases[] = {
        {"nosuch/shot.png", folder + "/nosuch/shot.png", systemErrorText(ENOENT), false},
        // A folder path through a plain file: nobody may create files there, and the error
        // is the same on every machine (also as root, or with a read-only /sys).
        {"plain/shot.png", folder + "/plain/shot.png", systemErrorText(ENOTDIR), false},
        {"shot.xyz", folder + "/shot.xyz", "Unsupported file format \".xyz\"", false},
        // A write that fails half way, as on a full disk.
        {"big.bmp", folder + "/big.bmp", systemErrorText(EFBIG), true},
    };
    output::SaveAsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const SaveAsControls ui(dialog);
    mainWindow.setWindowTitle("Skrimo v4.1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        platform.recordedMessages.shown.clear();
        typeName(ui, c.typed);
        {
            // The limit object lives just for the click and is gone before the checks, so it
            // cannot disturb later file work. At 1000 bytes it stops the bitmap part way, as 1200
            // pixels take more than that even at one byte each.
            std::optional<testing_support::FileSizeLimit> limit;
            if (c.limitFileSize) {
                limit.emplace(1000);
            }
            clickOk(ui);
        }
        EXPECT_EQ(messages(), QStringList{c.error + " File=" + c.path});
        EXPECT_TRUE(dialog->isVisible());
        // Unlike a refused name, one that passes the extension test sets the path even though the
        // save then fails.
        EXPECT_EQ(dialog->savedPath(), c.path);
        EXPECT_EQ(mainWindow.windowTitle(), QStringLiteral("Skrimo v4.1"));
        // big.bmp was there beforehand and may remain; for the other cases no file may have
        // appeared.
        EXPECT_FALSE(QFile::exists(c.path) && c.path != folder + "/big.bmp");
    }
    // The failed write must leave the earlier file whole, not cut short at the limit.
    EXPECT_EQ(readFile(folder + "/big.bmp"), QByteArray("the old picture"));
    // Nothing half-written stays behind.
    EXPECT_EQ(QDir(folder).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList{});
    // Cancel then closes the dialog without any further change.
    QTest::mouseClick(ui.cancelButton, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(mainWindow.windowTitle(), QStringLiteral("Skrimo v4.1"));
}

// A JPG save lets events run once; a delayed capture that falls due just then waits until the
// save has finished and the dialog has gone, and only then takes the screen. The file holds the
// picture that was held at OK, and the held image ends as the new capture, as the clipboard.
TEST_F(SaveAsDialogTest, ACaptureThatFallsDueDuringASaveWaitsForIt) {
    // Whether the save reads the scratch file back (a palette picture) or not.
    for (const bool palette : {false, true}) {
        SCOPED_TRACE(palette ? "palette picture" : "true-colour picture");
        heldImage.paste(picture());
        if (palette) {
            heldImage.reduceColors(16, false, true);
        }
        // A reference copy made now, because the held image is replaced by the new capture before
        // the pass ends.
        const QString before = folder + "/before.ppm";
        testing_support::writePpm(heldImage.image(), before);
        // Drops the grab left by the first pass, so that the count of 1 below belongs to this
        // pass.
        platform.fixedScreen.grabs.clear();
        output::SaveAsDialog* dialog = open();
        ASSERT_NE(dialog, nullptr);
        const SaveAsControls ui(dialog);
        typeName(ui, QStringLiteral("shot.jpg"));
        mainWindow.armCapture(capture::CaptureKind::WholeScreen);
        capture::Capturer& capturer = mainWindow.capturer();
        // Falls due at the first turn of the event loop: the one inside the save.
        QTimer::singleShot(0, &capturer, [&capturer] { capturer.triggerNow(); });
        // Called directly instead of through a click, so that no other event handling comes
        // between setting the timer and the save.
        dialog->saveToChosenName();

        EXPECT_TRUE(platform.fixedScreen.grabs.isEmpty()) << "captured inside the save";
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(mainWindow.windowTitle(), "Saved to " + folder + "/shot.jpg");
        // JPG loses detail, so the file is compared by likeness and not pixel by pixel. The
        // reference is the picture held at OK, which would show if the new capture had slipped
        // into the file.
        EXPECT_GE(testing_support::psnr(before, folder + "/shot.jpg"), 40);
        // Keeps the event loop turning until the postponed capture has taken place; without that
        // it would have no chance to run.
        QTRY_COMPARE(platform.fixedScreen.grabs.size(), 1);
        EXPECT_EQ(platform.memoryClipboard.content, platform.fixedScreen.content);
        EXPECT_EQ(heldImage.image(), platform.memoryClipboard.content);
        EXPECT_EQ(mainWindow.statusText(),
                  QStringLiteral("Done! \r\nChoose File menu to save the image."));
    }
}

TEST_F(SaveAsDialogTest, FoldersAndDrives) {
    output::SaveAsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const SaveAsControls ui(dialog);
    // Created before "sub" is opened, so that the file list has an entry to show when it follows
    // the folder.
    writeFile(folder + "/sub/inside.png", "x");
    // A single click only selects a folder entry.
    const auto sub = ui.folderList->findItems("sub", Qt::MatchEndsWith);
    // The entry is matched by the end of its text, so anything in front of the folder's name does
    // not matter; exactly one entry must fit, as its position is clicked next.
    ASSERT_EQ(sub.size(), 1);
    const QRect place = ui.folderList->visualItemRect(sub.first());
    QTest::mouseClick(ui.folderList->viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(ui.folderList->path(), folder);
    // Opening it makes it current and the file list and path label follow.
    QTest::mouseDClick(ui.folderList->viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(ui.folderList->path(), folder + "/sub");
    EXPECT_EQ(ui.currentFolderLabel->text(), folder + "/sub");
    EXPECT_EQ(listed(ui.fileList), QStringList{"inside.png"});

    // A drive that cannot be read keeps the previous one and says why.
    const QString drive = ui.driveList->currentText();
    // Added at the end of the list, which is where the End key lands.
    ui.driveList->addItem("/no/such/drive");
    ui.driveList->setFocus();
    QTest::keyClick(ui.driveList, Qt::Key_End);
    EXPECT_EQ(messages(),
              QStringList{"The drive /no/such/drive cannot be read: " + systemErrorText(ENOENT)});
    EXPECT_EQ(ui.driveList->currentText(), drive);
    // The failed change of drive must also leave the opened folder alone and not fall back to the
    // folder the dialog started in.
    EXPECT_EQ(ui.folderList->path(), folder + "/sub");
    EXPECT_TRUE(dialog->isVisible());
}

} // namespace
