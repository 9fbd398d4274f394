// Which road to the desktop's pixels a Wayland desktop takes: what the compositor offers, and
// what the environment variable asks for.
#include "host/wayland/screen_road.h"

#include <gtest/gtest.h>

namespace {

using host::CompositorOffers;
using host::ScreenRoad;

struct RoadCase {
    const char* what;
    // The first flag is the screencopy protocol, the second KWin's own, as the rows below fill
    // them.
    CompositorOffers offers;
    const char* requested;
    ScreenRoad road;
    const char* whyHolds; // a part of the logged reason
};

// A request for an offered road, or for the portal, beats the default order. A known road that is
// not offered leads to the portal, even if the other is there: {false, true} with "screencopy"
// gives Portal, not KWin. An unknown name leaves the choice to the offers, so "grim" on {true,
// false} still gives Screencopy.
const RoadCase kCases[] = {
    {"wlroots compositor", {true, false}, "", ScreenRoad::Screencopy, "offers it"},
    {"KWin", {false, true}, "", ScreenRoad::KWin, "offers it"},
    {"neither (GNOME)", {false, false}, "", ScreenRoad::Portal, "offers no screen read"},
    {"both: the compositor's protocol first", {true, true}, "", ScreenRoad::Screencopy, ""},
    {"portal asked on wlroots", {true, false}, "portal", ScreenRoad::Portal, "asks for it"},
    {"portal asked on KWin", {false, true}, "portal", ScreenRoad::Portal, "asks for it"},
    {"screencopy asked where offered",
     {true, true},
     "screencopy",
     ScreenRoad::Screencopy,
     "asks for it"},
    {"kwin asked where both are offered", {true, true}, "kwin", ScreenRoad::KWin, "asks for it"},
    {"names in any case, blanks around", {false, true}, " KWin ", ScreenRoad::KWin, "asks for it"},
    {"screencopy asked on KWin", {false, true}, "screencopy", ScreenRoad::Portal, "does not offer"},
    {"kwin asked on GNOME", {false, false}, "kwin", ScreenRoad::Portal, "does not offer"},
    {"unknown name on wlroots", {true, false}, "grim", ScreenRoad::Screencopy, "names no road"},
    {"unknown name on GNOME", {false, false}, "x11", ScreenRoad::Portal, "names no road"},
};

TEST(ScreenRoad, ChosenFromTheOffersAndTheVariable) {
    for (const RoadCase& c : kCases) {
        // All rows share the checks below, so a failure needs the row's name to be traced.
        SCOPED_TRACE(c.what);
        const host::RoadChoice choice =
            host::chooseScreenRoad(c.offers, QString::fromLatin1(c.requested));
        EXPECT_EQ(choice.road, c.road) << host::screenRoadName(choice.road).toStdString();
        EXPECT_TRUE(choice.why.contains(QLatin1String(c.whyHolds))) << choice.why.toStdString();
    }
}

// Ties the two functions together: a road renamed in screenRoadName must still be understood by
// chooseScreenRoad.
TEST(ScreenRoad, EachRoadIsChosenByTheNameItIsLoggedBy) {
    // With both offered, no request fails for lack of an offer, and the default is Screencopy, so
    // KWin and Portal can only come from their names.
    const CompositorOffers all{true, true};
    for (const ScreenRoad road : {ScreenRoad::Screencopy, ScreenRoad::KWin, ScreenRoad::Portal}) {
        EXPECT_EQ(host::chooseScreenRoad(all, host::screenRoadName(road)).road, road);
    }
}

} // namespace
