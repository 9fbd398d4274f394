/*
 * Toggles by position alone: with the desktop at 0, a width of 4680 parks at -5040, which lies
 * beyond -4680, so the next call returns 0.
 */
#include "app/hide_show.h"

HideShowStep hideShowStep(int left, int width, int desktopLeft) {
    if (left < desktopLeft - width) {
        return {0, false};
    }
    return {desktopLeft - width - 360, true};
}
