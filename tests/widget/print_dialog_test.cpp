/*
 * Tests the print window from its opening by the main window's Print action to the documents a
 * fake printer receives. Each test starts with a known image held and the window open; it fills in
 * offsets, scaling and copies, presses a button or key, and then looks at the recorded messages,
 * at whether the window is still open and at where the picture stands on each page. Places are in
 * twips, 1440 to the inch and 15 to a screen pixel. Closing deletes the window, so a test that
 * goes on afterwards has to open a new one and look its controls up again. Some tests change the
 * process-wide locale and put it back before their checks.
 */
#include "app/app_settings.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "host/imaging/held_image.h"
#include "host/runtime/error_numbers.h"
#include "host/ui/form_geometry.h"
#include "output/print_dialog.h"
#include "tests/support/find_control.h"
#include "tests/support/null_platform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <ostream>

// Rectangles and colours in failure messages as numbers and names, not as bytes.
static void PrintTo(const QRectF& rect, std::ostream* os) {
    *os << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height();
}
// Stands outside the unnamed namespace because GoogleTest finds it through the argument's type,
// and the Qt types live in the global namespace.
static void PrintTo(const QColor& color, std::ostream* os) {
    *os << color.name().toStdString();
}

namespace {

using testing_support::control;
using testing_support::FakePrinter;

// The window's controls, found by their object names.
struct PrintControls {
    // The lookups are made once, when the object is built, so it describes one particular window
    // and must be built again for the next one.
    explicit PrintControls(const output::PrintDialog* dialog)
        : offsetGroup(control<QGroupBox>(dialog, "offsetGroup"))
        , centredCheckBox(control<QCheckBox>(dialog, "centredCheckBox"))
        , leftOffsetLabel(control<QLabel>(dialog, "leftOffsetLabel"))
        , leftOffsetBox(control<QLineEdit>(dialog, "leftOffsetBox"))
        , topOffsetLabel(control<QLabel>(dialog, "topOffsetLabel"))
        , topOffsetBox(control<QLineEdit>(dialog, "topOffsetBox"))
        , scalingLabel(control<QLabel>(dialog, "scalingLabel"))
        , scalingList(control<QComboBox>(dialog, "scalingList"))
        , copiesLabel(control<QLabel>(dialog, "copiesLabel"))
        , copiesList(control<QComboBox>(dialog, "copiesList"))
        , okButton(control<QPushButton>(dialog, "okButton"))
        , printerSetupButton(control<QPushButton>(dialog, "printerSetupButton"))
        , cancelButton(control<QPushButton>(dialog, "cancelButton")) {}

    // Owned by the window, not by this struct: the pointers are no longer valid once that window
    // has been deleted.
    QGroupBox* offsetGroup;
    QCheckBox* centredCheckBox;
    QLabel* leftOffsetLabel;
    QLineEdit* leftOffsetBox;
    QLabel* topOffsetLabel;
    QLineEdit* topOffsetBox;
    QLabel* scalingLabel;
    QComboBox* scalingList;
    QLabel* copiesLabel;
    QComboBox* copiesList;
    QPushButton* okButton;
    QPushButton* printerSetupButton;
    QPushButton* cancelButton;
};

// Holds the main window and the print window opened from it. The fields are built in order, each
// from those above it: the settings need the platform's screen, and the main window needs
// settings, platform and image.
class PrintDialogTest : public testing::Test {
protected:
    void SetUp() override {
        mainWindow.load();
        mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
        // A 200 x 100 pixel capture: 3000 x 1500 twips on the screen.
        QImage capture(200, 100, QImage::Format_RGB32);
        // Dark blue stands out from the white page, which lets the tests find the picture's edges
        // pixel by pixel.
        capture.fill(Qt::darkBlue);
        heldImage.paste(capture);
        openDialog();
    }

    // The QPointer is null if the window has already gone, and deleting a null pointer does
    // nothing, so tests may end with the window open, closed or deleted.
    void TearDown() override { delete dialog.data(); }

    // Opens the window the way the user does and rebuilds the lookups for it. findChild could
    // still find an earlier window that is closed but not yet deleted, so callers see to its
    // deletion first.
    void openDialog() {
        control<QAction>(&mainWindow, "printAction")->trigger();
        dialog = mainWindow.findChild<output::PrintDialog*>();
        ASSERT_FALSE(dialog.isNull());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.data()));
        ui.emplace(dialog.data());
    }

    // The texts alone, so that one comparison checks both the wording and that nothing else was
    // reported.
    QStringList messages() const {
        QStringList texts;
        for (const auto& m : platform.recordedMessages.shown) {
            texts.append(m.text);
        }
        return texts;
    }

    // A closed window can exist for a while before it is deleted, so being hidden counts as closed
    // as well.
    bool isOpen() const { return !dialog.isNull() && dialog->isVisible(); }

    void pressOK() { QTest::mouseClick(ui->okButton, Qt::LeftButton); }

    FakePrinter& printer() { return platform.fakePrinter; }

    testing_support::NullPlatform platform;
    AppSettings settings = startup::readSettings(QCoreApplication::applicationFilePath(),
                                                 platform.fixedScreen.twipsPerPixelX(),
                                                 platform.fixedScreen.twipsPerPixelY());
    host::HeldImage heldImage;
    MainWindow mainWindow{settings, platform, heldImage};
    QPointer<output::PrintDialog> dialog;
    // The open window's controls.
    std::optional<PrintControls> ui;
};

TEST_F(PrintDialogTest, OpensCentredWithItsControlsAndLists) {
    EXPECT_EQ(dialog->objectName(), QStringLiteral("printDialog"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Print"));
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->form().width(), 5970);
    EXPECT_EQ(dialog->form().height(), 2025);
    // (1024 x 768 pixels) x 15 twips: (15360 - 5970) / 2 and (11520 - 2025) / 2, to even.
    EXPECT_EQ(dialog->form().left(), 4695);
    // Half of 9495 is 4747.5, and rounding to even takes it up to 4748, where cutting off the
    // fraction would give 4747.
    EXPECT_EQ(dialog->form().top(), 4748);

    EXPECT_EQ(ui->offsetGroup->title(), QStringLiteral("Offset Options"));
    EXPECT_EQ(ui->centredCheckBox->text(), QStringLiteral("Centered"));
    EXPECT_TRUE(ui->centredCheckBox->isChecked());
    EXPECT_EQ(ui->leftOffsetLabel->text(), QStringLiteral("Left (inches)"));
    EXPECT_EQ(ui->topOffsetLabel->text(), QStringLiteral("Top (inches)"));
    EXPECT_EQ(ui->scalingLabel->text(), QStringLiteral("Scaling"));
    EXPECT_EQ(ui->copiesLabel->text(), QStringLiteral("Copies"));
    EXPECT_EQ(ui->okButton->text(), QStringLiteral("O&K"));
    EXPECT_EQ(ui->printerSetupButton->text(), QStringLiteral("Printer &Setup"));
    EXPECT_EQ(ui->cancelButton->text(), QStringLiteral("&Cancel"));
    EXPECT_TRUE(ui->leftOffsetBox->text().isEmpty());
    EXPECT_TRUE(ui->topOffsetBox->text().isEmpty());
    EXPECT_TRUE(dialog->font().bold());

    // Places in twips (15 to the pixel); the offset controls within the frame.
    const std::vector<std::pair<QWidget*, QRect>> places{
        {ui->offsetGroup, {180, 150, 3975, 1065}},   {ui->centredCheckBox, {120, 570, 1155, 315}},
        {ui->leftOffsetBox, {1440, 570, 1032, 288}}, {ui->topOffsetBox, {2700, 570, 1032, 288}},
        {ui->scalingList, {960, 1500, 1035, 315}},   {ui->copiesList, {3240, 1500, 915, 315}},
        {ui->okButton, {4500, 210, 1275, 405}},      {ui->cancelButton, {4500, 1410, 1275, 405}}};
    // A tolerance of 8 twips covers rounding to the nearest pixel, which is off by 7.5 at most. A
    // height of 288 twips, for example, is 19.2 pixels; 19 pixels come back as 285.
    for (const auto& [widget, twips] : places) {
        const QRect g = widget->geometry();
        EXPECT_NEAR(g.x() * 15, twips.x(), 8) << widget->objectName().toStdString();
        EXPECT_NEAR(g.y() * 15, twips.y(), 8) << widget->objectName().toStdString();
        // At least the width drawn for it; more only where its caption needs it (a column of
        // buttons takes the widest one's need).
        EXPECT_GE(g.width() * 15, twips.width() - 8) << widget->objectName().toStdString();
        // A control wider than drawn is accepted only up to the widest size hint among the three
        // buttons and the control itself.
        if (g.width() * 15 > twips.width() + 8) {
            EXPECT_LE(g.width(),
                      std::max({ui->okButton->sizeHint().width(),
                                ui->printerSetupButton->sizeHint().width(),
                                ui->cancelButton->sizeHint().width(), widget->sizeHint().width()}))
                << widget->objectName().toStdString();
        }
        EXPECT_NEAR(g.height() * 15, twips.height(), 8) << widget->objectName().toStdString();
    }
    // Being a child of the frame is what makes the box's place above relative to the frame.
    EXPECT_EQ(ui->leftOffsetBox->parentWidget(), ui->offsetGroup);

    QStringList scales;
    for (int i = 0; i < ui->scalingList->count(); ++i) {
        scales.append(ui->scalingList->itemText(i));
    }
    EXPECT_EQ(scales.join(u','), QStringLiteral("25,50,75,100,150,200,300,400,500"));
    EXPECT_EQ(ui->scalingList->currentText(), QStringLiteral("100"));
    // Editable, so any text can arrive as a scaling, not just the list's values; the failure and
    // locale tests rely on that.
    EXPECT_TRUE(ui->scalingList->isEditable());
    QStringList copies;
    for (int i = 0; i < ui->copiesList->count(); ++i) {
        copies.append(ui->copiesList->itemText(i));
    }
    EXPECT_EQ(copies.join(u','), QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    EXPECT_EQ(ui->copiesList->currentText(), QStringLiteral("1"));
    EXPECT_TRUE(ui->copiesList->isEditable());
}

TEST_F(PrintDialogTest, TypingAnOffsetXUnticksCenteredButOffsetYDoesNot) {
    // The top offset goes first, while "Centered" is still ticked from the opening; afterwards the
    // left box has to untick it by itself.
    ui->topOffsetBox->setFocus();
    QTest::keyClicks(ui->topOffsetBox, QStringLiteral("2"));
    EXPECT_TRUE(ui->centredCheckBox->isChecked());
    EXPECT_EQ(ui->topOffsetBox->text(), QStringLiteral("2"));

    ui->leftOffsetBox->setFocus();
    QTest::keyClicks(ui->leftOffsetBox, QStringLiteral("1"));
    EXPECT_FALSE(ui->centredCheckBox->isChecked());
    EXPECT_EQ(ui->leftOffsetBox->text(), QStringLiteral("1")); // the character is kept

    // Ticking "Centered" empties both boxes.
    QTest::mouseClick(ui->centredCheckBox, Qt::LeftButton);
    EXPECT_TRUE(ui->centredCheckBox->isChecked());
    EXPECT_TRUE(ui->leftOffsetBox->text().isEmpty());
    EXPECT_TRUE(ui->topOffsetBox->text().isEmpty());
}

// A keyboard user tabs through the window: only a change of the left offset's text means an
// offset is wanted, not a key that moves the focus or the cursor.
TEST_F(PrintDialogTest, OnlyAChangeOfOffsetXUnticksCentered) {
    ui->leftOffsetBox->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ui->leftOffsetBox, Qt::Key_Tab);
    EXPECT_TRUE(ui->topOffsetBox->hasFocus());
    EXPECT_TRUE(ui->centredCheckBox->isChecked()) << "Tab";

    ui->leftOffsetBox->setFocus(Qt::BacktabFocusReason);
    // The box is empty at this point, so Backspace and Delete have nothing to remove and leave the
    // text as it is.
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End,
                              Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return}) {
        QTest::keyClick(ui->leftOffsetBox, key);
        EXPECT_TRUE(ui->centredCheckBox->isChecked()) << key;
    }
    QTest::keyClick(ui->leftOffsetBox, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(ui->centredCheckBox->isChecked()) << "Shift+Tab";

    // Typing a character changes the text; so does deleting one.
    ui->leftOffsetBox->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(ui->leftOffsetBox, QStringLiteral("1"));
    EXPECT_FALSE(ui->centredCheckBox->isChecked());
    // Ticking empties the box and sets up the next step, in which text is put in without typing.
    ui->centredCheckBox->setChecked(true);
    EXPECT_TRUE(ui->leftOffsetBox->text().isEmpty());
    ui->topOffsetBox->setText(QStringLiteral("2"));
    // QLineEdit emits textEdited only for the user's own changes, while setText() emits just
    // textChanged.
    ui->leftOffsetBox->setText(QStringLiteral("3")); // not typed: stays centred
    EXPECT_TRUE(ui->centredCheckBox->isChecked());
    ui->leftOffsetBox->setFocus(Qt::TabFocusReason);
    // End drops any selection and puts the cursor behind the 3, so Backspace deletes exactly that
    // character.
    QTest::keyClick(ui->leftOffsetBox, Qt::Key_End);
    QTest::keyClick(ui->leftOffsetBox, Qt::Key_Backspace);
    EXPECT_FALSE(ui->centredCheckBox->isChecked());
    EXPECT_TRUE(ui->leftOffsetBox->text().isEmpty());
}

// The offsets are read with a full stop as the decimal point in every locale, when the box is
// left as when it prints: what the box accepts is where the picture goes.
TEST_F(PrintDialogTest, OffsetsReadTheSameInAGermanLocale) {
    // A default-constructed QLocale is the current default, kept here so that it can be put back.
    const QLocale english;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ui->centredCheckBox->setChecked(false);
    ui->leftOffsetBox->setFocus(Qt::TabFocusReason);
    // A German number, but not one with a full stop, so the box must refuse it and take the focus
    // back.
    ui->leftOffsetBox->setText(QStringLiteral("1,5"));
    ui->topOffsetBox->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Invalid number")});
    EXPECT_TRUE(ui->leftOffsetBox->hasFocus());

    // The message from the refused entry would otherwise be counted against the valid ones.
    platform.recordedMessages.shown.clear();
    ui->leftOffsetBox->setText(QStringLiteral("1.5"));
    ui->topOffsetBox->setFocus(Qt::TabFocusReason);
    ui->topOffsetBox->setText(QStringLiteral("0.25"));
    // Moving on makes the top box check its number too.
    ui->copiesList->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_TRUE(ui->copiesList->hasFocus());
    pressOK();
    // Restored before the ASSERT below, which would leave the test early on failure and let German
    // leak into the tests after it.
    QLocale::setDefault(english);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    ASSERT_EQ(printer().printed().size(), 1);
    // 1.5 x 1440 = 2160 and 0.25 x 1440 = 360; the size is that of the unscaled capture.
    EXPECT_EQ(printer().printed().first().markedTwips(), QRectF(2160, 360, 3000, 1500));
}

TEST_F(PrintDialogTest, UntickingPutsTheFocusInOffsetXWithItsTextSelected) {
    // Set from code, so "Centered" stays ticked and unticking it below is a real change. The focus
    // is then moved away, or its return to the box would prove nothing.
    ui->leftOffsetBox->setText(QStringLiteral("1.25"));
    ui->copiesList->setFocus();
    ui->centredCheckBox->setChecked(false);
    EXPECT_TRUE(ui->leftOffsetBox->hasFocus());
    EXPECT_EQ(ui->leftOffsetBox->selectedText(), QStringLiteral("1.25"));
}

TEST_F(PrintDialogTest, AnOffsetBoxSelectsItsTextWhenItGetsTheFocus) {
    ui->topOffsetBox->setText(QStringLiteral("3"));
    // Focus given as by the Tab key; the whole text is then selected, so typing replaces it.
    ui->topOffsetBox->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(ui->topOffsetBox->selectedText(), QStringLiteral("3"));
}

TEST_F(PrintDialogTest, LeavingAnOffsetBoxChecksItsNumber) {
    struct Case {
        QLineEdit* box;
        const char* text;
        bool refused;
    };
    // Empty and blank boxes pass, as do blanks around a number. Letters are refused even behind a
    // valid digit.
    const Case cases[] = {{ui->leftOffsetBox, "abc", true},
                          {ui->topOffsetBox, "1x", true},
                          {ui->leftOffsetBox, "   ", false},
                          {ui->topOffsetBox, "", false},
                          {ui->leftOffsetBox, " 1.5 ", false}};
    for (const Case& c : cases) {
        platform.recordedMessages.shown.clear();
        // The box needs the focus first, because the check runs when it loses it.
        c.box->setFocus();
        c.box->setText(QString::fromLatin1(c.text));
        ui->copiesList->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        if (c.refused) {
            EXPECT_EQ(messages(), QStringList{QStringLiteral("Invalid number")}) << c.text;
            EXPECT_TRUE(c.box->hasFocus()) << c.text;
            // Guards the two calls of first() that follow.
            ASSERT_FALSE(platform.recordedMessages.shown.isEmpty());
            EXPECT_EQ(platform.recordedMessages.shown.first().icon, host::MessageIcon::Exclamation);
            EXPECT_EQ(platform.recordedMessages.shown.first().title, host::kApplicationTitle);
            c.box->clear(); // so that the next case's move of the focus passes
        } else {
            EXPECT_TRUE(messages().isEmpty()) << c.text;
            EXPECT_TRUE(ui->copiesList->hasFocus()) << c.text;
        }
    }
}

TEST_F(PrintDialogTest, EscClosesWithoutPrinting) {
    // Tried from an editable list and from a text box, because both handle keys of their own and
    // must still let Esc through to the window.
    for (const char* name : {"copiesList", "leftOffsetBox"}) {
        // Looked up afresh in each opening: Esc deleted the last one's controls with it.
        auto* focus = control<QWidget>(dialog.data(), name);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(isOpen()) << name;
        EXPECT_TRUE(printer().documents.isEmpty()) << name;
        // Carries out pending deletions now, so that the QPointer can tell a deleted window from a
        // hidden one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull()) << name << ": closed, not only hidden";
        openDialog();
    }
}

TEST_F(PrintDialogTest, EnterPressesPrint) {
    ui->copiesList->setFocus();
    // Pressed in the list, not on a button: the key has to travel on to the window's default
    // button.
    QTest::keyClick(ui->copiesList, Qt::Key_Return);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(printer().documents.size(), 1);
}

TEST_F(PrintDialogTest, OKAtOncePrintsOneCentredCopyAndCloses) {
    pressOK();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_FALSE(isOpen());
    ASSERT_EQ(printer().documents.size(), 1);
    const FakePrinter::Document& doc = printer().documents.first();
    EXPECT_TRUE(doc.ended);
    // The document holds one text line with a single blank besides the picture.
    EXPECT_EQ(doc.lines, QStringList{QStringLiteral(" ")});
    // Letter page 12240 x 15840: centre 6120, 7920; the capture 3000 x 1500 twips.
    EXPECT_EQ(doc.markedTwips(), QRectF(QPointF(4620, 7170), QPointF(7620, 8670)));
    // The fake page has 15 twips to the pixel: the image covers 200 x 100 pixels there.
    const QImage page = doc.page();
    // 4620 / 15 = 308 and 7170 / 15 = 478 give the first pixel. With 200 x 100 pixels the last one
    // is 507, 577, and the neighbours at 307 and 508 must still be white.
    EXPECT_EQ(page.pixelColor(308, 478), QColor(Qt::darkBlue));
    EXPECT_EQ(page.pixelColor(507, 577), QColor(Qt::darkBlue));
    EXPECT_EQ(page.pixelColor(307, 478), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(508, 577), QColor(Qt::white));
}

TEST_F(PrintDialogTest, PlacementScalingAndCopies) {
    // One set of entries with the number of documents and the rectangle in twips they must lead
    // to.
    struct Case {
        bool centred;
        const char* x;
        const char* y;
        const char* scale;
        const char* copies;
        int documents;
        QRectF rect;
    };
    // An empty or zero offset puts the picture at 720 twips; others are multiplied by 1440, so 1
    // and 2 inches give 1440 and 2880. Negative offsets and pictures larger than the page are
    // allowed. When printing, "2in" counts as 2, although leaving a box with "1x" is refused.
    // Centred at 50 percent, the 1500 x 750 picture starts at 6120 - 750 = 5370 and 7920 - 375 =
    // 7545. Copies of 2.5 come out as 2.
    const Case cases[] = {
        {false, "", "", "100", "1", 1, {720, 720, 3000, 1500}},
        {false, "0", " 0 ", "100", "1", 1, {720, 720, 3000, 1500}},
        {false, "1", "2", "100", "1", 1, {1440, 2880, 3000, 1500}},
        {false, "1", "2", "50", "2", 2, {1440, 2880, 1500, 750}},
        {false, "-1", "2in", " 500 ", "1", 1, {-1440, 2880, 15000, 7500}},
        {true, "", "", "50", "3", 3, {5370, 7545, 1500, 750}},
        {true, "", "", "100", "2.5", 2, {4620, 7170, 3000, 1500}},
    };
    for (const Case& c : cases) {
        printer().documents.clear();
        // Has to come before the texts, because ticking "Centered" empties both offset boxes.
        ui->centredCheckBox->setChecked(c.centred);
        ui->leftOffsetBox->setText(QString::fromLatin1(c.x));
        ui->topOffsetBox->setText(QString::fromLatin1(c.y));
        ui->scalingList->setEditText(QString::fromLatin1(c.scale));
        ui->copiesList->setEditText(QString::fromLatin1(c.copies));
        pressOK();
        EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
        EXPECT_EQ(printer().printed().size(), c.documents) << c.x << " " << c.scale;
        // Where each copy's picture stands on its page, and how large.
        for (const FakePrinter::Document& doc : printer().printed()) {
            EXPECT_EQ(doc.markedTwips(), c.rect) << c.x << " " << c.y << " " << c.scale;
        }
        EXPECT_FALSE(isOpen());
        // Removes the closed window at once, so that openDialog() cannot find it in place of the
        // new one.
        delete dialog.data();
        openDialog();
    }
}

// Scaling and copies are read in the user's locale: in German the comma is the decimal
// separator. The offsets keep their full stop.
TEST_F(PrintDialogTest, NumbersFollowTheUsersLocale) {
    const QLocale english;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ui->centredCheckBox->setChecked(false);
    ui->leftOffsetBox->setText(QStringLiteral("0.5"));
    ui->topOffsetBox->setText(QStringLiteral("1"));
    // Read as 50 percent in German, which halves the capture to 1500 x 750 twips.
    ui->scalingList->setEditText(QStringLiteral("50,0"));
    // Two and a half in German, which comes out as two copies, like "2.5" in the test above.
    ui->copiesList->setEditText(QStringLiteral("2,5"));
    pressOK();
    QLocale::setDefault(english);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    ASSERT_EQ(printer().printed().size(), 2);
    for (const FakePrinter::Document& doc : printer().printed()) {
        // 0.5 x 1440 = 720 and 1 x 1440 = 1440: the offsets are still read with the full stop
        // while the other two numbers take the comma.
        EXPECT_EQ(doc.markedTwips(), QRectF(720, 1440, 1500, 750));
    }
}

// Zero, a negative number and a fraction that comes to no whole copy are not errors. The window
// closes as after printing, without a message and without a document.
TEST_F(PrintDialogTest, NoCopiesPrintsNothingAndCloses) {
    for (const char* copies : {"0", "-2", "0.5"}) {
        ui->copiesList->setEditText(QString::fromLatin1(copies));
        pressOK();
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_TRUE(printer().documents.isEmpty()) << copies;
        EXPECT_FALSE(isOpen()) << copies;
        delete dialog.data();
        openDialog();
    }
}

TEST_F(PrintDialogTest, OffsetsReachingTheEdgeAreRefusedEvenWhenCentred) {
    struct Case {
        bool centred;
        const char* x;
        const char* y;
        bool refused;
    };
    // The limit itself is refused: 8.5 x 1440 = 12240 is the page width and 11 x 1440 = 15840 its
    // height, while 8.4993 gives 12239 and passes. With "Centered" ticked the 30 inches would not
    // be used for placing, yet they are refused all the same. Negative offsets pass.
    const Case cases[] = {{false, "8.5", "", true},
                          {false, "8.4993", "", false}, // 12239 twips
                          {true, "", "30", true},
                          {false, "", "11", true},
                          {false, "-3", "-3", false}};
    for (const Case& c : cases) {
        printer().documents.clear();
        platform.recordedMessages.shown.clear();
        ui->centredCheckBox->setChecked(c.centred);
        ui->leftOffsetBox->setText(QString::fromLatin1(c.x));
        ui->topOffsetBox->setText(QString::fromLatin1(c.y));
        pressOK();
        if (c.refused) {
            EXPECT_EQ(messages(), QStringList{QStringLiteral("Offset parameters are incompatible")})
                << c.x << "," << c.y;
            EXPECT_TRUE(printer().documents.isEmpty());
            // The next case goes on with this same window and its controls, so it must still be
            // there, with the entries kept for the user to correct.
            ASSERT_TRUE(isOpen());
            EXPECT_EQ(ui->leftOffsetBox->text(), QString::fromLatin1(c.x));
            EXPECT_EQ(ui->topOffsetBox->text(), QString::fromLatin1(c.y));
        } else {
            EXPECT_TRUE(messages().isEmpty()) << c.x << "," << c.y;
            EXPECT_EQ(printer().printed().size(), 1);
            delete dialog.data();
            openDialog();
        }
    }
}

TEST_F(PrintDialogTest, AFailedPrintReportsItsNumberAndAbandonsTheDocument) {
    // The entries and conditions of one failing print. The page width is in twips, and an empty
    // printerFailure means that the printer itself works.
    struct Case {
        const char* what;
        const char* x;
        const char* scale;
        const char* copies;
        double pageWidth;
        std::optional<host::Error> printerFailure;
        bool noImage;
        const char* message;
    };
    // 23 inches are 33120 twips, above the 32767 a signed 16-bit number can hold but below the
    // 57600 of the page. A page 65536 wide has its centre at 32768, one too many. The number in
    // the message has a place for its sign: a blank for 13, a minus for -7, hence two spaces in
    // one text and one in the other.
    const Case cases[] = {
        {"scaling not a number", "", "abc", "1", 12240, {}, false, "Cannot print  13."},
        {"scaling empty", "", "", "1", 12240, {}, false, "Cannot print  13."},
        {"copies not a number", "", "100", "two", 12240, {}, false, "Cannot print  13."},
        // On a page 40 inches wide, 23 inches pass the offset check but not 16 bits.
        {"offset beyond 16 bits", "23", "100", "1", 57600, {}, false, "Cannot print  6."},
        {"centre beyond 16 bits", "", "100", "1", 65536, {}, false, "Cannot print  6."},
        {"no image", "", "100", "1", 12240, {}, true, "Cannot print  30311."},
        {"printer fails", "", "100", "1", 12240, host::Error(5, QStringLiteral("I/O")), false,
         "Cannot print  5."},
        {"negative number", "", "100", "1", 12240, host::Error(-7, QStringLiteral("odd")), false,
         "Cannot print -7."},
    };
    for (const Case& c : cases) {
        printer().documents.clear();
        platform.recordedMessages.shown.clear();
        // Failure and page width are set in each round, so nothing is carried over from the case
        // before.
        printer().failure = c.printerFailure;
        printer().printable.setWidth(c.pageWidth);
        if (c.noImage) {
            // The image is not put back, so the cases after this one run without it too. They
            // expect the printer's number, so the printer's failure must be met before the missing
            // image.
            heldImage.clear();
        }
        // A case without a left offset prints centred; one with an offset needs the box unticked
        // for it to count.
        ui->centredCheckBox->setChecked(QByteArray(c.x).isEmpty());
        ui->leftOffsetBox->setText(QString::fromLatin1(c.x));
        ui->scalingList->setEditText(QString::fromLatin1(c.scale));
        ui->copiesList->setEditText(QString::fromLatin1(c.copies));
        pressOK();
        EXPECT_EQ(messages(), QStringList{QString::fromLatin1(c.message)}) << c.what;
        ASSERT_FALSE(platform.recordedMessages.shown.isEmpty());
        EXPECT_EQ(platform.recordedMessages.shown.first().icon, host::MessageIcon::Exclamation);
        EXPECT_EQ(platform.recordedMessages.shown.first().title, host::kApplicationTitle);
        EXPECT_TRUE(printer().printed().isEmpty()) << c.what;
        for (const auto& doc : printer().documents) {
            EXPECT_TRUE(doc.killed) << c.what; // a begun document never reaches the queue
        }
        // No painter may be left over, or the printer would still have an open document when the
        // next case starts.
        EXPECT_EQ(printer().documentPainter(), nullptr) << c.what;
        ASSERT_TRUE(isOpen()) << c.what;
        EXPECT_EQ(dialog->cursor().shape(), Qt::ArrowCursor) << c.what; // pointer back to normal
        // The entries survive the failure, so the user can correct them and try again.
        EXPECT_EQ(ui->scalingList->currentText(), QString::fromLatin1(c.scale));
    }
}

TEST_F(PrintDialogTest, CopiesBeforeAFailureStayPrinted) {
    printer().failure = host::Error(5, QStringLiteral("I/O"));
    // Lets the first copy through and makes the second fail.
    printer().failAt = 2;
    ui->copiesList->setEditText(QStringLiteral("3"));
    pressOK();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Cannot print  5.")});
    EXPECT_EQ(printer().printed().size(), 1);
    // The failed copy leaves no document behind, and the third is not attempted.
    EXPECT_EQ(printer().documents.size(), 1);
    EXPECT_TRUE(isOpen());
}

TEST_F(PrintDialogTest, PrinterSetupThatCannotOpenSaysWhy) {
    // Closed by the user, chosen or cancelled: nothing to say.
    QTest::mouseClick(ui->printerSetupButton, Qt::LeftButton);
    EXPECT_TRUE(messages().isEmpty());
    printer().failSetup = host::errors::printServiceSilent();
    QTest::mouseClick(ui->printerSetupButton, Qt::LeftButton);
    // Both clicks reached the printer, the failing one included, so the message comes from a real
    // attempt.
    EXPECT_EQ(printer().setups, 2);
    EXPECT_EQ(messages(), QStringList{QStringLiteral(
                              "Printer Setup cannot open. The print service does not answer.")});
    EXPECT_TRUE(isOpen());
}

TEST_F(PrintDialogTest, CancelClosesWithoutPrinting) {
    QTest::mouseClick(ui->cancelButton, Qt::LeftButton);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(printer().documents.isEmpty());
}

TEST_F(PrintDialogTest, ThePrintCommandShowsOneWindowThatStartsAfreshEachOpening) {
    // A visible text to start from: the command must clear it even when it only brings an open
    // window forward.
    mainWindow.setStatusText(QStringLiteral("Done! "));
    // Moves the window away from its opening state, which shows below whether it was kept or built
    // anew.
    ui->centredCheckBox->setChecked(false);
    ui->leftOffsetBox->setText(QStringLiteral("2"));
    mainWindow.openPrint();
    EXPECT_EQ(mainWindow.findChildren<output::PrintDialog*>().size(), 1);
    EXPECT_EQ(mainWindow.findChild<output::PrintDialog*>(), dialog.data());
    EXPECT_EQ(mainWindow.printDialog(), dialog.data());
    EXPECT_EQ(ui->leftOffsetBox->text(), QStringLiteral("2")); // brought forward as it was
    EXPECT_TRUE(mainWindow.statusText().isEmpty());

    QTest::mouseClick(ui->cancelButton, Qt::LeftButton);
    mainWindow.openPrint(); // at once, before the closed window is gone
    // Deletes the first window now, so that the list taken next holds only the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    const auto windows = mainWindow.findChildren<output::PrintDialog*>();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows.first()->isVisible());
    // Looked up separately, because the fixture's own lookups still point to the controls of the
    // deleted window.
    const PrintControls fresh(windows.first());
    EXPECT_TRUE(fresh.centredCheckBox->isChecked());
    EXPECT_TRUE(fresh.leftOffsetBox->text().isEmpty());
    // Hands the new window to the fixture, whose TearDown then deletes it.
    dialog = windows.first();
}

} // namespace
