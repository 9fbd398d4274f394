#pragma once

#include "host/forward.h"

#include <QHash>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace output {

class FileList;
class FolderList;

// The Save As dialog: a drive, a folder, a file type and a name; OK builds the path from them
// and saves the held image there. Made at the first Save As and only hidden afterwards, so it
// keeps everything the user chose. Not modal.
class SaveAsDialog : public QWidget {
    Q_OBJECT

public:
    // `appFolder` is where a JPG save stages its scratch file.
    SaveAsDialog(host::Platform& platform, host::HeldImage& heldImage, const QString& appFolder,
                 QWidget* parent = nullptr);
    ~SaveAsDialog() override;

    host::FormGeometry& form() { return *form_; }
    // The path the last OK built; empty before the first.
    QString savedPath() const { return savedPath_; }

    // OK: saves the held image under the name in the name box.
    void saveToChosenName();

signals:
    // The held image was written to `path`.
    void saved(const QString& path);

private:
    void buildControls();
    void buildListsAndButtons();
    void connectEvents();
    void setStartState();
    void chooseType();
    void takeSelectedFile();
    void chooseDrive();
    void folderOpened();
    void folderClicked();
    void showFolder();

    host::Platform& platform_;
    host::HeldImage& heldImage_;
    QString appFolder_;
    QString savedPath_;
    host::FormGeometry* form_ = nullptr;

    QLineEdit* fileNameBox_ = nullptr;
    FileList* fileList_ = nullptr;
    QComboBox* fileTypeList_ = nullptr;
    QLabel* currentFolderLabel_ = nullptr;
    QLabel* drivesLabel_ = nullptr;
    FolderList* folderList_ = nullptr;
    QComboBox* driveList_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QCheckBox* sixteenColorsCheckBox_ = nullptr;
    // The folder last current on each drive, so that choosing a drive again returns to it.
    QHash<QString, QString> folderOnDrive_;
    QString drive_;
};

} // namespace output
