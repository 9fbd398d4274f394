#include "app/hide_show.h"

HideShowStep hideShowStep(int left, int width) {
    if (left < -width) {
        return {0, false};
    }
    return {-width - 360, true};
}
