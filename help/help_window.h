#pragma once

#include <QRect>
#include <QWidget>

class QTextBrowser;

namespace host {
class Screen;
}

namespace help {

// Skrimo's own help window: shows the HTML help file, or says which file is missing.
class HelpWindow : public QWidget {
public:
    // Centred on the screen, moved right of `keepClear` (the main window, which stays on top)
    // when it would cover part of it and there is room.
    HelpWindow(const host::Screen& screen, const QRect& keepClear);

    void showFile(const QString& path);

    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

} // namespace help
