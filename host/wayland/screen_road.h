#pragma once

#include <QString>

namespace host {

// The ways to the desktop's pixels on Wayland, one screen source each.
enum class ScreenRoad {
    Screencopy, // wlroots compositors: one read per output into shared memory
    KWin,       // KDE Plasma: KWin's own screenshot service, the pixels through a pipe
    Portal,     // any other desktop: the desktop portal's Screenshot service
};

// What the running desktop offers a program that wants its pixels.
struct CompositorOffers {
    bool screencopy = false;     // the wlr-screencopy global
    bool kwinScreenShot = false; // KWin on the session bus
};

struct RoadChoice {
    ScreenRoad road = ScreenRoad::Portal;
    QString why; // for the log
};

// The environment variable that names the road, overriding the choice: "screencopy", "kwin" or
// "portal".
inline constexpr char kScreenRoadVariable[] = "SKRIMO_SCREEN_SOURCE";

// The road to take: the one `requested` names when the desktop offers it, else the compositor's
// own where it has one, else the portal, which every desktop may serve. An unknown name is
// ignored; a road asked for but not offered gives the portal.
RoadChoice chooseScreenRoad(const CompositorOffers& offers, const QString& requested);

// The road's name as the variable spells it.
QString screenRoadName(ScreenRoad road);

} // namespace host
