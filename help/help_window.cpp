#include "help/help_window.h"

#include "host/runtime/error_numbers.h"
#include "host/runtime/regular_file.h"
#include "host/screen.h"
#include "host/ui/dialog_keys.h"
#include "host/ui/screen_reader.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace help {

namespace {
const QString kFallbackTitle = QStringLiteral("Skrimo Help");
const QSize kSize(640, 520);
} // namespace

HelpWindow::HelpWindow(const host::Screen& screen, const QRect& keepClear)
    : QWidget(nullptr, Qt::Window)
    , browser_(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    host::setAccessibleRole(this, QAccessible::Window);
    host::addDialogKeys(this, nullptr, [this] { close(); });
    browser_->setObjectName(QStringLiteral("helpBrowser"));
    // A screen reader names the page the focus lands on by the window's title (showFile).
    // Links stay inside the help file; nothing is handed to other programs.
    browser_->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);

    const QSize area = screen.sizePixels();
    const QSize size = kSize.boundedTo(area);
    QRect place(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
                size);
    if (place.intersects(keepClear) && keepClear.right() + 1 + size.width() <= area.width()) {
        place.moveLeft(keepClear.right() + 1);
    }
    resize(size);
    move(place.topLeft());
}

void HelpWindow::showFile(const QString& path) {
    // Only a regular file is shown: opening a FIFO or a device could wait for ever.
    try {
        host::checkRegularFile(path);
    } catch (const host::Error& error) {
        browser_->setPlainText(QStringLiteral("The help file cannot be read:\n") + path +
                               QStringLiteral("\n\n") + error.text());
        setWindowTitle((QFileInfo::exists(path)
                            ? QStringLiteral("Skrimo Help - cannot read: ")
                            : QStringLiteral("Skrimo Help - file not found: ")) +
                       path);
        browser_->setAccessibleName(windowTitle());
        return;
    }
    browser_->setSource(QUrl::fromLocalFile(path));
    const QString title = browser_->documentTitle();
    setWindowTitle(title.isEmpty() ? kFallbackTitle : title);
    browser_->setAccessibleName(windowTitle());
}

} // namespace help
