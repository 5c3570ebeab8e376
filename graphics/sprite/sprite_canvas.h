// What the sprite canvas tells other modules: while it is active it owns the screen,
// and the 3D bindings leave the engine alone.
#pragma once

bool SpriteCanvasIsActive();
