// Arming a capture, the delayed trigger and the main window's key rule.
#include "app/app_state.h"
#include "app/mainform.h"
#include "capture/capture_math.h"
#include "host/colors.h"
#include "host/form_geometry.h"
#include "host/platform.h"

#include <QComboBox>
#include <QLabel>
#include <QTimer>

void Mainform::OKButton_Click(int index) {
    Timer4->setInterval(capture::triggerIntervalMs(Delay->currentText()));
    state_.CaptureMode = static_cast<std::int16_t>(index + 1);

    QFont font = Statusbox->font();
    font.setBold(true);
    font.setPointSizeF(9.6);
    Statusbox->setFont(font);
    host::setColor(Statusbox, QPalette::WindowText, host::kDarkRed);

    form_->setLeft(-form_->width() - 360);
    hide();
    Timer4->start();
}

void Mainform::Timer4_Timer() {
    Timer4->stop();
    if (capture::delaySeconds(Delay->currentText()) > 0) {
        platform_.beeper().beep();
    }
    if (state_.CaptureMode != 0) {
        StartCapture(state_.CaptureMode);
    }
}

bool Mainform::KeyDown(int qtKey) {
    if (qtKey == Qt::Key_Space) {
        platform_.messages().show(this, QStringLiteral("Please use another key."),
                                  host::MessageIcon::Question, QStringLiteral("Capture"));
        // Taken here: a focused button would otherwise be left pressed, or clicked after the
        // message.
        return true;
    }
    if (state_.CaptureMode != 0) {
        Timer4->start(); // starts the interval afresh
    }
    return false;
}
