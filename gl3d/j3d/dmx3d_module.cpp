// Module state. The restart flag is process-wide on purpose: it tells a restarted engine
// that it ran before. The rest is the state of one VM run, emptied at each VM start; its
// list of engine objects lets the VM's end finalize every one before the heap they live
// in is reused (the OpenGL build keeps its uploaded textures across runs otherwise).
#include "gl3d/j3d/dmx3d_module.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gl3d/j3d/lumi3d_binding.h"
#include "graphics/porting/rk_graphics.h"
#include "graphics/sprite/sprite_canvas_state.h"
#include "graphics/surface/gfx_surface.h"
#include "vm/classfile/class_file_stream.h"
#include "vm/memory/heap_buffer.h"
#include "vm/native/native_interface.h"
#include "vm/native/vm_device_services.h"
#include "vm/native/vm_hooks.h"
#include "vm/platform/Psai.h"
#include "vm/platform/host_handles.h"
#include "vm/rom/vm_data_sections.h"
#include "vmhost/dm_notify.h"
#include "vmhost/vm_modules.h"

using namespace quor;

namespace {

// One size for both builds: they share the engine's type definitions.
constexpr std::int64_t kRenderBytes = LUMI3D_RENDER_SIZE;

struct PeerHeader;
struct RunState {
  bool started;
  bool handlersRegistered;
  Dmx3dDrawContext* records;
  bool hasLastTarget;
  std::int32_t lastTarget;
  PeerHeader* livePeers;
  std::int32_t livePeerCount;
};
VM_BSS RunState run;

bool restartFlag;  // process-wide: set by the first release, never cleared

// Engine objects carry a small header in front, so the module can find every live one.
struct PeerHeader {
  PeerHeader* previous;
  PeerHeader* next;
  Dmx3dPeerKind kind;
  std::int32_t reserved[3];
};
static_assert(sizeof(PeerHeader) % 16 == 0, "engine objects stay 16-byte aligned");

std::int64_t peerBytes(Dmx3dPeerKind kind) {
  switch (kind) {
    case Dmx3dPeerKind::Texture: return LUMI3D_TEXTURE_SIZE;
    case Dmx3dPeerKind::Figure: return LUMI3D_FIGURE_SIZE;
    case Dmx3dPeerKind::ActionTable: return LUMI3D_ACTTABLE_SIZE;
  }
  return 0;
}

PeerHeader* headerOf(void* peer) { return static_cast<PeerHeader*>(peer) - 1; }

// Peers and drawing records live in the VM heap.
const quor::HostHandleKind kTextureKind{"texture", true}, kFigureKind{"figure", true};
const quor::HostHandleKind kActionTableKind{"action table", true}, kDrawContextKind{"3D drawing record", true};

const quor::HostHandleKind& kindOf(Dmx3dPeerKind kind) {
  switch (kind) {
    case Dmx3dPeerKind::Texture: return kTextureKind;
    case Dmx3dPeerKind::Figure: return kFigureKind;
    default: return kActionTableKind;
  }
}

// ---- host services ----

std::int32_t rotationState() { return DmScreenRotationWord(); }
const Dmx3dHost kProgramHost = {spriteCanvasOnScreen, rotationState, RkImageGetSurface};
const Dmx3dHost* host = &kProgramHost;

// ---- the frame the engine draws: the target's own RGB555 pixels, or a stand-in ----

bool drawsInPlace(const GfxSurface* s) { return GfxSurfaceGetFormat(s) == GFX_FORMAT_RGB555; }

GfxSurface* targetOf(const Dmx3dDrawContext* record) {
  GfxSurface* s = host->targetSurface(record->target);
  return s && s->pixels ? s : nullptr;
}

std::uint16_t* framePixels(Dmx3dDrawContext* record, GfxSurface* s) {
  return record->standIn ? record->standIn : static_cast<std::uint16_t*>(s->pixels);
}

std::int32_t frameRowLength(const Dmx3dDrawContext* record, const GfxSurface* s, std::int32_t width) {
  return record->standIn ? width : GfxSurfaceGetRowLength(s);
}

// The rows and columns both the render context's frame and the target hold.
struct SharedArea {
  std::int32_t width, height;
};
SharedArea sharedArea(const Render* render, const GfxSurface* s) {
  return {std::min<std::int32_t>(render->frameWidth, GfxSurfaceGetWidth(s)),
          std::min<std::int32_t>(render->frameHeight, GfxSurfaceGetHeight(s))};
}

void releaseStandIn(Dmx3dDrawContext* record) {
  if (record->standIn) PsaiMemoryFree(record->standIn);
  record->standIn = nullptr;
}

// ---- allocator ----

void* allocate(Lumi3DAllocator*, std::uint32_t size) { return allocHeapBuffer(size); }
std::int32_t unusedOperation(Lumi3DAllocator*) { return 0; }
void release(Lumi3DAllocator*, void* block) {
  if (block) freeHeapBuffer(block);
}
const Lumi3DAllocatorOps kAllocatorOps = {allocate, unusedOperation, release};
Lumi3DAllocator allocator;

// ---- byte-array stream: remaining counts are unsigned, errors are sticky ----

struct ByteStream {
  Lumi3DInputStream base;
  const std::uint8_t* position;
  const std::uint8_t* end;
  bool error;
};
ByteStream byteStream;

ByteStream* bytes(Lumi3DInputStream* s) { return reinterpret_cast<ByteStream*>(s); }
bool take(ByteStream* s, std::uint32_t n) {
  if (s->error) return false;
  if (static_cast<std::uint64_t>(s->end - s->position) < n) {
    s->error = true;
    return false;
  }
  return true;
}
std::uint32_t littleEndian(const std::uint8_t* p, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
std::uint32_t readLittle(Lumi3DInputStream* self, int n) {
  ByteStream* s = bytes(self);
  if (!take(s, static_cast<std::uint32_t>(n))) return 0;
  std::uint32_t v = littleEndian(s->position, n);
  s->position += n;
  return v;
}
std::uint8_t byteRead(Lumi3DInputStream* self) { return static_cast<std::uint8_t>(readLittle(self, 1)); }
std::uint16_t byteRead16(Lumi3DInputStream* self) { return static_cast<std::uint16_t>(readLittle(self, 2)); }
std::uint32_t byteRead32(Lumi3DInputStream* self) { return readLittle(self, 4); }
std::uint32_t byteReadBytes(Lumi3DInputStream* self, void* buffer, std::uint32_t count) {
  ByteStream* s = bytes(self);
  if (!take(s, count)) return 0;
  if (count) std::memcpy(buffer, s->position, count);
  s->position += count;
  return count;
}
std::uint32_t byteSkip(Lumi3DInputStream* self, std::uint32_t count) {
  ByteStream* s = bytes(self);
  if (!take(s, count)) return 0;
  s->position += count;
  return count;
}
bool byteError(Lumi3DInputStream* self) { return bytes(self)->error; }
const Lumi3DInputStreamOps kByteStreamOps = {byteRead, byteRead16, byteRead32, byteReadBytes, byteSkip, byteError};

// ---- resource stream. A short resource never raises inside the engine's loader: the
// shortfall is noted, the stream fails, and the native raises once the loader returned.

struct ResourceStream {
  Lumi3DInputStream base;
  ClassFileStream* stream;
  bool error;
  bool ranShort;
};
ResourceStream resourceStream;

ResourceStream* resource(Lumi3DInputStream* s) { return reinterpret_cast<ResourceStream*>(s); }
std::uint8_t resourceRead(Lumi3DInputStream* self) {
  ResourceStream* s = resource(self);
  int byte = classStreamReadByte(s->stream);
  if (byte < 0) {
    s->error = true;
    return 0;
  }
  return static_cast<std::uint8_t>(byte);
}
std::uint16_t resourceRead16(Lumi3DInputStream* self) {
  std::uint32_t low = resourceRead(self);
  return static_cast<std::uint16_t>(low | resourceRead(self) << 8);
}
std::uint32_t resourceRead32(Lumi3DInputStream* self) {
  std::uint32_t low = resourceRead16(self);
  return low | static_cast<std::uint32_t>(resourceRead16(self)) << 16;
}
bool resourceHas(ResourceStream* s, std::uint32_t count) {
  if (classStreamRemaining(s->stream) >= count) return true;
  s->error = s->ranShort = true;
  return false;
}
std::uint32_t resourceReadBytes(Lumi3DInputStream* self, void* buffer, std::uint32_t count) {
  ResourceStream* s = resource(self);
  if (!resourceHas(s, count)) return 0;
  classStreamReadBytes(s->stream, buffer, count);
  return count;
}
std::uint32_t resourceSkip(Lumi3DInputStream* self, std::uint32_t count) {
  ResourceStream* s = resource(self);
  if (!resourceHas(s, count)) return 0;
  classStreamSkip(s->stream, count);
  return count;
}
bool resourceError(Lumi3DInputStream* self) { return resource(self)->error; }
const Lumi3DInputStreamOps kResourceStreamOps = {resourceRead, resourceRead16, resourceRead32,
                                                 resourceReadBytes, resourceSkip, resourceError};

// ---- VM state ----

void onSuspended() { Dmx3d_releaseEngine(); }
void onStopped() { Dmx3d_releaseAll(); }
const omVmCallbackOps kVmHandlers = {nullptr, onSuspended, nullptr, onStopped};
void beforeBlockingCall(BlockingCallHandler*) { Dmx3d_releaseEngine(); }
BlockingCallHandler blockingCallHandler = {beforeBlockingCall, nullptr};

std::int32_t ensureHandlers() {
  setSpriteCanvasTakeoverHandler(Dmx3d_releaseEngineForCanvas);
  if (!run.handlersRegistered) {
    run.handlersRegistered = omVmCallback_registerFunction(&kVmHandlers) == 1;
    if (run.handlersRegistered) omBlockingCall_registerHandler(&blockingCallHandler);
  }
  return run.handlersRegistered ? 1 : 0;
}

}  // namespace

const Dmx3dHost& Dmx3d_host() { return *host; }
void Dmx3d_setHost(const Dmx3dHost* replacement) { host = replacement ? replacement : &kProgramHost; }

std::int32_t Dmx3d_initialize() {
  run.started = false;
  run.records = nullptr;
  run.hasLastTarget = false;
  // The VM state and blocking-call handlers are registered at the first engine use of the
  // run: every canvas paints through ExtensionGraphics, and most never draw in 3D.
  return 1;
}

bool Dmx3d_engineStarted() { return run.started; }

std::int32_t Dmx3d_startEngine() {
  if (run.started) return kDmx3dOk;
  ensureHandlers();
  if (!Lumi3DBinding::l3d_start(restartFlag ? 1 : 0)) return kDmx3dEngineFailed;
  run.started = true;
  return kDmx3dOk;
}

void Dmx3d_dropRenderContext(Dmx3dDrawContext* record) {
  releaseStandIn(record);
  if (!record->render) return;
  Lumi3DBinding::Render_finalize(record->render);
  freeHeapBuffer(record->render);
  record->render = nullptr;
}

// A suspend, a native launch or a sprite canvas leaves the VM heap and its drawing records
// in place: each record keeps its handle and makes a new render context at its next drawing.
void Dmx3d_releaseEngine() {
  if (!run.started) return;
  for (Dmx3dDrawContext* r = run.records; r; r = r->next) {
    Dmx3d_flushPending(r, false);
    Dmx3d_dropRenderContext(r);
  }
  run.started = false;
  run.hasLastTarget = false;
  Lumi3DBinding::l3d_end();
  restartFlag = true;
}

void Dmx3d_releaseEngineForCanvas() { Dmx3d_releaseEngine(); }

void Dmx3d_releaseAll() {
  // Finalizing needs a started engine (the OpenGL build frees its uploads in it).
  bool ready = run.livePeers && Dmx3d_startEngine() == kDmx3dOk;
  for (Dmx3dDrawContext* r = run.records; r; r = r->next) {
    Dmx3d_flushPending(r, false);
    Dmx3d_dropRenderContext(r);
    Dmx3d_releaseDrawContextHandle(r);  // the VM stops: the heap that holds it goes with it
  }
  while (run.livePeers) {
    void* peer = run.livePeers + 1;
    if (ready) Dmx3d_finalizePeer(peer);
    else Dmx3d_freePeer(peer);
  }
  Dmx3d_releaseEngine();
  run.records = nullptr;
}

Lumi3DAllocator* Dmx3d_getAllocator() {
  allocator.ops = &kAllocatorOps;
  return &allocator;
}

Lumi3DInputStream* Dmx3d_openByteStream(const void* start, std::uint32_t length) {
  byteStream.base.ops = &kByteStreamOps;
  byteStream.position = static_cast<const std::uint8_t*>(start);
  byteStream.end = byteStream.position + length;
  byteStream.error = false;
  return &byteStream.base;
}

Lumi3DInputStream* Dmx3d_openResourceStream(ClassFileStream* stream) {
  resourceStream.base.ops = &kResourceStreamOps;
  resourceStream.stream = stream;
  resourceStream.error = resourceStream.ranShort = false;
  return &resourceStream.base;
}

bool Dmx3d_resourceStreamRanShort() { return resourceStream.ranShort; }

std::int32_t Dmx3d_createRenderContext(Dmx3dDrawContext* record, std::int32_t width, std::int32_t height) {
  if (record->render) return kDmx3dOk;
  if (width <= 0 || height <= 0) return kDmx3dEngineFailed;
  void* block = allocHeapBuffer(kRenderBytes);
  if (!block) return kDmx3dNoMemory;
  if (!run.started && !Lumi3DBinding::l3d_start(restartFlag ? 1 : 0)) {
    freeHeapBuffer(block);
    return kDmx3dEngineFailed;
  }
  GfxSurface* surface = targetOf(record);
  if (!surface) {
    freeHeapBuffer(block);
    return kDmx3dEngineFailed;
  }
  if (!drawsInPlace(surface)) {
    record->standIn = static_cast<std::uint16_t*>(PsaiMemoryAlloc(std::size_t{2} * width * height));
    if (!record->standIn) {
      freeHeapBuffer(block);
      return kDmx3dNoMemory;
    }
  }
  run.started = true;
  run.hasLastTarget = true;
  run.lastTarget = record->target;
  std::memset(block, 0, kRenderBytes);
  auto* render = static_cast<Render*>(block);
  Lumi3DBinding::Render_initialize(render, Dmx3d_getAllocator());
  Lumi3DBinding::Render_setVram(render, width, height, frameRowLength(record, surface, width),
                                framePixels(record, surface));
  record->render = render;
  return kDmx3dOk;
}

std::int32_t Dmx3d_retargetRenderContext(Dmx3dDrawContext* record) {
  if (run.hasLastTarget && run.lastTarget == record->target) return kDmx3dOk;
  GfxSurface* surface = targetOf(record);
  if (!surface) return kDmx3dEngineFailed;
  // A stand-in frame stays the engine's: its target's pixels are fetched at each drawing.
  Render* render = record->render;
  if (!record->standIn && Lumi3DBinding::generation() >= 4) {
    Lumi3DBinding::Render_changeVram(render, framePixels(record, surface));
  } else if (!record->standIn) {
    // The software build cannot change its target's pixels: set the frame again, so it
    // never draws into a surface that was replaced meanwhile.
    Lumi3DBinding::Render_setVram(render, render->frameWidth, render->frameHeight,
                                  frameRowLength(record, surface, render->frameWidth), framePixels(record, surface));
  }
  run.hasLastTarget = true;
  run.lastTarget = record->target;
  return kDmx3dOk;
}

namespace {

// Calls visit(surface, y, row, standIn row) for each row the stand-in shares with the
// target, row holding the target's pixels of that row as ARGB.
template <typename Visit>
void forEachSharedRow(Dmx3dDrawContext* record, Visit visit) {
  GfxSurface* surface = record->standIn && record->render ? targetOf(record) : nullptr;
  if (!surface) return;
  const Render* render = record->render;
  const SharedArea area = sharedArea(render, surface);
  std::vector<std::uint32_t> row(static_cast<std::size_t>(area.width));
  for (std::int32_t y = 0; y < area.height; ++y) {
    GfxSurfaceReadArgb(row.data(), area.width, surface, 0, y, area.width, 1);
    visit(surface, y, row, record->standIn + static_cast<std::size_t>(y) * render->frameWidth);
  }
}

}  // namespace

void Dmx3d_beginFrameWrite(Dmx3dDrawContext* record) {
  forEachSharedRow(record, [](GfxSurface*, std::int32_t, std::vector<std::uint32_t>& row, std::uint16_t* out) {
    for (std::size_t x = 0; x < row.size(); ++x) out[x] = static_cast<std::uint16_t>(GfxPackRgb555(row[x]));
  });
}

// Only the pixels the drawing changed go back: the others keep their own colours, which
// RGB555 could not all hold.
void Dmx3d_endFrameWrite(Dmx3dDrawContext* record) {
  forEachSharedRow(record, [](GfxSurface* surface, std::int32_t y, std::vector<std::uint32_t>& row,
                              const std::uint16_t* drawn) {
    bool changed = false;
    for (std::size_t x = 0; x < row.size(); ++x) {
      if (GfxPackRgb555(row[x]) == drawn[x]) continue;
      row[x] = GfxUnpackRgb555(drawn[x]);
      changed = true;
    }
    const auto width = static_cast<std::int32_t>(row.size());
    if (changed) GfxSurfaceWriteArgb(row.data(), width, surface, 0, y, width, 1);
  });
}

void Dmx3d_raiseError(std::int32_t code) {
  switch (code) {
    case kDmx3dOk: return;
    case kDmx3dMissing: nativeThrow("java/lang/NullPointerException"); return;
    case kDmx3dBadArgument: nativeThrow("java/lang/IllegalArgumentException"); return;
    case kDmx3dNoMemory: nativeThrow("java/lang/OutOfMemoryError"); return;
    case kDmx3dRefused: nativeThrow("java/lang/IllegalStateException"); return;
    case kDmx3dArrayTooShort: nativeThrow("java/lang/ArrayIndexOutOfBoundsException"); return;
    default: nativeThrow("java/lang/RuntimeException"); return;
  }
}

void Dmx3d_linkDrawContext(Dmx3dDrawContext* record) {
  record->next = run.records;
  run.records = record;
}

std::int32_t Dmx3d_unlinkDrawContext(Dmx3dDrawContext* record) {
  for (Dmx3dDrawContext** link = &run.records; *link; link = &(*link)->next)
    if (*link == record) {
      *link = record->next;
      record->next = nullptr;
      return 0;
    }
  return -1;
}

void* Dmx3d_allocPeer(Dmx3dPeerKind kind) {
  auto* header = static_cast<PeerHeader*>(allocHeapBuffer(sizeof(PeerHeader) + peerBytes(kind)));
  if (!header) return nullptr;
  ensureHandlers();
  header->kind = kind;
  header->previous = nullptr;
  header->next = run.livePeers;
  if (run.livePeers) run.livePeers->previous = header;
  run.livePeers = header;
  ++run.livePeerCount;
  return header + 1;
}

void Dmx3d_freePeer(void* peer) {
  PeerHeader* header = headerOf(peer);
  quor::hostHandleRelease(kindOf(header->kind), peer);
  if (header->previous) header->previous->next = header->next;
  else run.livePeers = header->next;
  if (header->next) header->next->previous = header->previous;
  --run.livePeerCount;
  freeHeapBuffer(header);
}

void Dmx3d_finalizePeer(void* peer) {
  switch (headerOf(peer)->kind) {
    case Dmx3dPeerKind::Texture: Lumi3DBinding::Texture_finalize(static_cast<Texture*>(peer)); break;
    case Dmx3dPeerKind::Figure: Lumi3DBinding::Figure_finalize(static_cast<Figure*>(peer)); break;
    case Dmx3dPeerKind::ActionTable: Lumi3DBinding::ActTable_finalize(static_cast<ActTable*>(peer)); break;
  }
  Dmx3d_freePeer(peer);
}

std::int32_t Dmx3d_livePeerCount() { return run.livePeerCount; }

std::int32_t Dmx3d_peerHandle(void* peer) {
  return peer ? quor::hostHandleFor(kindOf(headerOf(peer)->kind), peer) : 0;
}

void* Dmx3d_peerOf(Dmx3dPeerKind kind, std::int32_t handle) { return quor::hostHandleObject(kindOf(kind), handle); }

std::int32_t Dmx3d_drawContextHandle(Dmx3dDrawContext* record) { return quor::hostHandleFor(kDrawContextKind, record); }

Dmx3dDrawContext* Dmx3d_drawContextOf(std::int32_t handle) {
  return quor::hostHandleAs<Dmx3dDrawContext>(kDrawContextKind, handle);
}

void Dmx3d_releaseDrawContextHandle(Dmx3dDrawContext* record) { quor::hostHandleRelease(kDrawContextKind, record); }
