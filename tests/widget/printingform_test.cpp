/*
 * Drives the print form as a user would, from the main form's print command to the OK, Setup and
 * Cancel buttons, with a pasted capture as the image and a fake printer as the target. The fixture
 * pastes the capture and opens the form before each test; the tests then fill in the controls,
 * press a button and read the outcome from the fake printer's documents, the recorded messages and
 * the imaging control's print rectangle. A successful print closes the form, so tests that loop
 * over cases delete it and open a new one. The recorders keep adding up within a test and are
 * cleared between cases where that matters.
 */
#include "app/app_state.h"
#include "app/mainform.h"
#include "host/form_geometry.h"
#include "host/imaging/image_man.h"
#include "output/printingform.h"
#include "tests/support/null_platform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testing_support::FakePrinter;

class PrintingformTest : public testing::Test {
protected:
    // The order counts: the clipboard must hold the capture before PasteClipboard reads it, and
    // the print form comes last so that it opens with an image present.
    void SetUp() override {
        mainform.load();
        mainform.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainform));
        // A 200 x 100 pixel capture: 3000 x 1500 twips on the screen.
        QImage capture(200, 100, QImage::Format_RGB32);
        capture.fill(Qt::darkBlue);
        platform.memoryClipboard.content = capture;
        mainform.ImageMan1->PasteClipboard();
        openForm();
    }

    // Runs while the main form still exists. The QPointer is null if the form has already gone,
    // and deleting null does nothing.
    void TearDown() override { delete form.data(); }

    // Takes the first Printingform among the main form's children, so an earlier one must be
    // deleted before this is called again, or the old window could be picked up. The window is
    // made active because the focus checks depend on it.
    void openForm() {
        mainform.mnuPrint_Click();
        form = mainform.findChild<Printingform*>();
        ASSERT_FALSE(form.isNull());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.data()));
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.data()));
    }

    QStringList messages() const {
        QStringList texts;
        for (const auto& m : platform.recordedMessages.shown) {
            texts.append(m.text);
        }
        return texts;
    }

    // A closed form may be hidden or already deleted; both count as not open, and the null test
    // has to come first.
    bool isOpen() const { return !form.isNull() && form->isVisible(); }

    void pressOK() { QTest::mouseClick(form->bOK, Qt::LeftButton); }

    // The print rectangle that the last copy handed to the imaging control.
    QRectF printRect() const {
        // The control gives four edges, not a size: left 4620 and right 7620 make a rectangle 3000
        // twips wide.
        const host::ImageMan& im = *mainform.ImageMan1;
        return QRectF(QPointF(im.PrintLeft(), im.PrintTop()),
                      QPointF(im.PrintRight(), im.PrintBottom()));
    }

    FakePrinter& printer() { return platform.fakePrinter; }

    // The main form takes state and platform in its constructor, so they are declared first and
    // outlive it. The print form is held by a QPointer because it can be deleted elsewhere, after
    // which the pointer reads null.
    testing_support::NullPlatform platform;
    AppState state;
    Mainform mainform{state, platform};
    QPointer<Printingform> form;
};

TEST_F(PrintingformTest, OpensCentredWithItsControlsAndLists) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Print"));
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(form->form().width(), 5970);
    EXPECT_EQ(form->form().height(), 2025);
    // (1024 x 768 pixels) x 15 twips: (15360 - 5970) / 2 and (11520 - 2025) / 2, to even.
    EXPECT_EQ(form->form().left(), 4695);
    // 11520 - 2025 is 9495, and half of that is 4747.5, a tie that goes to the even 4748.
    EXPECT_EQ(form->form().top(), 4748);

    EXPECT_EQ(form->Frame2->title(), QStringLiteral("Offset Options"));
    EXPECT_EQ(form->optOffset->text(), QStringLiteral("Centered"));
    EXPECT_TRUE(form->optOffset->isChecked());
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Left (inches)"));
    EXPECT_EQ(form->Label3->text(), QStringLiteral("Top (inches)"));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("Scaling"));
    EXPECT_EQ(form->Numbercopies->text(), QStringLiteral("Copies"));
    EXPECT_EQ(form->bOK->text(), QStringLiteral("O&K"));
    EXPECT_EQ(form->bSetupPrn->text(), QStringLiteral("Printer &Setup"));
    EXPECT_EQ(form->bCancel->text(), QStringLiteral("&Cancel"));
    EXPECT_TRUE(form->OffsetX->text().isEmpty());
    EXPECT_TRUE(form->OffsetY->text().isEmpty());
    EXPECT_TRUE(form->font().bold());

    // Places in twips (15 to the pixel); the offset controls within the frame.
    const std::vector<std::pair<QWidget*, QRect>> places{
        {form->Frame2, {180, 150, 3975, 1065}},   {form->optOffset, {120, 570, 1155, 315}},
        {form->OffsetX, {1440, 570, 1032, 288}},  {form->OffsetY, {2700, 570, 1032, 288}},
        {form->Scaleval, {960, 1500, 1035, 315}}, {form->Copybox, {3240, 1500, 915, 315}},
        {form->bOK, {4500, 210, 1275, 405}},      {form->bCancel, {4500, 1410, 1275, 405}}};
    // Widgets sit on whole pixels, so a place can be off by up to half a pixel, 7.5 twips. A width
    // of 1032 twips is 68.8 pixels; 69 pixels give 1035 and pass, while 68 give 1020 and fail.
    for (const auto& [control, twips] : places) {
        const QRect g = control->geometry();
        EXPECT_NEAR(g.x() * 15, twips.x(), 8) << control->objectName().toStdString();
        EXPECT_NEAR(g.y() * 15, twips.y(), 8) << control->objectName().toStdString();
        EXPECT_NEAR(g.width() * 15, twips.width(), 8) << control->objectName().toStdString();
        EXPECT_NEAR(g.height() * 15, twips.height(), 8) << control->objectName().toStdString();
    }
    // The offset places above are relative to the frame, which holds only if the frame is the
    // parent.
    EXPECT_EQ(form->OffsetX->parentWidget(), form->Frame2);

    QStringList scales;
    for (int i = 0; i < form->Scaleval->count(); ++i) {
        scales.append(form->Scaleval->itemText(i));
    }
    EXPECT_EQ(scales.join(u','), QStringLiteral("25,50,75,100,150,200,300,400,500"));
    EXPECT_EQ(form->Scaleval->currentText(), QStringLiteral("100"));
    EXPECT_TRUE(form->Scaleval->isEditable());
    QStringList copies;
    for (int i = 0; i < form->Copybox->count(); ++i) {
        copies.append(form->Copybox->itemText(i));
    }
    EXPECT_EQ(copies.join(u','), QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    EXPECT_EQ(form->Copybox->currentText(), QStringLiteral("1"));
    EXPECT_TRUE(form->Copybox->isEditable());
}

TEST_F(PrintingformTest, TypingAnOffsetXUnticksCenteredButOffsetYDoesNot) {
    // OffsetY goes first, while "Centered" is still ticked; after OffsetX has cleared the tick,
    // typing in OffsetY could no longer show that it leaves the tick alone.
    form->OffsetY->setFocus();
    QTest::keyClicks(form->OffsetY, QStringLiteral("2"));
    EXPECT_TRUE(form->optOffset->isChecked());
    EXPECT_EQ(form->OffsetY->text(), QStringLiteral("2"));

    form->OffsetX->setFocus();
    QTest::keyClicks(form->OffsetX, QStringLiteral("1"));
    EXPECT_FALSE(form->optOffset->isChecked());
    EXPECT_EQ(form->OffsetX->text(), QStringLiteral("1")); // the character is kept

    // Ticking "Centered" empties both boxes.
    QTest::mouseClick(form->optOffset, Qt::LeftButton);
    EXPECT_TRUE(form->optOffset->isChecked());
    EXPECT_TRUE(form->OffsetX->text().isEmpty());
    EXPECT_TRUE(form->OffsetY->text().isEmpty());
}

TEST_F(PrintingformTest, UntickingPutsTheFocusInOffsetXWithItsTextSelected) {
    form->OffsetX->setText(QStringLiteral("1.25"));
    // The focus starts elsewhere so that finding it in OffsetX proves a move. The check box must
    // still be ticked at this point, since clearing a box that is already clear emits no signal.
    form->Copybox->setFocus();
    form->optOffset->setChecked(false);
    EXPECT_TRUE(form->OffsetX->hasFocus());
    EXPECT_EQ(form->OffsetX->selectedText(), QStringLiteral("1.25"));
}

TEST_F(PrintingformTest, AnOffsetBoxSelectsItsTextWhenItGetsTheFocus) {
    form->OffsetY->setText(QStringLiteral("3"));
    form->OffsetY->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form->OffsetY->selectedText(), QStringLiteral("3"));
}

TEST_F(PrintingformTest, LeavingAnOffsetBoxChecksItsNumber) {
    struct Case {
        QLineEdit* box;
        const char* text;
        bool refused;
    };
    // Text that is not wholly a number is refused, even with a leading digit as in "1x". Blank
    // text counts as no entry, and spaces around a number are accepted.
    const Case cases[] = {{form->OffsetX, "abc", true},
                          {form->OffsetY, "1x", true},
                          {form->OffsetX, "   ", false},
                          {form->OffsetY, "", false},
                          {form->OffsetX, " 1.5 ", false}};
    for (const Case& c : cases) {
        // Messages pile up in the recorder, so each case starts with an empty list.
        platform.recordedMessages.shown.clear();
        c.box->setFocus();
        c.box->setText(QString::fromLatin1(c.text));
        // Moving on to Copybox is what sets off the check. Pending events are then handled before
        // the focus is read, so that anything queued by the move has taken effect.
        form->Copybox->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        if (c.refused) {
            EXPECT_EQ(messages(), QStringList{QStringLiteral("Invalid number")}) << c.text;
            EXPECT_TRUE(c.box->hasFocus()) << c.text;
            ASSERT_FALSE(platform.recordedMessages.shown.isEmpty());
            EXPECT_EQ(platform.recordedMessages.shown.first().icon, host::MessageIcon::Exclamation);
            EXPECT_EQ(platform.recordedMessages.shown.first().title, host::kApplicationTitle);
            c.box->clear(); // so that the next case's move of the focus passes
        } else {
            EXPECT_TRUE(messages().isEmpty()) << c.text;
            EXPECT_TRUE(form->Copybox->hasFocus()) << c.text;
        }
    }
}

TEST_F(PrintingformTest, EnterAndEscPressNoButton) {
    form->Copybox->setFocus();
    // The keys go to the form itself. A default button would print on Enter, and a cancel button
    // would close the form on Esc.
    QTest::keyClick(form, Qt::Key_Return);
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(printer().documents.isEmpty());
}

TEST_F(PrintingformTest, OKAtOncePrintsOneCentredCopyAndCloses) {
    pressOK();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_FALSE(isOpen());
    ASSERT_EQ(printer().documents.size(), 1);
    const FakePrinter::Document& doc = printer().documents.first();
    EXPECT_TRUE(doc.ended);
    EXPECT_EQ(doc.lines, QStringList{QStringLiteral(" ")});
    // Letter page 12240 x 15840: centre 6120, 7920; the capture 3000 x 1500 twips.
    EXPECT_EQ(printRect(), QRectF(QPointF(4620, 7170), QPointF(7620, 8670)));
    // The fake page has 15 twips to the pixel: the image covers 200 x 100 pixels there.
    const QImage& page = doc.page;
    // 4620 / 15 = 308 and 7170 / 15 = 478 give the first covered pixel; 200 columns and 100 rows
    // end at 507 and 577. The white pixels lie one column outside on either side.
    EXPECT_EQ(page.pixelColor(308, 478), QColor(Qt::darkBlue));
    EXPECT_EQ(page.pixelColor(507, 577), QColor(Qt::darkBlue));
    EXPECT_EQ(page.pixelColor(307, 478), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(508, 577), QColor(Qt::white));
}

TEST_F(PrintingformTest, PlacementScalingAndCopies) {
    struct Case {
        bool centred;
        const char* x;
        const char* y;
        const char* scale;
        const char* copies;
        int documents;
        QRectF rect;
    };
    // An inch is 1440 twips, so offsets 1 and 2 give 1440 and 2880, while an empty or zero offset
    // gives 720. Scaling changes the size: 50 percent makes 1500 x 750, which centred starts at
    // 6120 - 750 = 5370 and 7920 - 375 = 7545. The "2in" is read as 2; it is set while OffsetY
    // lacks the focus, so the check made on leaving a box does not apply. A copy count of 2.5
    // prints two.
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
        // The tick is set before the texts because ticking "Centered" empties both offset boxes.
        form->optOffset->setChecked(c.centred);
        form->OffsetX->setText(QString::fromLatin1(c.x));
        form->OffsetY->setText(QString::fromLatin1(c.y));
        form->Scaleval->setEditText(QString::fromLatin1(c.scale));
        form->Copybox->setEditText(QString::fromLatin1(c.copies));
        pressOK();
        EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
        EXPECT_EQ(printer().printed().size(), c.documents) << c.x << " " << c.scale;
        EXPECT_EQ(printRect(), c.rect) << c.x << " " << c.y << " " << c.scale;
        EXPECT_FALSE(isOpen());
        // The closed form may still be a child of the main form; deleting it now keeps openForm
        // from finding it instead of the new one.
        delete form.data();
        openForm();
    }
}

// Numbers are read in the user's locale: in German the comma is the decimal separator.
TEST_F(PrintingformTest, NumbersFollowTheUsersLocale) {
    // A default-constructed QLocale copies the current default, so it must be made before the
    // default is replaced; it serves to restore it below.
    const QLocale english;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    form->optOffset->setChecked(false);
    form->OffsetX->setText(QStringLiteral("0,5"));
    form->OffsetY->setText(QStringLiteral("1"));
    form->Scaleval->setEditText(QStringLiteral("50,0"));
    form->Copybox->setEditText(QStringLiteral("2,5"));
    pressOK();
    QLocale::setDefault(english);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_EQ(printer().printed().size(), 2);
    // "0,5" inch is 720 twips, "1" is 1440, and "50,0" percent halves 3000 x 1500.
    EXPECT_EQ(printRect(), QRectF(720, 1440, 1500, 750));
}

TEST_F(PrintingformTest, NoCopiesPrintsNothingAndCloses) {
    // Counts of zero or less print nothing, and 0.5 does not round up to one copy. This is no
    // error: the form closes without a message.
    for (const char* copies : {"0", "-2", "0.5"}) {
        form->Copybox->setEditText(QString::fromLatin1(copies));
        pressOK();
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_TRUE(printer().documents.isEmpty()) << copies;
        EXPECT_FALSE(isOpen()) << copies;
        delete form.data();
        openForm();
    }
}

TEST_F(PrintingformTest, OffsetsReachingTheEdgeAreRefusedEvenWhenCentred) {
    struct Case {
        bool centred;
        const char* x;
        const char* y;
        bool refused;
    };
    // An offset is refused once it reaches the far edge of the page: 8.5 x 1440 = 12240 equals the
    // width, and 11 x 1440 = 15840 the height. Negative offsets pass. The centred case is refused
    // for its 30 although centring does not use the offset for placement.
    const Case cases[] = {{false, "8.5", "", true},
                          {false, "8.4993", "", false}, // 12239 twips
                          {true, "", "30", true},
                          {false, "", "11", true},
                          {false, "-3", "-3", false}};
    for (const Case& c : cases) {
        printer().documents.clear();
        platform.recordedMessages.shown.clear();
        form->optOffset->setChecked(c.centred);
        form->OffsetX->setText(QString::fromLatin1(c.x));
        form->OffsetY->setText(QString::fromLatin1(c.y));
        pressOK();
        if (c.refused) {
            EXPECT_EQ(messages(), QStringList{QStringLiteral("Offset parameters are incompatible")})
                << c.x << "," << c.y;
            EXPECT_TRUE(printer().documents.isEmpty());
            ASSERT_TRUE(isOpen());
            // A refusal leaves the entries as typed, so the user can correct them.
            EXPECT_EQ(form->OffsetX->text(), QString::fromLatin1(c.x));
            EXPECT_EQ(form->OffsetY->text(), QString::fromLatin1(c.y));
        } else {
            EXPECT_TRUE(messages().isEmpty()) << c.x << "," << c.y;
            EXPECT_EQ(printer().printed().size(), 1);
            // Only a printed case needs a new form; after a refusal the same one is still open,
            // and the next case overwrites all three inputs.
            delete form.data();
            openForm();
        }
    }
}

TEST_F(PrintingformTest, AFailedPrintReportsItsNumberAndAbandonsTheDocument) {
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
    // The signed 16-bit limit is 32767 twips: 23 x 1440 = 33120 lies inside the 57600 page but
    // over the limit, and half of 65536 is 32768, one too many. A number that is not negative is
    // printed with a blank in the place of its sign, hence two spaces before 13 but one before -7.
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
        // Failure and page width are set for every case, which also undoes the previous one.
        printer().failure = c.printerFailure;
        printer().printable.setWidth(c.pageWidth);
        if (c.noImage) {
            // Nothing in the loop sets the image file again, so the printer failures listed after
            // this case run without it too and must still report the printer's number. Keep that
            // in mind when reordering the cases.
            mainform.ImageMan1->setImageFile(QString());
        }
        form->optOffset->setChecked(QByteArray(c.x).isEmpty());
        form->OffsetX->setText(QString::fromLatin1(c.x));
        form->Scaleval->setEditText(QString::fromLatin1(c.scale));
        form->Copybox->setEditText(QString::fromLatin1(c.copies));
        pressOK();
        EXPECT_EQ(messages(), QStringList{QString::fromLatin1(c.message)}) << c.what;
        ASSERT_FALSE(platform.recordedMessages.shown.isEmpty());
        EXPECT_EQ(platform.recordedMessages.shown.first().icon, host::MessageIcon::Exclamation);
        EXPECT_EQ(platform.recordedMessages.shown.first().title, host::kApplicationTitle);
        EXPECT_TRUE(printer().printed().isEmpty()) << c.what;
        // Some failures come before a document is begun; the list may then be empty and the loop
        // checks nothing.
        for (const auto& doc : printer().documents) {
            EXPECT_TRUE(doc.killed) << c.what; // a begun document never reaches the queue
        }
        EXPECT_EQ(printer().hdc(), nullptr) << c.what;
        // The form stays open after every failure, so all cases share one form and none reopens
        // it.
        ASSERT_TRUE(isOpen()) << c.what;
        EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor) << c.what; // pointer back to normal
        EXPECT_EQ(form->Scaleval->currentText(), QString::fromLatin1(c.scale));
    }
}

TEST_F(PrintingformTest, CopiesBeforeAFailureStayPrinted) {
    printer().failure = host::Error(5, QStringLiteral("I/O"));
    // The first copy goes through and the second fails. One document in all means that the third
    // copy is not attempted after the failure.
    printer().failAt = 2;
    form->Copybox->setEditText(QStringLiteral("3"));
    pressOK();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Cannot print  5.")});
    EXPECT_EQ(printer().printed().size(), 1);
    EXPECT_EQ(printer().documents.size(), 1);
    EXPECT_TRUE(isOpen());
}

TEST_F(PrintingformTest, PrinterSetupErrorsAreIgnored) {
    // The first click succeeds and the second fails; the count of 2 shows that the failing call
    // was really made and its error dropped.
    QTest::mouseClick(form->bSetupPrn, Qt::LeftButton);
    printer().failSetup = host::Error(32755, QStringLiteral("Cancel was selected"));
    QTest::mouseClick(form->bSetupPrn, Qt::LeftButton);
    EXPECT_EQ(printer().setups, 2);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(isOpen());
}

TEST_F(PrintingformTest, CancelClosesWithoutPrinting) {
    QTest::mouseClick(form->bCancel, Qt::LeftButton);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(printer().documents.isEmpty());
}

TEST_F(PrintingformTest, ThePrintCommandShowsOneWindowThatStartsAfreshEachOpening) {
    // A status text is put in place so that its clearing by the print command can be seen.
    mainform.setStatusText(QStringLiteral("Done! "));
    form->optOffset->setChecked(false);
    form->OffsetX->setText(QStringLiteral("2"));
    // With the form still open, the command must reuse it: same pointer, one child, and the typed
    // "2" intact.
    mainform.mnuPrint_Click();
    EXPECT_EQ(mainform.findChildren<Printingform*>().size(), 1);
    EXPECT_EQ(mainform.findChild<Printingform*>(), form.data());
    EXPECT_EQ(form->OffsetX->text(), QStringLiteral("2")); // brought forward as it was
    EXPECT_TRUE(mainform.statusText().isEmpty());

    QTest::mouseClick(form->bCancel, Qt::LeftButton);
    mainform.mnuPrint_Click(); // at once, before the closed window is gone
    // Deferred deletions are not carried out until the event loop handles them, so they are forced
    // here. Until then the old and the new window can exist side by side, and the count below
    // would be wrong.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    const auto windows = mainform.findChildren<Printingform*>();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows.first()->isVisible());
    EXPECT_TRUE(windows.first()->optOffset->isChecked());
    EXPECT_TRUE(windows.first()->OffsetX->text().isEmpty());
    // Hands the new window to TearDown, which deletes whatever form points to.
    form = windows.first();
}

} // namespace
