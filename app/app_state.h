#pragma once

#include <QString>

#include <cstdint>

// The values that live for the whole run. One instance, owned by the application and handed
// by reference to the windows that read or write it. Positions that can reach across a screen
// are 32-bit, so screens wider than 2184 pixels work.
struct SelectionRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct AppState {
    SelectionRect SelRect; // the selection being dragged, twips
    std::int16_t TppX = 0; // screen twips per pixel
    std::int16_t TppY = 0;
    std::int16_t Dragging = 0; // the drag origin has been taken
    std::int32_t DragX0 = 0;   // drag origin, twips
    std::int32_t DragY0 = 0;
    std::int32_t SelWidth = 0; // released selection's size plus one pixel, twips
    std::int32_t SelHeight = 0;
    QString AppTitle;  // "Skrimo v4.1"
    QString AppDate;   // " (6-Mar-1997)"
    QString AppFolder; // the executable's folder, ending in "/"
    QString TipText;   // tooltip text of the button last passed over
    float TipLeft = 0; // where the tooltip is to stand, twips
    float TuneX = 0;   // fine-tune offsets of the selection's corner, twips
    float TuneY = 0;
    QString SavedPath;       // the path the last OK of Save As built
    std::int16_t CalibX = 0; // calibration offsets from the settings file, pixels
    std::int16_t CalibY = 0;
    std::int16_t DimX = 0; // size read-out, pixels
    std::int16_t DimY = 0;
    std::int16_t CaptureMode = 0; // 0 idle, 1 section, 2 whole screen
    QString IniPath;              // the settings file's path
};
