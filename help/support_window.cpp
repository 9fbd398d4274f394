/*
 * Builds the technical support window: a wrapped text label above a Close button, laid out in
 * twips and centred on the screen. The constructor does all the work. Button and Esc both end in
 * close(), which also deletes the window, so its creator must not keep a plain pointer to it.
 */
#include "help/support_window.h"

#include "help/help_texts.h"
#include "host/runtime/numbers.h"
#include "host/screen.h"
#include "host/ui/dialog_keys.h"
#include "host/ui/form_geometry.h"
#include "host/ui/twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace help {

namespace {
// At 15 twips to the pixel the window is 572 by 296 pixels.
constexpr int kWidth = 8580;  // twips
constexpr int kHeight = 4440; // twips
} // namespace

SupportWindow::SupportWindow(const host::Screen& screen)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("supportWindow"));
    // Closing deletes the object, so it has to be created with new, never on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("Technical Support"));
    setFont(host::uiFont(8.25, true));
    QPalette pal = palette();
    // Gives the window the background and text colours of an entry field, taken from the current
    // palette so that both follow the desktop's theme.
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Text));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* supportText = new QLabel(help::supportText(), this);
    supportText->setObjectName(QStringLiteral("supportText"));
    supportText->setFont(host::uiFont(9.75, true));
    supportText->setTextFormat(Qt::PlainText);
    supportText->setWordWrap(true);
    supportText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The text ends at 150 + 3645 = 3795 twips, just above the button's top at 3900; longer text
    // needs both moved.
    host::placeTwips(supportText, 180, 150, 8235, 3645, screen);

    auto* closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setDefault(true);
    host::placeTwips(closeButton, 3900, 3900, 975, 405, screen);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Esc closes, as the Close button does (not QDialog's reject, which only hides).
    host::addDialogKeys(this, closeButton, [this] { close(); });

    form_ = new host::FormGeometry(this, screen, host::FormGeometry::Sizing::FixedShowingControls);
    form_->setWidth(kWidth);
    form_->setHeight(kHeight);
    // On a screen 16200 twips high the top is (16200 - 4440) / 2 = 5880.
    form_->setTop(host::toInt32((screen.heightTwips() - kHeight) / 2));
    form_->setLeft(host::toInt32((screen.widthTwips() - kWidth) / 2));
}

} // namespace help
