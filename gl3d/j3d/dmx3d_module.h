// The j3d module: the main program's side of the handset's 3D API. It keeps the 3D engine
// started only while it is needed, gives the engine its memory (VM heap buffers) and its
// input streams (a pinned byte array or an application resource), owns one engine render
// context per 3D drawing record, keeps the engine objects the natives made, and turns
// module result codes into Java exceptions. VM thread only.
//
// The engine is released when the VM suspends, before blocking platform calls and at VM
// stop, where every engine object still alive is finalized too (peers carry a header that
// keeps them on a per-run list), so no engine state points into a reused heap. Java ints
// hold engine objects and drawing records as opaque host handles of their kind
// (vm/platform/host_handles.h), each live until its object is freed, so a stale or
// forged int names none. The byte-array stream checks
// every read against the array's length; the resource stream never raises inside the
// engine's loader: a short resource fails the load, and the native raises
// ClassFormatError afterwards.
#pragma once

#include <cstdint>

#include "lumi3d/lumi3d_types.h"

namespace quor {
struct ClassFileStream;
}

// Module result codes.
enum : std::int32_t {
  kDmx3dOk = 0,
  kDmx3dMissing = -1,        // NullPointerException
  kDmx3dEngineFailed = -2,   // RuntimeException
  kDmx3dBadArgument = -3,    // IllegalArgumentException
  kDmx3dNoMemory = -4,       // OutOfMemoryError
  kDmx3dRefused = -5,        // IllegalStateException
  kDmx3dArrayTooShort = -6,  // ArrayIndexOutOfBoundsException
};

// The 3D drawing record of one ExtensionGraphics object, in a heap buffer.
struct Dmx3dDrawContext {
  Render* render;
  bool unflushed;
  std::int32_t target;  // image handle; 0: the current virtual screen
  // The engine draws RGB555 pixels: a target of another format (vmrun's 32-bit images)
  // is drawn through this stand-in frame, from platform memory, while the render
  // context lives.
  std::uint16_t* standIn;
  Atrans3iArray** pendingArrays;
  Atrans3i** pendingStorage;
  std::int32_t pendingCount;
  std::int32_t pendingCapacity;
  Dmx3dDrawContext* next;
};

// The kinds of engine objects the natives make (peers of Java objects).
enum class Dmx3dPeerKind : std::int32_t { Texture = 1, Figure = 2, ActionTable = 3 };

// The module start of a VM run: forgets the records of an earlier run (1). The module's VM
// state and blocking-call handlers are registered at its first engine use in the run.
std::int32_t Dmx3d_initialize();
std::int32_t Dmx3d_startEngine();  // 0 started, -2 not
bool Dmx3d_engineStarted();
// Releases every render context (unflushed output is lost) and ends the engine.
void Dmx3d_releaseEngine();
void Dmx3d_releaseEngineForCanvas();
// The VM's end: the release above, and every engine object still alive is finalized and
// freed too (the engine of the OpenGL build keeps a list of textures across VM runs).
void Dmx3d_releaseAll();

Lumi3DAllocator* Dmx3d_getAllocator();
Lumi3DInputStream* Dmx3d_openByteStream(const void* start, std::uint32_t length);
Lumi3DInputStream* Dmx3d_openResourceStream(quor::ClassFileStream* stream);
// A resource stream that ran short in a bulk read or skip: the load failed on it, and the
// caller raises java/lang/ClassFormatError once the engine has returned.
bool Dmx3d_resourceStreamRanShort();

std::int32_t Dmx3d_createRenderContext(Dmx3dDrawContext* record, std::int32_t width, std::int32_t height);
std::int32_t Dmx3d_retargetRenderContext(Dmx3dDrawContext* record);
// Around every engine call that may write the frame (a flush): a stand-in frame is filled
// from the target before, and the pixels the call changed go back into the target after.
void Dmx3d_beginFrameWrite(Dmx3dDrawContext* record);
void Dmx3d_endFrameWrite(Dmx3dDrawContext* record);
// Raises the Java exception of a non-zero module code (pending when the native returns).
void Dmx3d_raiseError(std::int32_t code);
void Dmx3d_linkDrawContext(Dmx3dDrawContext* record);
std::int32_t Dmx3d_unlinkDrawContext(Dmx3dDrawContext* record);
// Drops the record's render context (finalized and freed), if it has one.
void Dmx3d_dropRenderContext(Dmx3dDrawContext* record);

// Engine objects: a zeroed block of the kind's size, kept on the module's list until
// Dmx3d_freePeer; null when no memory can be had.
void* Dmx3d_allocPeer(Dmx3dPeerKind kind);
void Dmx3d_freePeer(void* peer);
// Finalizes the engine object (Texture_finalize ...) and frees it.
void Dmx3d_finalizePeer(void* peer);
std::int32_t Dmx3d_livePeerCount();
// The handle a Java object keeps for a peer (0 when the table is full), and the peer of
// the kind that a handle names (null for anything else: 0, forged, stale, another kind).
std::int32_t Dmx3d_peerHandle(void* peer);
void* Dmx3d_peerOf(Dmx3dPeerKind kind, std::int32_t handle);
// The same for the drawing records of ExtensionGraphics.
std::int32_t Dmx3d_drawContextHandle(Dmx3dDrawContext* record);
Dmx3dDrawContext* Dmx3d_drawContextOf(std::int32_t handle);
void Dmx3d_releaseDrawContextHandle(Dmx3dDrawContext* record);

// Pending transform arrays of a record, dropped without flushing (implemented with the
// drawing operations).
std::int32_t Dmx3d_flushPending(Dmx3dDrawContext* record, bool check);

struct GfxSurface;

// What the module reads of the rest of the program, replaceable by tests.
struct Dmx3dHost {
  bool (*spriteCanvasOnScreen)();
  std::int32_t (*screenRotationState)();
  GfxSurface* (*targetSurface)(std::int32_t target);  // null when there is none
};
const Dmx3dHost& Dmx3d_host();
void Dmx3d_setHost(const Dmx3dHost* host);  // null: the program's own
