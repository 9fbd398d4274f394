#include "output/save_as_dialog.h"

#include "host/drives.h"
#include "host/folders.h"
#include "host/platform.h"
#include "host/runtime/guarded.h"
#include "host/runtime/numbers.h"
#include "host/ui/colors.h"
#include "host/ui/dialog_keys.h"
#include "host/ui/form_geometry.h"
#include "host/ui/screen_reader.h"
#include "host/ui/twips.h"
#include "output/file_list.h"
#include "output/folder_list.h"
#include "output/save_as_rules.h"
#include "output/save_step.h"
#include "output/wrapping_check_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace output {

namespace {

constexpr int kSaveAsDialogWidth = 6975;  // twips
constexpr int kSaveAsDialogHeight = 3420; // twips
constexpr int kStartType = 1;             // "*.gif"

QString extensionMessage() {
    return QStringLiteral("Please specify the File Format (file extension)");
}

} // namespace

SaveAsDialog::SaveAsDialog(host::Platform& platform, host::HeldImage& heldImage,
                           const QString& appFolder, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , platform_(platform)
    , heldImage_(heldImage)
    , appFolder_(appFolder) {
    setObjectName(QStringLiteral("saveAsDialog"));
    setWindowTitle(QStringLiteral("Save As"));
    host::setAccessibleRole(this, QAccessible::Dialog);
    setFont(host::uiFont(8.25, true));
    host::setColor(this, QPalette::Window, host::kLightGrey);
    setAutoFillBackground(true);
    form_ = new host::FormGeometry(this, platform_.screen(),
                                   host::FormGeometry::Sizing::FixedShowingControls);
    form_->setWidth(kSaveAsDialogWidth);
    form_->setHeight(kSaveAsDialogHeight);
    buildControls();
    connectEvents();
    setStartState();
}

SaveAsDialog::~SaveAsDialog() = default;

void SaveAsDialog::buildControls() {
    const host::Screen& screen = platform_.screen();
    const auto label = [&](const char* name, const QString& text, int left, int top, int width,
                           int height) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        host::placeTwips(l, left, top, width, height, screen);
        return l;
    };
    label("fileNameLabel", QStringLiteral("FileName:"), 60, 300, 1995, 285);
    fileNameBox_ = new QLineEdit(this);
    fileNameBox_->setObjectName(QStringLiteral("fileNameBox"));
    fileNameBox_->setAccessibleName(QStringLiteral("FileName"));
    host::placeTwips(fileNameBox_, 60, 540, 2415, 315, screen);
    fileList_ = new FileList(this);
    fileList_->setObjectName(QStringLiteral("fileList"));
    fileList_->setAccessibleName(QStringLiteral("Files"));
    host::placeTwips(fileList_, 60, 990, 2415, 1590, screen);
    QLabel* typeLabel =
        label("fileTypeLabel", QStringLiteral("Save File as Type:"), 60, 2640, 1635, 255);
    fileTypeList_ = new QComboBox(this);
    fileTypeList_->setObjectName(QStringLiteral("fileTypeList"));
    typeLabel->setBuddy(fileTypeList_); // a screen reader's name for the combo
    fileTypeList_->setEditable(false);
    host::placeTwips(fileTypeList_, 60, 2910, 2415, 300, screen);

    label("foldersLabel", QStringLiteral("Directories:"), 2940, 60, 1335, 225);
    currentFolderLabel_ = label("currentFolderLabel", QString(), 2940, 270, 3495, 195);
    folderList_ = new FolderList(this);
    folderList_->setObjectName(QStringLiteral("folderList"));
    folderList_->setAccessibleName(QStringLiteral("Directories"));
    host::placeTwips(folderList_, 2940, 540, 2115, 2055, screen);
    drivesLabel_ = label("drivesLabel", QStringLiteral("Drives:"), 2940, 2700, 1875, 285);
    buildListsAndButtons();
}

void SaveAsDialog::buildListsAndButtons() {
    const host::Screen& screen = platform_.screen();
    driveList_ = new QComboBox(this);
    driveList_->setObjectName(QStringLiteral("driveList"));
    drivesLabel_->setBuddy(driveList_); // a screen reader's name for the combo
    const QStringList drives = host::readableDrives();
    driveList_->addItems(drives);
    drive_ = driveOfFolder(folderList_->path(), drives);
    driveList_->setCurrentText(drive_);
    folderOnDrive_.insert(drive_, folderList_->path());
    host::placeTwips(driveList_, 2940, 2940, 2115, 315, screen);

    const auto button = [&](const char* name, const QString& caption, int top) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Enter and Esc are the window's (connectEvents), whichever control has the focus.
        b->setAutoDefault(false);
        b->setDefault(false);
        host::placeTwips(b, 5340, top, 1035, 435, screen);
        return b;
    };
    okButton_ = button("okButton", QStringLiteral("OK"), 540);
    cancelButton_ = button("cancelButton", QStringLiteral("Cancel"), 1080);
    sixteenColorsCheckBox_ = new WrappingCheckBox(QStringLiteral("Save as 16-color bitmap"), this);
    sixteenColorsCheckBox_->setObjectName(QStringLiteral("sixteenColorsCheckBox"));
    host::placeTwips(sixteenColorsCheckBox_, 5340, 1980, 1335, 735, screen);
}

void SaveAsDialog::connectEvents() {
    connect(okButton_, &QPushButton::clicked, this, &SaveAsDialog::saveToChosenName);
    connect(cancelButton_, &QPushButton::clicked, this, &QWidget::hide);
    host::addDialogKeys(this, okButton_, [this] { hide(); });
    connect(fileTypeList_, &QComboBox::activated, this, [this] { chooseType(); });
    connect(fileList_, &QListWidget::itemSelectionChanged, this, [this] { takeSelectedFile(); });
    connect(fileList_, &QListWidget::itemDoubleClicked, this, [this] { saveToChosenName(); });
    connect(driveList_, &QComboBox::activated, this, [this] { chooseDrive(); });
    connect(folderList_, &FolderList::pathChanged, this, [this] { folderOpened(); });
    connect(folderList_, &QListWidget::itemClicked, this, [this] { folderClicked(); });
}

void SaveAsDialog::setStartState() {
    const host::Screen& screen = platform_.screen();
    form_->setTop(host::toInt32((screen.heightTwips() - form_->height()) / 2));
    form_->setLeft(host::toInt32((screen.widthTwips() - form_->width()) / 2));
    fileTypeList_->addItems(fileTypes());
    fileTypeList_->setCurrentIndex(kStartType);
    chooseType();
    fileNameBox_->setText(QStringLiteral("*.gif"));
    fileList_->setPattern(QStringLiteral("*.*"));
    currentFolderLabel_->setText(folderList_->path());
}

void SaveAsDialog::saveToChosenName() {
    if (hasControlCharacters(fileNameBox_->text())) {
        platform_.messages().show(this, controlCharacterMessage(), host::MessageIcon::Exclamation);
        return;
    }
    if (!hasThreeCharacterExtension(fileNameBox_->text())) {
        platform_.messages().show(this, extensionMessage(), host::MessageIcon::Exclamation);
        return;
    }
    const bool saved = host::runReporting(
        "Save As",
        [this] {
            const QString folder = folderList_->path();
            fileNameBox_->setText(trimBlanks(fileNameBox_->text()));
            savedPath_ = buildSavedPath(folder, expandHome(fileNameBox_->text(), QDir::homePath()));
            saveStep(heldImage_, appFolder_, savedPath_, sixteenColorsCheckBox_->isChecked());
        },
        [this](const host::Error& e) {
            platform_.messages().show(this, saveFailureMessage(e.text(), savedPath_),
                                      host::MessageIcon::Exclamation);
        });
    if (saved) {
        emit this->saved(savedPath_);
        hide();
    }
}

void SaveAsDialog::chooseType() {
    const QString type = fileTypeList_->currentText();
    fileNameBox_->setText(nameForType(type, fileNameBox_->text(), savedPath_));
    fileList_->setPattern(type);
}

void SaveAsDialog::takeSelectedFile() {
    const QList<QListWidgetItem*> selected = fileList_->selectedItems();
    if (!selected.isEmpty()) {
        fileNameBox_->setText(selected.first()->text());
    }
}

void SaveAsDialog::chooseDrive() {
    const QString drive = driveList_->currentText();
    const QString folder = folderOnDrive_.value(drive, drive);
    if (const std::optional<host::Error> problem = host::folderReadProblem(folder)) {
        // Stay on the drive that works and say why the other one does not.
        driveList_->setCurrentText(drive_);
        platform_.messages().show(
            this, QStringLiteral("The drive %1 cannot be read: %2").arg(drive, problem->text()),
            host::MessageIcon::Exclamation);
        return;
    }
    drive_ = drive;
    folderList_->setPath(folder);
}

void SaveAsDialog::folderOpened() {
    // Opening a folder can lead onto another mounted file system.
    QStringList drives;
    for (int i = 0; i < driveList_->count(); ++i) {
        drives.append(driveList_->itemText(i));
    }
    drive_ = driveOfFolder(folderList_->path(), drives);
    driveList_->setCurrentText(drive_);
    folderOnDrive_.insert(drive_, folderList_->path());
    showFolder();
}

void SaveAsDialog::folderClicked() {
    QCoreApplication::processEvents();
    showFolder();
}

void SaveAsDialog::showFolder() {
    fileList_->setPath(folderList_->path());
    fileList_->refresh();
    currentFolderLabel_->setText(folderList_->path());
}

} // namespace output
