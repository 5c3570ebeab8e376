// The toolkit's shared types: handles, four-character tags, error codes, rectangles,
// messages, key, pointer and event records, and the function words that component
// blocks keep. Every record here is a 32-bit layout: handles and colours are 32-bit,
// and the handlers a component block holds are stored as 32-bit function words (the
// program is linked non-PIE, so its functions lie far below 2 GB).
#pragma once

#include <cstddef>
#include <cstdint>

#include "vm/platform/vm_word.h"

// A movable VM heap block: a native handle of the VM. -1 is the invalid handle.
using WexHandle = std::int32_t;
constexpr WexHandle kWexInvalidHandle = -1;

// Four characters, the first in the most significant byte.
constexpr std::uint32_t wexTag(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}
constexpr std::uint32_t kWexTagComponent = wexTag("COMP");
constexpr std::uint32_t kWexTagString = wexTag("STR$");
constexpr std::uint32_t kWexTagStringBuffer = wexTag("STRB");
constexpr std::uint32_t kWexTagArray = wexTag("ARRY");
constexpr std::uint32_t kWexTagContainer = wexTag("CTNR");

// The codes raised through wexRaiseError; each ends the VM run.
enum WexErrorCode : std::int32_t {
  kWexErrorNoMemory = 2,
  kWexErrorBadArgument = 3,
  kWexErrorBadHandle = 4,
  kWexErrorBadState = 5,
  kWexErrorLock = 7,
};

struct WexRect {
  std::int32_t x, y, width, height;
};

struct WexMessage {
  WexHandle handle;
  std::int32_t id;
  std::int32_t p1, p2, p3, p4;
};

// kind 0 pressed, 1 released, 2 repeated, 3 clicked; the key code is the toolkit's.
struct WexKeyRecord {
  WexHandle handle;
  std::int32_t kind;
  std::int32_t keyCode;
  std::int32_t character;
};

struct WexPointerRecord {
  WexHandle handle;
  std::int32_t p1, p2, p3, p4;
};

// What a component posts.
struct WexEventRecord {
  std::int32_t reserved;
  WexHandle handle;
  std::int32_t id;
  std::int32_t p1, p2, p3, p4;
};

// What a response callback receives: {event id, handle, type, p1, p2, p3, p4}. The
// callback's type is the VM host's completion type, so it travels with the queued event.
using WexResponseCallback = void (*)(const std::int32_t* response);

using WexMessageHandler = std::int32_t (*)(WexMessage* message);
using WexKeyHandler = std::int32_t (*)(WexKeyRecord* key);
using WexPointerHandler = std::int32_t (*)(WexPointerRecord* pointer);
using WexEventHook = std::int32_t (*)(WexResponseCallback callback, WexEventRecord* event);
using WexEventListener = WexEventHook;

// The 32-bit word of a function kept in a component block, and back.
template <typename F>
inline std::uint32_t wexFunctionWord(F function) {
  return function ? quor::toVmWord(reinterpret_cast<const void*>(function)) : 0;
}
template <typename F>
inline F wexFunctionFromWord(std::uint32_t word) {
  return reinterpret_cast<F>(static_cast<std::uintptr_t>(word));
}

// Message ids of the base part.
enum WexMessageId : std::int32_t {
  kWexMsgLocation = 0,
  kWexMsgSize = 1,
  kWexMsgForeground = 2,
  kWexMsgBackground = 3,
  kWexMsgVisible = 4,
  kWexMsgState = 5,
  kWexMsgFont = 6,
  kWexMsgAlignX = 7,
  kWexMsgAlignY = 8,
  kWexMsgOverflowX = 9,
  kWexMsgOverflowY = 10,
  kWexMsgPreferredSize = 11,
  kWexMsgMinimumSize = 12,
  kWexMsgShow = 13,
  kWexMsgPaint = 14,
  kWexMsgHide = 15,
  kWexMsgFocusPolicy = 16,
  kWexMsgPreferredWidthForHeight = 17,
  kWexMsgPreferredHeightForWidth = 18,
  kWexMsgPaintHidden = 19,
  kWexMsgPreferredWidth = 20,
  kWexMsgPreferredHeight = 21,
  kWexMsgMinimumWidth = 22,
  kWexMsgMinimumHeight = 23,
  kWexMsgTruncateMode = 24,
  kWexMsgRelayout = 25,
  kWexMsgRelayoutDone = 26,
  kWexMsgDirection = 27,
  kWexMsgCreated = 29,
  kWexMsgDeleting = 30,
  kWexMsgTextSet = 31,
  kWexMsgFocusChanged = 32,
};

// Event ids.
enum WexEventId : std::int32_t {
  kWexEventRepaint = 0x10000,
  kWexEventRepaintScreen = 0x10002,
  kWexEventOccupyScreen = 0x10004,
  kWexEventReleaseScreen = 0x10005,
  kWexEventOccupyInput = 0x10006,
  kWexEventReleaseInput = 0x10007,
  kWexEventPreferredSizeChanged = 0x10008,
  kWexEventClassFirst = 0x10009,
  kWexEventClassSecond = 0x1000A,
  kWexEventClassThird = 0x1000B,
};

// Component states and focus policies.
enum WexState : std::int32_t { kWexDisabled = 0, kWexEnabled = 1, kWexFocused = 2, kWexActive = 3 };
enum WexFocusPolicy : std::int32_t { kWexFocusOccupy = 0, kWexFocusSmooth = 1 };

// Toolkit key codes.
constexpr std::int32_t kWexKeyClicked = 3;
constexpr std::int32_t kWexKeySelect = 20;
