/*
 * Decides by which of three ways the desktop's pixels are read, and gives the reason as text.
 * chooseScreenRoad() first matches the requested name against kRoads, and a match settles the
 * choice. Without one, it takes the first entry of kRoads that offered() accepts.
 */
#include "host/wayland/screen_road.h"

#include <array>

namespace host {

namespace {

// The order is the preference. offered() accepts Portal unconditionally, so an entry placed after
// it would never be chosen by default.
constexpr std::array kRoads{ScreenRoad::Screencopy, ScreenRoad::KWin, ScreenRoad::Portal};

bool offered(const CompositorOffers& offers, ScreenRoad road) {
    switch (road) {
    case ScreenRoad::Screencopy:
        return offers.screencopy;
    case ScreenRoad::KWin:
        return offers.kwinScreenShot;
    case ScreenRoad::Portal:
        return true;
    }
    return false;
}

} // namespace

QString screenRoadName(ScreenRoad road) {
    switch (road) {
    case ScreenRoad::Screencopy:
        return QStringLiteral("screencopy");
    case ScreenRoad::KWin:
        return QStringLiteral("kwin");
    case ScreenRoad::Portal:
        return QStringLiteral("portal");
    }
    return {};
}

RoadChoice chooseScreenRoad(const CompositorOffers& offers, const QString& requested) {
    const QString name = requested.trimmed().toLower();
    QString note;
    if (!name.isEmpty()) {
        for (const ScreenRoad road : kRoads) {
            if (screenRoadName(road) != name) {
                continue;
            }
            if (offered(offers, road)) {
                return {road, QStringLiteral("%1 asks for it").arg(kScreenRoadVariable)};
            }
            // A known name that is not offered goes straight to the portal: "kwin" without KWin
            // gives Portal even where screencopy is offered.
            return {ScreenRoad::Portal,
                    QStringLiteral("%1 asks for %2, which this desktop does not offer")
                        .arg(kScreenRoadVariable, name)};
        }
        // Only the reason text remembers the unknown name; the choice goes on as if nothing were
        // requested.
        note = QStringLiteral("; %1=%2 names no road").arg(kScreenRoadVariable, requested);
    }
    // The compositor's own picture leaves the pointer out and costs no file.
    for (const ScreenRoad road : kRoads) {
        if (offered(offers, road)) {
            const QString why = road == ScreenRoad::Portal
                                    ? QStringLiteral("the compositor offers no screen read")
                                    : QStringLiteral("the compositor offers it");
            return {road, why + note};
        }
    }
    return {ScreenRoad::Portal, note};
}

} // namespace host
