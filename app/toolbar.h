#pragma once

#include <QObject>

#include <map>

class Mainform;
class QLabel;
class QPixmap;
struct AppState;

namespace host {
class Platform;
}

// The four picture buttons across the top of the main window and their delayed yellow
// tooltip. A button shows its sunken face while pressed and its raised face again when
// clicked; the faces come from hidden members of the same button array, raised ones at the
// button's index + 20 and sunken ones at index + 40.
class Toolbar : public QObject {
public:
    Toolbar(Mainform& form, AppState& state, host::Platform& platform);

    // A member of the button array: 0 to 3 the visible buttons, 5 the unused lightning button,
    // 20 to 23 and 25 the raised faces, 40 to 43 and 45 the sunken ones. Null for other indices.
    QLabel* Thebutton(int index) const;

    void Thebutton_MouseDown(int index);
    void Thebutton_Click(int index);
    void Thebutton_MouseMove(int index);
    void Timer2_Timer();
    void Timer3_Timer();
    // A movement over the window's background or over the tooltip itself.
    void hideTip();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createFaceStores();
    void addHiddenMember(int index, const QPixmap& face);
    void runCommand(int index);
    int visibleIndexOf(const QObject* object) const;
    double twipsOf(int pixels) const;
    double textWidthTwips(const QString& text) const;
    void placeTip(double left, double width, const QString& caption);

    Mainform& form_;
    AppState& state_;
    host::Platform& platform_;
    std::map<int, QLabel*> hiddenMembers_;
    int pressed_ = -1; // the visible button a mouse button went down on
};
