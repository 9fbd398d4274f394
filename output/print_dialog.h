#pragma once

#include "host/forward.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace output {

// The Print window: prints the held image centred or at an offset, scaled, in one or more
// copies, each its own print job. Not modal; it deletes itself when closed, so each opening
// starts afresh.
class PrintDialog : public QWidget {
    Q_OBJECT

public:
    PrintDialog(host::Platform& platform, const host::HeldImage& heldImage, QWidget* parent);
    ~PrintDialog() override;

    host::FormGeometry& form() { return *form_; }

    // OK: prints the copies, then closes; a failure is reported and the window stays.
    void print();
    // Printer Setup: the system's dialog chooses the printer for later documents.
    void choosePrinter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildOffsetGroup();
    void setStartState();
    void centredToggled();
    void offsetBoxLostFocus(QLineEdit* box);
    void printCopies();

    host::Platform& platform_;
    const host::HeldImage& heldImage_;
    host::FormGeometry* form_ = nullptr;

    QGroupBox* offsetGroup_ = nullptr;
    QCheckBox* centredCheckBox_ = nullptr;
    QLineEdit* leftOffsetBox_ = nullptr;
    QLineEdit* topOffsetBox_ = nullptr;
    QComboBox* scalingList_ = nullptr;
    QComboBox* copiesList_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* printerSetupButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace output
