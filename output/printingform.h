#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace host {
class FormGeometry;
class ImageMan;
class Platform;
} // namespace host

// The Print window: prints the held image centred or at an offset, scaled, in one or more
// copies, each its own print job. Not modal; it deletes itself when closed, so each opening
// starts afresh.
class Printingform : public QWidget {
    Q_OBJECT

public:
    Printingform(host::Platform& platform, host::ImageMan& imageMan, QWidget* parent);
    ~Printingform() override;

    host::FormGeometry& form() { return *form_; }

    // Controls, by the names the rest of the program knows them by.
    QGroupBox* Frame2 = nullptr;
    QCheckBox* optOffset = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* OffsetX = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* OffsetY = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* Scaleval = nullptr;
    QLabel* Numbercopies = nullptr;
    QComboBox* Copybox = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* bSetupPrn = nullptr;
    QPushButton* bCancel = nullptr;

    void optOffset_Click();
    void bSetupPrn_Click();
    void bOK_Click();
    void bCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void load();
    void offsetBoxLostFocus(QLineEdit* box);
    void printCopies();

    host::Platform& platform_;
    host::ImageMan& imageMan_;
    host::FormGeometry* form_ = nullptr;
};
