// The container part (tag "CTNR"), which follows the component record in the same
// block and makes the component a parent of child components with one focused child.
// Children are never deleted by the container; the class built on it does that.
#pragma once

#include <cstdint>

#include "ui/engine/wex_component.h"

struct WexContainerPart {
  std::uint32_t tag;
  std::uint32_t classHandler;  // WexMessageHandler word of the class built on the container
  WexHandle children;          // WexArray of child handles
  std::int32_t focused;        // -1 for none
};
constexpr std::size_t kWexContainerPart = sizeof(WexComponentRecord);

// 1, or 0 when the component or its children array cannot be made.
std::int32_t wexContainer_init(WexHandle handle, WexComponentRecord* record, WexMessageHandler classHandler,
                               WexKeyHandler activeKeyHandler, WexPointerHandler pointerHandler,
                               std::int32_t userData, std::int32_t type);
void wexContainer_delete(WexHandle handle, WexComponentRecord* record);
void wexContainer_fini(WexComponentRecord* record);
std::int32_t wexContainer_isContainer(WexHandle handle);
std::int32_t wexContainer_getChildCount(WexHandle handle);
WexHandle wexContainer_getChild(WexHandle handle, std::int32_t index);
std::int32_t wexContainer_addChild(WexHandle handle, std::int32_t index, WexHandle child);
void wexContainer_removeChild(WexHandle handle, std::int32_t index);
std::int32_t wexContainer_findChildByType(WexHandle handle, std::int32_t type);
std::int32_t wexContainer_getFocusedIndex(WexHandle handle);
void wexContainer_setFocusedIndex(WexHandle handle, std::int32_t index);
void wexContainer_paintChildren(WexHandle handle, std::int32_t graphics);
std::int32_t wexContainer_messageHandler(WexMessage* message);
std::int32_t wexContainer_defaultHandler(WexMessage* message);
std::int32_t wexContainer_pointerHandler(WexPointerRecord* pointer);
