// Whether a sprite canvas has the screen (its frame buffer is active): the 3D drawing
// refuses to touch the screen meanwhile. VM thread only.
#pragma once

bool spriteCanvasOnScreen();
