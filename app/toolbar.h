#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <map>

class QAction;
class QFrame;
class QLabel;
class QPixmap;
class QTimer;
class QWidget;
class ToolbarFocusFrame;

namespace host {
class Platform;
}

// The commands the toolbar's buttons run: the menu items' own actions, so that whatever the
// menu runs, the button runs.
struct ToolbarCommands {
    QAction* save = nullptr;
    QAction* viewClipboard = nullptr;
    QAction* print = nullptr;
};

// The four picture buttons across the top of the main window, the line below them, and their
// delayed yellow tooltip. A button shows its sunken face while pressed and its raised face
// again when clicked; the faces come from hidden members of the same button array, raised
// ones at the button's index + 20 and sunken ones at index + 40.
class Toolbar : public QObject {
    Q_OBJECT

public:
    Toolbar(QWidget& clientArea, const ToolbarCommands& commands, host::Platform& platform);

    // Lines the buttons up side by side and the line below them across the screen's width.
    void layOut();

    // A member of the button array: 0 to 3 the visible buttons, 5 the unused lightning button,
    // 20 to 23 and 25 the raised faces, 40 to 43 and 45 the sunken ones. Null for other indices.
    QLabel* button(int index) const;
    QLabel* tooltipLabel() const { return tooltipLabel_; }
    const QTimer& tooltipShowTimer() const { return *tooltipShowTimer_; }
    const QTimer& tooltipHideTimer() const { return *tooltipHideTimer_; }

    void pressButton(int index);
    void clickButton(int index);
    void pointerOverButton(int index);
    void showTooltip();
    void hideTooltip();

signals:
    // Around each command a button runs: the main window's status text is cleared.
    void commandStarting();
    void commandFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void createFaceStores();
    void addHiddenMember(int index, const QPixmap& face);
    void runCommand(int index);
    int visibleIndexOf(const QObject* object) const;
    double twipsOf(int pixels) const;
    double textWidthTwips(const QString& text) const;
    void placeTip(double left, double width, const QString& caption);

    QWidget& clientArea_;
    ToolbarCommands commands_;
    host::Platform& platform_;
    std::array<QLabel*, 4> buttons_{};
    ToolbarFocusFrame* focusFrame_ = nullptr;
    QFrame* line_ = nullptr;
    QLabel* tooltipLabel_ = nullptr;
    QTimer* tooltipShowTimer_ = nullptr;
    QTimer* tooltipHideTimer_ = nullptr;
    std::map<int, QLabel*> hiddenMembers_;
    int pressed_ = -1;  // the visible button a mouse button went down on
    QString tipText_;   // the tooltip text of the button last passed over
    float tipLeft_ = 0; // where the tooltip is to stand, twips
};
