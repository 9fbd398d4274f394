/*
 * Lays out a fixed-size window at twip positions and prints from it through the ImageMan object.
 * The click handlers are thin: bOK_Click() guards printCopies(), which reads the boxes, tests the
 * offsets and then prints copy by copy. For a copy, the device context and the rectangle are set
 * on the ImageMan object first, and PrintImage() then works from them. Centered and the offset
 * boxes steer each other: a typed character in OffsetX unticks it, and ticking it empties both
 * boxes.
 */
#include "output/printingform.h"

#include "host/colors.h"
#include "host/error.h"
#include "host/form_geometry.h"
#include "host/imaging/image_man.h"
#include "host/numbers.h"
#include "host/platform.h"
#include "host/twips.h"
#include "output/print_placement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Twips are 1440 to the inch, so the window is about 4.1 by 1.4 inches.
constexpr int kWidth = 5970;  // twips
constexpr int kHeight = 2025; // twips

} // namespace

// Both references must stay valid as long as the window. imageMan_ is not const, because printing
// sets the device context and the rectangle on it.
Printingform::Printingform(host::Platform& platform, host::ImageMan& imageMan, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , platform_(platform)
    , imageMan_(imageMan) {
    setObjectName(QStringLiteral("Printingform"));
    // The window frees itself on close(), so it cannot live on the stack or be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Print"));
    setFont(host::uiFont(8.25, true));
    host::setColor(this, QPalette::Window, host::kLightGrey);
    setAutoFillBackground(true);
    form_ = new host::FormGeometry(this, platform_.screen(),
                                   host::FormGeometry::Sizing::FixedShowingControls);
    buildControls();
    load();
}

Printingform::~Printingform() = default;

void Printingform::buildControls() {
    const host::Screen& screen = platform_.screen();

    Frame2 = new QGroupBox(QStringLiteral("Offset Options"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    host::placeTwips(Frame2, 180, 150, 3975, 1065, screen);

    optOffset = new QCheckBox(QStringLiteral("Centered"), Frame2);
    optOffset->setObjectName(QStringLiteral("optOffset"));
    // Set before the toggled connection below, so optOffset_Click() does not run before OffsetX
    // and OffsetY exist.
    optOffset->setChecked(true);
    host::placeTwips(optOffset, 120, 570, 1155, 315, screen);

    const auto label = [&screen](const QString& text, const char* name, QWidget* parent,
                                 QRect twips, Qt::Alignment alignment) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(alignment | Qt::AlignVCenter);
        host::placeTwips(l, twips.x(), twips.y(), twips.width(), twips.height(), screen);
        return l;
    };
    const auto offsetBox = [this, &screen](const char* name, int left) {
        auto* box = new QLineEdit(Frame2);
        box->setObjectName(QString::fromLatin1(name));
        host::setColor(box, QPalette::Base, host::kLightGrey);
        host::placeTwips(box, left, 570, 1032, 288, screen);
        // Brings the keys and focus changes of both offset boxes to eventFilter(); the edit fields
        // inside the combo boxes are not watched.
        box->installEventFilter(this);
        return box;
    };
    Label1 = label(QStringLiteral("Left (inches)"), "Label1", Frame2, {1380, 300, 1215, 225},
                   Qt::AlignLeft);
    OffsetX = offsetBox("OffsetX", 1440);
    Label3 = label(QStringLiteral("Top (inches)"), "Label3", Frame2, {2700, 300, 1095, 255},
                   Qt::AlignLeft);
    OffsetY = offsetBox("OffsetY", 2700);

    const auto comboBox = [this, &screen](const char* name, QRect twips) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(true);
        // Typed values such as 125 are accepted without joining the list, so printCopies() reads
        // the text, not the index.
        box->setInsertPolicy(QComboBox::NoInsert);
        host::setColor(box, QPalette::Base, host::kLightGrey);
        host::setColor(box, QPalette::Button, host::kLightGrey);
        host::placeTwips(box, twips.x(), twips.y(), twips.width(), twips.height(), screen);
        return box;
    };
    Label2 =
        label(QStringLiteral("Scaling"), "Label2", this, {120, 1530, 735, 285}, Qt::AlignRight);
    Scaleval = comboBox("Scaleval", {960, 1500, 1035, 315});
    Numbercopies = label(QStringLiteral("Copies"), "Numbercopies", this, {2340, 1530, 795, 285},
                         Qt::AlignRight);
    Copybox = comboBox("Copybox", {3240, 1500, 915, 315});

    const auto button = [this, &screen](const QString& caption, const char* name, int top) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false); // Enter and Esc press no button here
        b->setDefault(false);
        host::placeTwips(b, 4500, top, 1275, 405, screen);
        return b;
    };
    bOK = button(QStringLiteral("O&K"), "bOK", 210);
    bSetupPrn = button(QStringLiteral("Printer &Setup"), "bSetupPrn", 810);
    bCancel = button(QStringLiteral("&Cancel"), "bCancel", 1410);

    connect(optOffset, &QCheckBox::toggled, this, &Printingform::optOffset_Click);
    connect(bOK, &QPushButton::clicked, this, &Printingform::bOK_Click);
    connect(bSetupPrn, &QPushButton::clicked, this, &Printingform::bSetupPrn_Click);
    connect(bCancel, &QPushButton::clicked, this, &Printingform::bCancel_Click);
}

void Printingform::load() {
    const host::Screen& screen = platform_.screen();
    form_->setWidth(kWidth);
    form_->setHeight(kHeight);
    form_->setTop(host::toInt32((screen.heightTwips() - kHeight) / 2));
    // A screen 15360 twips wide gives (15360 - 5970) / 2 = 4695.
    form_->setLeft(host::toInt32((screen.widthTwips() - kWidth) / 2));

    // The printer reports its printable area in twips; nothing to set for that here.
    for (const char* percent : {"25", "50", "75", "100", "150", "200", "300", "400", "500"}) {
        Scaleval->addItem(QString::fromLatin1(percent));
    }
    Scaleval->setCurrentIndex(3);
    for (int copies = 1; copies <= 10; ++copies) {
        Copybox->addItem(QString::number(copies));
    }
    Copybox->setCurrentIndex(0);
}

void Printingform::optOffset_Click() {
    if (!optOffset->isChecked()) {
        // The focus change brings a FocusIn, on which eventFilter() selects OffsetX's text ready
        // for typing.
        OffsetX->setFocus(Qt::OtherFocusReason);
    } else {
        OffsetX->setText(QString());
        OffsetY->setText(QString());
    }
}

// Runs before the box gets the event and returns the base class's false, so the key or focus
// change still reaches the box.
bool Printingform::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box == nullptr) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        // A typed character (not a bare navigation key) means an offset is wanted.
        if (box == OffsetX && !static_cast<QKeyEvent*>(event)->text().isEmpty()) {
            // If this changes the state, optOffset_Click() asks for the focus, which OffsetX
            // already has, so the key goes on to the same box.
            optOffset->setChecked(false);
        }
        break;
    case QEvent::FocusIn:
        box->setSelection(0, static_cast<int>(box->text().size()));
        break;
    case QEvent::FocusOut: {
        // Only a move of the focus within the program counts: not another window or a
        // popup taking it for a while.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Without this test, switching to another program with an invalid offset in the box would
        // bring up the message.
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

// The message comes while the focus is still moving, so the box is asked back through the event
// queue, with box as context so that a deleted box is not called.
void Printingform::offsetBoxLostFocus(QLineEdit* box) {
    const QString text = box->text();
    if (!text.trimmed().isEmpty() && !host::strictNumber(text)) {
        platform_.messages().show(this, QStringLiteral("Invalid number"),
                                  host::MessageIcon::Exclamation);
        // Once the focus has settled where it was going, take it back.
        QMetaObject::invokeMethod(
            box, [box] { box->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
}

void Printingform::bSetupPrn_Click() {
    // Just host::Error is absorbed, without a message; another exception goes on to the caller.
    try {
        platform_.printer().setup(this);
    } catch (const host::Error&) {
        // The window stays as it was, whatever became of the dialog.
    }
}

void Printingform::bCancel_Click() {
    close();
}

void Printingform::bOK_Click() {
    try {
        printCopies();
    } catch (const host::Error& error) {
        // The failed document is dropped and the wait cursor cleared before the message goes up.
        // printCopies() did not reach close(), so the window is still open.
        platform_.printer().KillDoc();
        unsetCursor();
        platform_.messages().show(this, cannotPrintMessage(error.number()),
                                  host::MessageIcon::Exclamation);
    }
}

void Printingform::printCopies() {
    host::Printer& printer = platform_.printer();
    const PrintOffsets offsets{host::leadingNumber(OffsetX->text()),
                               host::leadingNumber(OffsetY->text())};
    const QSizeF printable = printer.printableSize();
    if (offsetsIncompatible(offsets, printable.width(), printable.height())) {
        platform_.messages().show(this, QStringLiteral("Offset parameters are incompatible"),
                                  host::MessageIcon::Exclamation);
        return;
    }
    PrintPlacement placement;
    placement.centred = optOffset->isChecked();
    if (placement.centred) {
        // The centre is worked out once for all copies. Its x may overflow 16 bits and throw, so
        // it is skipped for offset prints, which leave it at 0.
        placement.centre = pageCentre(printable.width(), printable.height());
    }

    // The copies run one after the other without letting other events in.
    const double copies = host::requireNumber(Copybox->currentText());
    // Counting in double lets a typed 2.5 through as two copies; 0 or less prints nothing and
    // closes the window.
    for (double copy = 1; copy <= copies; ++copy) {
        printer.printLine(QStringLiteral(" "));
        imageMan_.setPrinterDC(printer.hdc());
        const host::Screen& screen = platform_.screen();
        // Pixels become twips at the screen's rate: 640 pixels at 15 are 9600 twips, 6.67 inches
        // at 100 percent.
        placement.imageWidth = imageMan_.ImageWidth() * screen.twipsPerPixelX();
        placement.imageHeight = imageMan_.ImageHeight() * screen.twipsPerPixelY();
        placement.offsets = wholeOffsets(offsets);
        placement.scalePercent = host::requireNumber(Scaleval->currentText());
        const PrintRect rect = printRectangle(placement);
        // The four edges are in twips from the printable area's corner, and go in before
        // PrintImage(), which takes no arguments.
        imageMan_.setPrintLeft(rect.left);
        imageMan_.setPrintTop(rect.top);
        imageMan_.setPrintRight(rect.right);
        imageMan_.setPrintBottom(rect.bottom);
        setCursor(Qt::WaitCursor);
        imageMan_.PrintImage();
        printer.EndDoc();
    }
    close();
    // WA_DeleteOnClose deletes later, from the event loop, so this still touches a live window.
    unsetCursor();
}
