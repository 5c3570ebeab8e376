// The recording host of the engine tests (see wex_test_host.h).
#include "ui/engine/tests/wex_test_host.h"

#include "ui/engine/wex_container.h"

#include "vm/memory/collector.h"
#include "vm/memory/heap.h"
#include "vm/memory/heap_area.h"
#include "vm/memory/heap_buffer.h"
#include "vm/memory/native_handles.h"
#include "vm/rom/rom_image.h"
#include "vm/rom/vm_data_sections.h"

using namespace quor;

namespace wextest {

namespace {

// Stands in for the platform beneath the toolkit: memory and handle calls go to the VM's real
// heap, font and screen questions get fixed or HostState answers, and most shape, text and pixel
// drawing is written down as text. A test calls freshHost, passes the returned table to
// wexToolkit_start, then reads host() and messages() to see what happened. Both are process-wide,
// so freshHost has to run before each test that relies on clean logs. The component and container
// builders give tests real records, with components wired to handlers that log before passing on
// to the defaults.
std::string rect(const WexRect* r) {
  return std::to_string(r->x) + "," + std::to_string(r->y) + "," + std::to_string(r->width) + "," +
         std::to_string(r->height);
}

// The lambdas capture nothing and reach their state through host() when called, so one table
// serves every test and stays valid when freshHost resets that state.
WexPlatformOps makeTable() {
  WexPlatformOps ops{};
  // Raising throws, so control leaves the toolkit call at once and nothing after the raise runs.
  ops.raiseError = [](std::int32_t code) { throw ToolkitError{code}; };
  ops.memAlloc = [](std::int32_t size) {
    // Counts block allocations only; handle memory goes through handleAlloc and is not included.
    ++host().memAllocCalls;
    return allocHeapBuffer(size);
  };
  ops.memFree = [](void* block) -> std::int32_t { return freeHeapBuffer(block); };
  ops.handleAlloc = [](std::int32_t size) { return static_cast<WexHandle>(allocHandleMemoryOrFail(size)); };
  ops.handleFree = [](WexHandle h) -> std::int32_t { return freeHandle(static_cast<NativeHandle>(h)); };
  ops.handleLock = [](WexHandle h) { return lockHandle(static_cast<NativeHandle>(h)); };
  ops.handleUnlock = [](WexHandle h) -> std::int32_t { return unlockHandle(static_cast<NativeHandle>(h)); };
  ops.getDefaultFont = [](std::int32_t) { return host().defaultFont; };
  ops.getFontHeight = [](std::int32_t) { return 12; };
  ops.getCharsWidth = [](std::int32_t, const char16_t*, std::int32_t count) { return count * 6; };
  // Fits single characters without regard to words: 5 characters in a width of 20 need 30, so 20 /
  // 6 = 3 fit. The line layout tests replace this and getCharsWidth with versions that know words
  // and full-width characters.
  ops.fitChars = [](std::int32_t, const char16_t*, std::int32_t count, std::int32_t width) {
    return count * 6 <= width ? count : width / 6;
  };
  // Surface -1 yields no graphics; every other surface shares the one handle in HostState.
  ops.createGraphics = [](std::int32_t surface) { return surface == -1 ? -1 : host().graphics; };
  ops.destroyGraphics = [](std::int32_t g) { host().drawn.push_back("destroy " + std::to_string(g)); };
  ops.getGraphicsFont = [](std::int32_t) { return host().defaultFont; };
  ops.setGraphicsFont = [](std::int32_t, std::int32_t) {};
  ops.getColor = [](std::int32_t) { return host().color; };
  // The stored colour is always opaque: 0x123456 is kept as 0xFF123456.
  ops.setColor = [](std::int32_t, std::uint32_t rgb) { host().color = rgb | 0xFF000000; };
  ops.getStrokeStyle = [](std::int32_t) { return 0; };
  ops.setStrokeStyle = [](std::int32_t, std::int32_t) {};
  ops.getClip = [](std::int32_t, WexRect* clip) { *clip = host().clip; };
  // Replaces the clip outright and keeps it, so a later getClip sees it; any intersecting has to
  // be done by the caller.
  ops.setClip = [](std::int32_t, const WexRect* clip) {
    host().clip = *clip;
    host().drawn.push_back("clip " + rect(clip));
  };
  ops.getSurfaceWidth = [](std::int32_t) { return host().screenWidth; };
  ops.getSurfaceHeight = [](std::int32_t) { return host().screenHeight; };
  ops.getImageWidth = [](std::int32_t) { return host().screenWidth; };
  ops.getImageHeight = [](std::int32_t) { return host().screenHeight; };
  ops.setSoftLabel = [](const char16_t*, std::int32_t, std::int32_t) { return 0; };
  ops.resetSoftLabels = [] {};
  ops.setSoftKeyScrollState = [](std::int32_t) {};
  ops.setScrollBar = [](std::int32_t*, std::int32_t, std::int32_t) { return 0; };
  ops.setSoftKeyFocusState = [](std::int32_t) {};
  ops.paintSoftKeys = [] {};
  // The values are positional, so their order must match the fields of WexDisplayInfo.
  ops.getDisplayInfo = [](WexDisplayInfo* info) { *info = {host().screen, 1, 65536, 256, 1, 0, 0, host().softKeyCount}; };
  ops.beginScreenDraw = [] {};
  ops.endScreenDraw = [](std::int32_t) {};
  ops.drawLine = [](std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {};
  ops.drawRect = [](std::int32_t, const WexRect* r) { host().drawn.push_back("drawRect " + rect(r)); };
  ops.fillRect = [](std::int32_t, const WexRect* r) { host().drawn.push_back("fillRect " + rect(r)); };
  // Each UTF-16 unit becomes one char, so the log is readable for ASCII text. A line feed is kept
  // as it is and shows up in the expected strings.
  ops.drawChars = [](std::int32_t, const char16_t* chars, std::int32_t count, std::int32_t x, std::int32_t y) {
    host().drawn.push_back("chars " + std::string(chars, chars + count) + " " + std::to_string(x) + "," +
                           std::to_string(y));
  };
  ops.drawImageAlpha = [](std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {};
  ops.drawImage = [](std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {};
  ops.drawRgb = [](std::int32_t, const std::uint32_t* argb, std::int32_t count, std::int32_t rowLength,
                   std::int32_t x, std::int32_t y, std::int32_t alpha) {
    // The pixels are copied because the buffer belongs to the caller and may be reused or gone
    // when a test looks at them.
    host().lastRgb.assign(argb, argb + count);
    host().drawn.push_back("rgb " + std::to_string(count) + "/" + std::to_string(rowLength) + " " +
                           std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(alpha));
  };
  ops.drawConfirmBox = [](std::int32_t, std::int32_t, std::int32_t, const char16_t*, std::int32_t, const char16_t*,
                          std::int32_t) { return 0; };
  return ops;
}

// Static storage, like the host's own table.
const WexPlatformOps gTable = makeTable();

constexpr std::uint32_t kTestClassTag = wexTag("TST$");

}  // namespace

// Created on first use. freshHost assigns a new value to this same object, so references to it
// stay valid across resets.
HostState& host() {
  static HostState state;
  return state;
}

std::vector<std::string>& messages() {
  static std::vector<std::string> log;
  return log;
}

const WexPlatformOps* freshHost() {
  // Runs once per process, ahead of the first reset below. Only the call matters; its result is
  // not used.
  static const bool pristine = [] {
    std::int32_t count = 0;
    return RkSectionGetInfoR2(&count) != nullptr;
  }();
  (void)pristine;
  omVm_resetDataSections();
  setHeapAreaProvider(nullptr);
  // The provider and the size of 1,048,576 bytes are set before initMemorySystem, which takes no
  // arguments to receive them.
  setRequestedHeapSize(1024 * 1024);
  initMemorySystem();
  resetRomStatics();
  // Drops whatever an earlier test changed, such as the clip, the colour or the drawing log.
  host() = HostState{};
  messages().clear();
  return &gTable;
}

// Handlers and expected lists both build their text here, so a message compares as one string:
// handle 7, id 5 and parameters 2, 1, 0, 0 give "7:5(2,1,0,0)".
std::string message(WexHandle handle, std::int32_t id, std::int32_t p1, std::int32_t p2, std::int32_t p3,
                    std::int32_t p4) {
  return std::to_string(handle) + ":" + std::to_string(id) + "(" + std::to_string(p1) + "," + std::to_string(p2) +
         "," + std::to_string(p3) + "," + std::to_string(p4) + ")";
}

std::int32_t recordingHandler(WexMessage* m) {
  messages().push_back(message(m->handle, m->id, m->p1, m->p2, m->p3, m->p4));
  return wexComponent_defaultHandler(m);
}

std::int32_t recordingKeyHandler(WexKeyRecord* key) {
  // Keys share the log with messages, so a test can check their order relative to each other.
  messages().push_back("key " + std::to_string(key->handle) + " " + std::to_string(key->kind) + "," +
                       std::to_string(key->keyCode));
  return wexDefaultKeyHandler(key);
}

WexHandle createComponent(std::int32_t userData, std::int32_t type) {
  // The 4 extra bytes hold the class tag, which is written directly behind the record.
  WexHandle h = wexHandle_alloc(sizeof(WexComponentRecord) + 4);
  auto* record = static_cast<WexComponentRecord*>(wexHandle_lock(h));
  // The record pointer comes from the lock, so initialising and tagging both happen before the
  // unlock.
  wexComponent_init(h, record, recordingHandler, recordingKeyHandler, wexDefaultActiveKeyHandler,
                    wexDefaultPointerHandler, userData, type);
  *reinterpret_cast<std::uint32_t*>(record + 1) = kTestClassTag;
  wexHandle_unlock(h);
  return h;
}

WexHandle createContainer(WexMessageHandler classHandler, std::int32_t type) {
  WexHandle h = wexHandle_alloc(sizeof(WexComponentRecord) + sizeof(WexContainerPart));
  auto* record = static_cast<WexComponentRecord*>(wexHandle_lock(h));
  // Messages are logged only if the given class handler does so, and recordingKeyHandler is not
  // installed here.
  wexContainer_init(h, record, classHandler, wexDefaultActiveKeyHandler, wexContainer_pointerHandler, 0, type);
  wexHandle_unlock(h);
  return h;
}

}  // namespace wextest
