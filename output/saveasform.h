#pragma once

#include "output/save_step.h"

#include <QHash>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct AppState;

namespace host {
class FormGeometry;
class Platform;
} // namespace host

namespace output {
class FileList;
class FolderList;
} // namespace output

// The Save As dialog: a drive, a folder, a file type and a name; OK turns them into SavedPath
// and saves the held image there. Created at the first Save As and only hidden afterwards, so
// it keeps everything the user chose. Not modal.
class Saveasform : public QWidget {
    Q_OBJECT

public:
    Saveasform(AppState& state, host::Platform& platform, const output::SaveTargets& targets,
               QWidget* parent = nullptr);
    ~Saveasform() override;

    // The start state, set at the first opening.
    void load();

    host::FormGeometry& form() { return *form_; }

    // Controls, by the names the rest of the program knows them by.
    QLabel* Label1 = nullptr;
    QLineEdit* Filenamebox = nullptr;
    output::FileList* File1 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* Typelist = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    output::FolderList* Dir1 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* Drive1 = nullptr;
    std::array<QPushButton*, 2> Thebutton{};
    QCheckBox* Checkbox16 = nullptr;

    // Event handlers.
    void Thebutton_Click(int index);
    void Typelist_Click();
    void File1_Click();
    void File1_DblClick();
    void Drive1_Change();
    void Dir1_Change();
    void Dir1_Click();

private:
    void buildControls();
    void connectEvents();
    void folderSync();

    AppState& state_;
    host::Platform& platform_;
    output::SaveTargets targets_;
    host::FormGeometry* form_ = nullptr;
    // The folder last current on each drive, so that choosing a drive again returns to it.
    QHash<QString, QString> folderOnDrive_;
    QString drive_;
};
