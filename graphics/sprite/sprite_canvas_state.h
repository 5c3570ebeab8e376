// Whether a sprite canvas has the screen (its frame buffer is active): the 3D drawing
// refuses to touch the screen meanwhile. VM thread only.
#pragma once

bool spriteCanvasOnScreen();

// Called when a sprite canvas takes the screen, before it draws into the frame buffer: the
// 3D module releases its engine and render contexts there. Null: nothing to release.
using SpriteCanvasTakeoverHandler = void (*)();
void setSpriteCanvasTakeoverHandler(SpriteCanvasTakeoverHandler handler);
