#include "help/support_window.h"

#include "help/help_texts.h"
#include "host/form_geometry.h"
#include "host/numbers.h"
#include "host/screen.h"
#include "host/twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace help {

namespace {
constexpr int kWidth = 8580;  // twips
constexpr int kHeight = 4440; // twips
} // namespace

Support::Support(const host::Screen& screen)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Support"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("Technical Support"));
    setFont(host::uiFont(8.25, true));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Text));
    setPalette(pal);
    setAutoFillBackground(true);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(host::uiFont(9.75, true));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    host::placeTwips(Label1, 180, 150, 8235, 3645, screen);

    Closebutton = new QPushButton(QStringLiteral("&Close"), this);
    Closebutton->setObjectName(QStringLiteral("Closebutton"));
    Closebutton->setDefault(true);
    host::placeTwips(Closebutton, 3900, 3900, 975, 405, screen);
    connect(Closebutton, &QPushButton::clicked, this, &QWidget::close);

    form_ = new host::FormGeometry(this, screen, host::FormGeometry::Sizing::FixedShowingControls);
    Form_Load(screen);
}

void Support::Form_Load(const host::Screen& screen) {
    form_->setWidth(kWidth);
    form_->setHeight(kHeight);
    form_->setTop(host::toInt32((screen.heightTwips() - kHeight) / 2));
    form_->setLeft(host::toInt32((screen.widthTwips() - kWidth) / 2));
    Label1->setText(supportText());
}

void Support::keyPressEvent(QKeyEvent* event) {
    // Only the Close button and the close box close the window; Escape is not a cancel here.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace help
