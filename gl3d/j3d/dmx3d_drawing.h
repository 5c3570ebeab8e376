// The 3D drawing of javax/microedition/lcdui/ExtensionGraphics: figures with a layout and
// an effect, primitives from int arrays and command lists, drawn through the render
// context of the graphics object's drawing record. "Draw" operations flush at once,
// "render" operations leave their output for the next flush. Every Java array is
// checked against the lengths the drawing needs before anything is copied from it.
// The four drawing operations raise their own exceptions. VM thread only.
//
// Java arguments stay on TemporaryRoots across the engine's calls; primitive counts run
// from 1 to 255, and the reference array is never written past its end. While a sprite
// canvas has the screen (spriteCanvasOnScreen), 3D drawing is refused.
#pragma once

#include <cstdint>

#include "gl3d/j3d/dmx3d_module.h"
#include "vm/rom/vm_records.h"

// The drawing position, the target's size and the clip, in target coordinates.
struct Dmx3dFrame {
  std::int32_t x, y, width, height, clipX, clipY, clipWidth, clipHeight;
};

Dmx3dDrawContext* Dmx3d_newDrawContext(std::int32_t target);
std::int32_t Dmx3d_deleteDrawContext(Dmx3dDrawContext* record);

std::int32_t Dmx3d_drawFigure(quor::JavaObject* figure, quor::JavaObject* layout, quor::JavaObject* effect,
                              Dmx3dDrawContext* record, const Dmx3dFrame& frame);
std::int32_t Dmx3d_renderFigure(quor::JavaObject* figure, quor::JavaObject* layout, quor::JavaObject* effect,
                                Dmx3dDrawContext* record, const Dmx3dFrame& frame);

struct Dmx3dPrimitiveArrays {
  quor::JavaArray* vertices;
  quor::JavaArray* normals;
  quor::JavaArray* textureCoordinates;
  quor::JavaArray* colours;
};
std::int32_t Dmx3d_renderPrimitives(quor::JavaObject* texture, quor::JavaObject* layout, quor::JavaObject* effect,
                                    Dmx3dDrawContext* record, const Dmx3dFrame& frame, std::int32_t command,
                                    std::int32_t count, Dmx3dPrimitiveArrays arrays);
std::int32_t Dmx3d_drawCommandList(quor::JavaArray* textures, quor::JavaObject* layout, quor::JavaObject* effect,
                                   Dmx3dDrawContext* record, const Dmx3dFrame& frame, quor::JavaArray* commands,
                                   std::int32_t* result);

// Add the objects a pending render refers to into the reference array from position
// count on, skipping those already there; the number added. Never writes past the array.
std::int32_t Dmx3d_appendFigure(quor::JavaObject* figure, quor::JavaObject* effect, quor::JavaArray* references,
                                std::int32_t count);
std::int32_t Dmx3d_appendPrimitives(quor::JavaObject* texture, quor::JavaObject* effect, quor::JavaArray* references,
                                    std::int32_t count);
std::int32_t Dmx3d_appendCommandList(quor::JavaArray* textures, quor::JavaObject* effect, quor::JavaArray* references,
                                     std::int32_t count);
