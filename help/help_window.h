#pragma once

#include <QWidget>

class QTextBrowser;

namespace host {
class Screen;
}

namespace help {

// Skrimo's own help window: shows the HTML help file, or says which file is missing.
class HelpWindow : public QWidget {
public:
    explicit HelpWindow(const host::Screen& screen);

    void showFile(const QString& path);

    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

} // namespace help
