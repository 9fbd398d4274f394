/*
 * Builds a small print window from Qt widgets placed in twips and turns what is entered there into
 * print jobs. The constructor makes the controls, then fills in the starting values; after that,
 * signals and an event filter on the two offset boxes drive it. Ticking Centered empties the
 * offsets, and editing the left one unticks it. print() wraps printCopies(), which reads the
 * controls afresh, checks the offsets, works out a rectangle for each copy and closes the window
 * at the end; errors thrown on the way are shown by print().
 */
#include "output/print_dialog.h"

#include "host/imaging/held_image.h"
#include "host/platform.h"
#include "host/runtime/guarded.h"
#include "host/runtime/numbers.h"
#include "host/ui/caption_fit.h"
#include "host/ui/colors.h"
#include "host/ui/dialog_keys.h"
#include "host/ui/form_geometry.h"
#include "host/ui/screen_reader.h"
#include "host/ui/twips.h"
#include "output/print_placement.h"
#include "output/sunken_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace output {

namespace {

// At 15 twips a pixel (96 dpi) the window comes to 398 by 135 pixels.
constexpr int kPrintDialogWidth = 5970;  // twips
constexpr int kPrintDialogHeight = 2025; // twips

} // namespace

// The platform and the image are held by reference, so both must outlive the window.
PrintDialog::PrintDialog(host::Platform& platform, const host::HeldImage& heldImage,
                         QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , platform_(platform)
    , heldImage_(heldImage) {
    setObjectName(QStringLiteral("printDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Print"));
    host::setAccessibleRole(this, QAccessible::Dialog);
    setFont(host::uiFont(8.25, true));
    host::setColor(this, QPalette::Window, host::kLightGrey);
    setAutoFillBackground(true);
    form_ = new host::FormGeometry(this, platform_.screen(),
                                   host::FormGeometry::Sizing::FixedShowingControls);
    // form_ has to exist by now: setStartState() sizes and places the window through it, and fills
    // the lists that buildControls() makes.
    buildControls();
    setStartState();
}

PrintDialog::~PrintDialog() = default;

namespace {

// The rectangle is in twips, not pixels: left, top, width and height.
QLabel* addLabel(const QString& text, const char* name, QWidget* parent, QRect twips,
                 Qt::Alignment alignment, const host::Screen& screen) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(alignment | Qt::AlignVCenter);
    host::placeTwips(l, twips.x(), twips.y(), twips.width(), twips.height(), screen);
    return l;
}

} // namespace

void PrintDialog::buildOffsetGroup() {
    const host::Screen& screen = platform_.screen();
    offsetGroup_ = new QGroupBox(QStringLiteral("Offset Options"), this);
    offsetGroup_->setObjectName(QStringLiteral("offsetGroup"));
    host::placeTwips(offsetGroup_, 180, 150, 3975, 1065, screen);

    centredCheckBox_ = new QCheckBox(QStringLiteral("Centered"), offsetGroup_);
    centredCheckBox_->setObjectName(QStringLiteral("centredCheckBox"));
    // Ticked before buildControls() connects toggled(), so centredToggled() does not run here,
    // while the offset boxes it works on are still null.
    centredCheckBox_->setChecked(true);
    host::placeTwips(centredCheckBox_, 120, 570, 1155, 315, screen);

    const auto offsetBox = [this, &screen](const char* name, int left) {
        auto* box = new SunkenField(offsetGroup_);
        box->setObjectName(QString::fromLatin1(name));
        host::setColor(box, QPalette::Base, host::kLightGrey);
        host::placeTwips(box, left, 570, 1032, 288, screen);
        // Sends the box's focus events through eventFilter(), which selects the text on entry and
        // has the number tested on leaving.
        box->installEventFilter(this);
        return box;
    };
    QLabel* leftLabel = addLabel(QStringLiteral("Left (inches)"), "leftOffsetLabel", offsetGroup_,
                                 {1380, 300, 1215, 225}, Qt::AlignLeft, screen);
    leftOffsetBox_ = offsetBox("leftOffsetBox", 1440);
    leftOffsetBox_->setAccessibleName(QStringLiteral("Left (inches)"));
    QLabel* topLabel = addLabel(QStringLiteral("Top (inches)"), "topOffsetLabel", offsetGroup_,
                                {2700, 300, 1095, 255}, Qt::AlignLeft, screen);
    topOffsetBox_ = offsetBox("topOffsetBox", 2700);
    topOffsetBox_->setAccessibleName(QStringLiteral("Top (inches)"));
    // Each caption on its own: they stand side by side, not in a column.
    host::widenToCaptions({centredCheckBox_});
    host::widenToCaptions({leftLabel});
    host::widenToCaptions({topLabel});
}

void PrintDialog::buildControls() {
    const host::Screen& screen = platform_.screen();
    // Comes first because the connections below use its controls; it also puts them first in Qt's
    // default tab order, which follows creation.
    buildOffsetGroup();

    const auto comboBox = [this, &screen](const char* name, QRect twips) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        // Editable without insertion: a value such as 85 can be typed and used, yet does not join
        // the list. That is why printCopies() reads the current text, not the index.
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        host::setColor(box, QPalette::Base, host::kLightGrey);
        host::setColor(box, QPalette::Button, host::kLightGrey);
        host::placeTwips(box, twips.x(), twips.y(), twips.width(), twips.height(), screen);
        return box;
    };
    QLabel* scalingLabel = addLabel(QStringLiteral("Scaling"), "scalingLabel", this,
                                    {120, 1530, 735, 285}, Qt::AlignRight, screen);
    scalingList_ = comboBox("scalingList", {960, 1500, 1035, 315});
    QLabel* copiesLabel = addLabel(QStringLiteral("Copies"), "copiesLabel", this,
                                   {2340, 1530, 795, 285}, Qt::AlignRight, screen);
    copiesList_ = comboBox("copiesList", {3240, 1500, 915, 315});
    // A combo is read out by its label (a labelled-by relation) and its value; the field typed
    // into is named by the label itself.
    for (auto [label, box] : {std::pair{scalingLabel, scalingList_}, {copiesLabel, copiesList_}}) {
        label->setBuddy(box);
        box->lineEdit()->setAccessibleName(label->text());
    }

    const auto button = [this, &screen](const QString& caption, const char* name, int top) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false); // Enter and Esc are the window's (below)
        b->setDefault(false);
        host::placeTwips(b, 4500, top, 1275, 405, screen);
        return b;
    };
    okButton_ = button(QStringLiteral("O&K"), "okButton", 210);
    printerSetupButton_ = button(QStringLiteral("Printer &Setup"), "printerSetupButton", 810);
    cancelButton_ = button(QStringLiteral("&Cancel"), "cancelButton", 1410);
    host::widenToCaptions({okButton_, printerSetupButton_, cancelButton_});

    connect(centredCheckBox_, &QCheckBox::toggled, this, &PrintDialog::centredToggled);
    // Only a change of the left offset's text means an offset is wanted: not Tab, not an arrow.
    connect(leftOffsetBox_, &QLineEdit::textEdited, this,
            [this] { centredCheckBox_->setChecked(false); });
    connect(okButton_, &QPushButton::clicked, this, &PrintDialog::print);
    connect(printerSetupButton_, &QPushButton::clicked, this, &PrintDialog::choosePrinter);
    connect(cancelButton_, &QPushButton::clicked, this, &QWidget::close);
    host::addDialogKeys(this, okButton_, [this] { close(); });
}

void PrintDialog::setStartState() {
    const host::Screen& screen = platform_.screen();
    form_->setWidth(kPrintDialogWidth);
    form_->setHeight(kPrintDialogHeight);
    form_->setTop(host::toInt32((screen.heightTwips() - kPrintDialogHeight) / 2));
    // On a screen 28800 twips wide (1920 pixels at 15 twips each) the left edge comes to (28800 -
    // 5970) / 2 = 11415.
    form_->setLeft(host::toInt32((screen.widthTwips() - kPrintDialogWidth) / 2));

    // The printer reports its printable area in twips; nothing to set for that here.
    for (const char* percent : {"25", "50", "75", "100", "150", "200", "300", "400", "500"}) {
        scalingList_->addItem(QString::fromLatin1(percent));
    }
    // Entry 3, counted from 0, is 100 percent.
    scalingList_->setCurrentIndex(3);
    for (int copies = 1; copies <= 10; ++copies) {
        copiesList_->addItem(QString::number(copies));
    }
    copiesList_->setCurrentIndex(0);
}

// Clearing the boxes with setText() emits no textEdited(), so it does not untick Centered again.
// When typing in the left box did the unticking, that box has the focus already and setFocus()
// changes nothing.
void PrintDialog::centredToggled() {
    if (!centredCheckBox_->isChecked()) {
        leftOffsetBox_->setFocus(Qt::OtherFocusReason);
    } else {
        leftOffsetBox_->setText(QString());
        topOffsetBox_->setText(QString());
    }
}

// Watches the offset boxes without swallowing anything: the base class answers false, so the box
// handles the event as well.
bool PrintDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box == nullptr) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::FocusIn:
        box->setSelection(0, static_cast<int>(box->text().size()));
        break;
    case QEvent::FocusOut: {
        // Only a move of the focus within the program counts: not another window or a
        // popup taking it for a while.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            offsetBoxLostFocus(box);
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// A blank box passes, as centredToggled() itself leaves both blank. The refocus is queued with the
// box as its context, so Qt drops it if the box is destroyed first.
void PrintDialog::offsetBoxLostFocus(QLineEdit* box) {
    const QString text = box->text();
    if (!text.trimmed().isEmpty() && !isOffsetNumber(text)) {
        platform_.messages().show(this, QStringLiteral("Invalid number"),
                                  host::MessageIcon::Exclamation);
        // Once the focus has settled where it was going, take it back.
        QMetaObject::invokeMethod(
            box, [box] { box->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
}

// Nothing of the choice is kept here: printCopies() asks the printer for its printable size on
// each run.
void PrintDialog::choosePrinter() {
    // The window stays as it was, whatever became of the dialog; one that cannot open says why.
    host::runReporting(
        "Printer Setup", [this] { platform_.printer().setup(this); },
        [this](const host::Error& error) {
            platform_.messages().show(this, printerSetupMessage(error.text()),
                                      host::MessageIcon::Exclamation);
        });
}

void PrintDialog::print() {
    host::runReporting(
        "Print", [this] { printCopies(); },
        [this](const host::Error& error) {
            // An error can leave printCopies() partway through a copy, with the wait cursor set,
            // so the document and the cursor are dealt with before the message shows. Earlier
            // copies have already had their endDocument().
            platform_.printer().abandonDocument();
            unsetCursor();
            platform_.messages().show(this, cannotPrintMessage(error.number()),
                                      host::MessageIcon::Exclamation);
        });
}

void PrintDialog::printCopies() {
    host::Printer& printer = platform_.printer();
    const PrintOffsets offsets{host::leadingNumber(leftOffsetBox_->text()),
                               host::leadingNumber(topOffsetBox_->text())};
    const QSizeF printable = printer.printableSize();
    // Tested before the first printLine(), so refused offsets print nothing and the window stays
    // open to correct them. With 11520 twips (8 inches) printable across, a left offset of 8 is
    // refused.
    if (offsetsIncompatible(offsets, printable.width(), printable.height())) {
        platform_.messages().show(this, QStringLiteral("Offset parameters are incompatible"),
                                  host::MessageIcon::Exclamation);
        return;
    }
    PrintPlacement placement;
    placement.centred = centredCheckBox_->isChecked();
    // Worked out for a centred print only, so an overflow in pageCentre() cannot fail a print at
    // offsets.
    if (placement.centred) {
        placement.centre = pageCentre(printable.width(), printable.height());
    }

    // The copies run one after the other without letting other events in.
    const double copies = host::requireNumber(copiesList_->currentText());
    // The count is a double and may be typed: 2.5 gives two copies, as 3 is past it, and 0 gives
    // none, after which the window closes as usual.
    for (double copy = 1; copy <= copies; ++copy) {
        printer.printLine(QStringLiteral(" "));
        const host::Screen& screen = platform_.screen();
        // Pixels times twips per pixel: at 15 twips each, 800 by 600 pixels make 12000 by 9000
        // twips before scaling.
        placement.imageWidth = heldImage_.image().width() * screen.twipsPerPixelX();
        placement.imageHeight = heldImage_.image().height() * screen.twipsPerPixelY();
        // Runs for a centred print too. An overflow thrown here comes after printLine(), one
        // reason why print() abandons the document on failure.
        placement.offsets = wholeOffsets(offsets);
        placement.scalePercent = host::requireNumber(scalingList_->currentText());
        const PrintRect rect = printRectangle(placement);
        setCursor(Qt::WaitCursor);
        heldImage_.print(printer.documentPainter(),
                         QRectF(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom)));
        printer.endDocument();
    }
    // With WA_DeleteOnClose, close() leaves the deletion to the event loop, so the object is still
    // there for unsetCursor().
    close();
    unsetCursor();
}

} // namespace output
