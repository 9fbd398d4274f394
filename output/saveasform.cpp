/*
 * Puts up a Save As form whose pickers all end in one path: the name box, joined to Dir1's folder,
 * goes to saveStep together with the 16-colour choice. That path is kept in state_.SavedPath, and
 * Typelist_Click reads it back to decide how to treat a name without a dot. The constructor builds
 * and connects the controls, but load must be called afterwards to set the position, the type list
 * and the start name. Drive1_Change steers Dir1, and Dir1_Change settles drive_, the folder
 * remembered per drive and the file list.
 */
#include "output/saveasform.h"

#include "app/app_state.h"
#include "host/colors.h"
#include "host/drives.h"
#include "host/error.h"
#include "host/form_geometry.h"
#include "host/numbers.h"
#include "host/platform.h"
#include "host/twips.h"
#include "output/file_list.h"
#include "output/folder_list.h"
#include "output/save_as_rules.h"
#include "output/wrapping_check_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kWidth = 6975;  // twips
constexpr int kHeight = 3420; // twips
// Must point at "*.gif" in fileTypes(), where 0 is "*.bmp"; load writes the matching name itself.
constexpr int kStartType = 1; // "*.gif"

QString extensionMessage() {
    return QStringLiteral("Please specify the File Format (file extension)");
}

} // namespace

Saveasform::Saveasform(AppState& state, host::Platform& platform,
                       const output::SaveTargets& targets, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , state_(state)
    , platform_(platform)
    , targets_(targets) {
    setObjectName(QStringLiteral("Saveasform"));
    setWindowTitle(QStringLiteral("Save As"));
    setFont(host::uiFont(8.25, true));
    host::setColor(this, QPalette::Window, host::kLightGrey);
    setAutoFillBackground(true);
    form_ = new host::FormGeometry(this, platform_.screen(),
                                   host::FormGeometry::Sizing::FixedShowingControls);
    form_->setWidth(kWidth);
    form_->setHeight(kHeight);
    buildControls();
    connectEvents();
}

Saveasform::~Saveasform() = default;

void Saveasform::buildControls() {
    const host::Screen& screen = platform_.screen();
    const auto label = [&](const char* name, const QString& text, int left, int top, int width,
                           int height) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        host::placeTwips(l, left, top, width, height, screen);
        return l;
    };
    Label1 = label("Label1", QStringLiteral("FileName:"), 60, 300, 1995, 285);
    Filenamebox = new QLineEdit(this);
    Filenamebox->setObjectName(QStringLiteral("Filenamebox"));
    host::placeTwips(Filenamebox, 60, 540, 2415, 315, screen);
    File1 = new output::FileList(this);
    File1->setObjectName(QStringLiteral("File1"));
    host::placeTwips(File1, 60, 990, 2415, 1590, screen);
    Label5 = label("Label5", QStringLiteral("Save File as Type:"), 60, 2640, 1635, 255);
    Typelist = new QComboBox(this);
    Typelist->setObjectName(QStringLiteral("Typelist"));
    // Keeps typed text out, so Typelist_Click gets one of the fileTypes() items once load has
    // added them.
    Typelist->setEditable(false);
    host::placeTwips(Typelist, 60, 2910, 2415, 300, screen);

    Label2 = label("Label2", QStringLiteral("Directories:"), 2940, 60, 1335, 225);
    Label3 = label("Label3", QString(), 2940, 270, 3495, 195);
    Dir1 = new output::FolderList(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    host::placeTwips(Dir1, 2940, 540, 2115, 2055, screen);
    Label4 = label("Label4", QStringLiteral("Drives:"), 2940, 2700, 1875, 285);
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    const QStringList drives = host::readableDrives();
    Drive1->addItems(drives);
    // With drives "/" and "/media/usb", a start folder "/media/usb/pics" selects "/media/usb", the
    // longest drive that contains it.
    drive_ = output::driveOfFolder(Dir1->path(), drives);
    Drive1->setCurrentText(drive_);
    folderOnDrive_.insert(drive_, Dir1->path());
    host::placeTwips(Drive1, 2940, 2940, 2115, 315, screen);

    // The order fixes the meaning of the index in Thebutton_Click: 0 saves, 1 cancels.
    const std::array<QString, 2> captions{QStringLiteral("OK"), QStringLiteral("Cancel")};
    for (int i = 0; i < 2; ++i) {
        Thebutton[i] = new QPushButton(captions[i], this);
        Thebutton[i]->setObjectName(QStringLiteral("Thebutton%1").arg(i));
        // Neither button answers Enter or Escape on its own.
        Thebutton[i]->setAutoDefault(false);
        Thebutton[i]->setDefault(false);
        host::placeTwips(Thebutton[i], 5340, i == 0 ? 540 : 1080, 1035, 435, screen);
    }
    Checkbox16 = new output::WrappingCheckBox(QStringLiteral("Save as 16-color bitmap"), this);
    Checkbox16->setObjectName(QStringLiteral("Checkbox16"));
    host::placeTwips(Checkbox16, 5340, 1980, 1335, 735, screen);
}

void Saveasform::connectEvents() {
    for (int i = 0; i < 2; ++i) {
        // i is captured by value because the slot runs after the loop variable is gone.
        connect(Thebutton[i], &QPushButton::clicked, this, [this, i] { Thebutton_Click(i); });
    }
    connect(Typelist, &QComboBox::activated, this, [this] { Typelist_Click(); });
    connect(File1, &QListWidget::itemSelectionChanged, this, [this] { File1_Click(); });
    connect(File1, &QListWidget::itemDoubleClicked, this, [this] { File1_DblClick(); });
    connect(Drive1, &QComboBox::activated, this, [this] { Drive1_Change(); });
    connect(Dir1, &output::FolderList::pathChanged, this, [this] { Dir1_Change(); });
    connect(Dir1, &QListWidget::itemClicked, this, [this] { Dir1_Click(); });
}

// Call once, after construction: addItems appends, so a second call would list each type twice.
void Saveasform::load() {
    const host::Screen& screen = platform_.screen();
    form_->setTop(host::toInt32((screen.heightTwips() - form_->height()) / 2));
    form_->setLeft(host::toInt32((screen.widthTwips() - form_->width()) / 2));
    Typelist->addItems(output::fileTypes());
    Typelist->setCurrentIndex(kStartType);
    // Choosing an index in code does not emit activated, so the handler is called directly. It
    // sets the pattern to "*.gif", which is then widened to "*.*" below, so the order matters.
    Typelist_Click();
    Filenamebox->setText(QStringLiteral("*.gif"));
    File1->setPattern(QStringLiteral("*.*"));
    Label3->setText(Dir1->path());
}

void Saveasform::Thebutton_Click(int index) {
    if (index == 1) {
        hide();
        return;
    }
    // Comes before the extension test, since "shot.gif" followed by a tab would fail that one too
    // and be reported as a missing extension.
    if (output::hasControlCharacters(Filenamebox->text())) {
        platform_.messages().show(this, output::controlCharacterMessage(),
                                  host::MessageIcon::Exclamation);
        return;
    }
    if (!output::hasThreeCharacterExtension(Filenamebox->text())) {
        platform_.messages().show(this, extensionMessage(), host::MessageIcon::Exclamation);
        return;
    }
    // Failures are turned into messages here because an exception must not leave a slot into Qt's
    // event loop. The form is hidden only once saveStep returns, so a failed save leaves it open.
    try {
        const QString folder = Dir1->path();
        // Trimmed before expandHome, which sees "~/" only at the very start of the text.
        Filenamebox->setText(output::trimBlanks(Filenamebox->text()));
        // Assigned before saveStep so that the handlers below can name the path; a failed save
        // leaves it in place.
        state_.SavedPath = output::buildSavedPath(
            folder, output::expandHome(Filenamebox->text(), QDir::homePath()));
        output::saveStep(targets_, state_.AppFolder, state_.SavedPath, Checkbox16->isChecked());
        hide();
    } catch (const host::Error& e) {
        platform_.messages().show(this, output::saveFailureMessage(e.text(), state_.SavedPath),
                                  host::MessageIcon::Exclamation);
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so its handler has to stand before the
        // general one to give this wording.
        platform_.messages().show(
            this, output::saveFailureMessage(QStringLiteral("Out of memory"), state_.SavedPath),
            host::MessageIcon::Exclamation);
    } catch (const std::exception& e) {
        platform_.messages().show(
            this, output::saveFailureMessage(QString::fromLocal8Bit(e.what()), state_.SavedPath),
            host::MessageIcon::Exclamation);
    }
}

// With "shot.gif" in the box, picking "*.png" gives "shot.png" and hands "*.png" to File1 as its
// pattern.
void Saveasform::Typelist_Click() {
    const QString type = Typelist->currentText();
    Filenamebox->setText(output::nameForType(type, Filenamebox->text(), state_.SavedPath));
    File1->setPattern(type);
}

void Saveasform::File1_Click() {
    const QList<QListWidgetItem*> selected = File1->selectedItems();
    // itemSelectionChanged also arrives when a selection is cleared; the name box keeps its text
    // then.
    if (!selected.isEmpty()) {
        Filenamebox->setText(selected.first()->text());
    }
}

void Saveasform::File1_DblClick() {
    Thebutton_Click(0);
}

void Saveasform::Drive1_Change() {
    const QString drive = Drive1->currentText();
    // The second argument is the fallback: a drive with no remembered folder opens at its own
    // path.
    const QString folder = folderOnDrive_.value(drive, drive);
    // Zero lets the change go ahead; any other value is an errno code. The test comes before
    // drive_ or Dir1 changes, so a failure needs only the combo put back.
    const int err = host::folderReadError(folder);
    if (err != 0) {
        // Stay on the drive that works and say why the other one does not.
        Drive1->setCurrentText(drive_);
        platform_.messages().show(this,
                                  QStringLiteral("The drive %1 cannot be read: %2")
                                      .arg(drive, host::Error::fromErrno(err).text()),
                                  host::MessageIcon::Exclamation);
        return;
    }
    drive_ = drive;
    Dir1->setPath(folder);
}

void Saveasform::Dir1_Change() {
    // Opening a folder can lead onto another mounted file system.
    QStringList drives;
    for (int i = 0; i < Drive1->count(); ++i) {
        drives.append(Drive1->itemText(i));
    }
    drive_ = output::driveOfFolder(Dir1->path(), drives);
    Drive1->setCurrentText(drive_);
    // Replaces the drive's earlier entry, so a return to it opens the folder seen last.
    folderOnDrive_.insert(drive_, Dir1->path());
    folderSync();
}

// Pending events run first, so folderSync reads the path after them. This handler itself leaves
// drive_ and Drive1 as they are.
void Saveasform::Dir1_Click() {
    QCoreApplication::processEvents();
    folderSync();
}

// Dir1 is the one source of the current folder; File1 and Label3 are both set from it, so they
// cannot name different folders.
void Saveasform::folderSync() {
    File1->setPath(Dir1->path());
    File1->refresh();
    Label3->setText(Dir1->path());
}
