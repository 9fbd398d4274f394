/*
 * Chooses the desktop's screen source once, when the platform is made. The compositor's offers and
 * an environment variable go to chooseScreenRoad, and its answer decides which object is built.
 */
#include "host/wayland/wayland_screen.h"

#include "host/runtime/log.h"
#include "host/wayland/kwin_screen.h"
#include "host/wayland/portal_backed_screen.h"
#include "host/wayland/portal_screen.h"
#include "host/wayland/screen_road.h"
#include "host/wayland/screencopy_screen.h"

namespace host {

std::unique_ptr<Screen> createWaylandScreen() {
    // Made before the choice, since its own offered() feeds it; on another road it is destroyed on
    // return.
    auto screencopy = std::make_unique<ScreencopyScreen>();
    CompositorOffers offers;
    offers.screencopy = screencopy->offered();
    offers.kwinScreenShot = KWinScreen::offered();
    const RoadChoice choice = chooseScreenRoad(offers, qEnvironmentVariable(kScreenRoadVariable));
    qCDebug(lcSkrimo, "screen source: %s (%s)", qUtf8Printable(screenRoadName(choice.road)),
            qUtf8Printable(choice.why));
    switch (choice.road) {
    case ScreenRoad::Screencopy:
        // The object already asked is handed on, not a second one made.
        return std::make_unique<PortalBackedScreen>(std::move(screencopy),
                                                    screenRoadName(choice.road));
    case ScreenRoad::KWin:
        return std::make_unique<PortalBackedScreen>(std::make_unique<KWinScreen>(),
                                                    screenRoadName(choice.road));
    case ScreenRoad::Portal:
        break;
    }
    return std::make_unique<PortalScreen>();
}

} // namespace host
