// The permission confirmation dialog (class bit 0x20000000, type 13, part tag "CONF"):
// a full-screen component with a title, the question text, a list of answers and two
// soft-key commands; the user's answer goes to Java as a toolkit event. Three dialog
// types: normal (0), whose answers come from the interaction modes the permission
// allows; alert (1), the question with OK or cancel; exclusive (2), two mutually
// exclusive choices. In its native form the host draws a two-answer box and the dialog
// only forwards keys.
//
// The answer lists live in the dialog's own block: an item is the index of its answer
// text, the list keeps its selected and focused item, its bounds and its state (enabled
// or focused), and is painted by the dialog as a column of radio rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/engine/wex_component.h"

constexpr std::uint32_t kWexTagConfirm = wexTag("CONF");
constexpr std::int32_t kWexConfirmType = 13;
constexpr std::uint32_t kWexConfirmClassBit = 0x20000000;
constexpr std::int32_t kWexConfirmVersion = 276;
constexpr std::int32_t kWexConfirmSlots = 52;

// Interaction-mode bits of the permission question.
enum WexInteractionMode : std::int32_t {
  kWexModeBlanket = 1,
  kWexModeSession = 2,
  kWexModeOneShot = 4,
  kWexModeNo = 8,
};

// Events the dialog posts.
constexpr std::int32_t kWexConfirmResponse = 0x10009;
constexpr std::int32_t kWexConfirmChoice = 0x1000A;
constexpr std::int32_t kWexConfirmCancel = 0x1000B;

// Messages beyond the base ones.
enum WexConfirmMessage : std::int32_t {
  kWexConfirmMsgPermission = 31,
  kWexConfirmMsgMessage = 32,
  kWexConfirmMsgModes = 34,
  kWexConfirmMsgOkText = 35,
  kWexConfirmMsgChoice1 = 36,
  kWexConfirmMsgChoice2to4 = 44,
  kWexConfirmMsgChoice5 = 45,
  kWexConfirmMsgChoice6 = 46,
  kWexConfirmMsgExclusive1 = 47,
  kWexConfirmMsgExclusive2 = 48,
  kWexConfirmMsgTitle = 49,
  kWexConfirmMsgCancelText = 50,
};

// One answer list inside the dialog block.
struct WexConfirmList {
  std::int32_t count;
  std::int32_t items[6];  // index of the item's text (answer text 0..5, or exclusive text 0..1)
  std::int32_t selected;  // -1 none
  std::int32_t focused;
  std::int32_t x, y, width, height;  // in screen coordinates, from the last layout
  std::int32_t state;                // 1 enabled, 2 focused
};

struct WexConfirmPart {
  std::uint32_t tag;
  std::int32_t scrollOffset;
  std::int32_t layoutValid;
  std::int32_t dialogType;
  std::int32_t permissionIndex;
  std::int32_t choiceMask;
  std::int32_t initialMode;
  std::int32_t interactionModes;
  std::int32_t choiceCount;
  WexHandle title;
  WexHandle message;
  WexHandle okText;
  WexHandle cancelText;
  WexHandle choiceText[6];
  WexHandle exclusiveText[2];
  WexConfirmList answerList;
  WexConfirmList exclusiveList;
  std::int32_t contentHeight;
  std::int32_t okKeyPosition;
  std::int32_t cancelKeyPosition;
  std::int32_t pointerArmed;
  std::int32_t pointerInside;
  std::int32_t releaseCount;
};
constexpr std::size_t kWexConfirmPart = sizeof(WexComponentRecord);

std::int32_t wexConfirm_classInit(std::int32_t optionCount, const char* const* options);
std::int32_t wexConfirm_classFini();
// Installs the class into the toolkit's class table (before the toolkit starts).
void wexConfirm_install();

WexHandle wexConfirm_create(std::int32_t version);
void wexConfirm_destroy(WexHandle dialog);
void wexConfirm_setPermissionIndex(WexHandle dialog, std::int32_t index);
std::int32_t wexConfirm_setMessage(WexHandle dialog, const char16_t* chars, std::int32_t count);
std::int32_t wexConfirm_setTitle(WexHandle dialog, const char16_t* chars, std::int32_t count);
std::int32_t wexConfirm_setOkText(WexHandle dialog, const char16_t* chars, std::int32_t count);
std::int32_t wexConfirm_setCancelText(WexHandle dialog, const char16_t* chars, std::int32_t count);
// n is 1..6 (answer texts s1..s6).
std::int32_t wexConfirm_setChoiceText(WexHandle dialog, std::int32_t n, const char16_t* chars, std::int32_t count);
// n is 1 or 2.
std::int32_t wexConfirm_setExclusiveText(WexHandle dialog, std::int32_t n, const char16_t* chars,
                                         std::int32_t count);
std::int32_t wexConfirm_setExclusiveChoices(WexHandle dialog, const char16_t* first, std::int32_t firstCount,
                                            const char16_t* second, std::int32_t secondCount);
void wexConfirm_setOkKeyPosition(WexHandle dialog, std::int32_t position);
void wexConfirm_setCancelKeyPosition(WexHandle dialog, std::int32_t position);
void wexConfirm_setDialogType(WexHandle dialog, std::int32_t type);
std::int32_t wexConfirm_setInteractionModes(WexHandle dialog, std::int32_t modes);
void wexConfirm_setInitialInteractionMode(WexHandle dialog, std::int32_t mode);
void wexConfirm_setBackgroundColor(WexHandle dialog, std::uint32_t color);
void wexConfirm_setForegroundColor(WexHandle dialog, std::uint32_t color);
void wexConfirm_setClientInsets(std::int32_t top, std::int32_t left, std::int32_t right, std::int32_t bottom);
void wexConfirm_useNativeDialog();
void wexConfirm_setHandler(std::int32_t index, WexMessageHandler handler);

// Reading back (tests and the natives).
std::int32_t wexConfirm_getInteractionModes(WexHandle dialog);
std::int32_t wexConfirm_getInitialMode(WexHandle dialog);
std::int32_t wexConfirm_getChoiceMask(WexHandle dialog);
std::int32_t wexConfirm_getChoiceCount(WexHandle dialog);
std::int32_t wexConfirm_getScrollOffset(WexHandle dialog);
std::int32_t wexConfirm_getDialogType(WexHandle dialog);
WexHandle wexConfirm_getTitle(WexHandle dialog);
WexHandle wexConfirm_getMessage(WexHandle dialog);
// The answer list (exclusive false) or the exclusive list: its items' text handles in order.
std::int32_t wexConfirm_getListCount(WexHandle dialog, bool exclusive);
WexHandle wexConfirm_getListItemText(WexHandle dialog, bool exclusive, std::int32_t index);
std::int32_t wexConfirm_getSelectedIndex(WexHandle dialog, bool exclusive);
std::int32_t wexConfirm_getFocusedIndex(WexHandle dialog, bool exclusive);
void wexConfirm_getListBounds(WexHandle dialog, bool exclusive, WexRect* bounds);

// Geometry of the answer rows: the text starts 14 pixels in and 2 down and wraps to the
// list's width less 16; a row is its lines' height + 4 high; a 9 by 9 mark (black
// outline, a black 5 by 5 centre when selected) sits 2 pixels from the row's left edge,
// centred on the first line's row of font height + 4; the focused row of a focused list
// is framed in black. The list is as wide as its widest text + 16, at most the dialog's
// width less the margins.
constexpr std::int32_t kWexConfirmRowExtra = 4;
constexpr std::int32_t kWexConfirmMarkSize = 9;
constexpr std::int32_t kWexConfirmTextIndent = 14;
constexpr std::int32_t kWexConfirmListExtraWidth = 16;
