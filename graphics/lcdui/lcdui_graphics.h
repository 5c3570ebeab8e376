// Rules of the Graphics natives that tests check directly.
#pragma once

#include <cstdint>

// MIDP anchors as the natives accept them (text: an extra VCENTER bit passes; images:
// an extra BASELINE bit passes).
std::int32_t LcduiTextAnchorIsValid(std::int32_t anchor);
std::int32_t LcduiImageAnchorIsValid(std::int32_t anchor);
// drawArc/fillArc angles: the whole ellipse past 359 degrees, else counter-clockwise
// from the smaller raw angle.
void LcduiArcAngles(std::int32_t start, std::int32_t arc, std::int32_t* s, std::int32_t* e);

// The Graphics class finalizer: destroys the object's native context (subclasses with a
// finalizer of their own call it too).
int LcduiDestroyGraphics(void* object);

// The game-action table of the Canvas natives (27 key indexes).
std::int32_t LcduiGameActionOfIndex(std::int32_t index);
