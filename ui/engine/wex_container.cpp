// Containers (see wex_container.h).
#include "ui/engine/wex_container.h"

#include "ui/engine/wex_array.h"
#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_rect.h"
#include "ui/engine/wex_screen.h"

namespace {

// Position of the part's tag counted from the start of the block. Passing it as the tag position
// makes a field access below check for the container tag first, so a plain component is refused.
constexpr std::size_t kPartTag = kWexContainerPart;
// The container's own meanings of the class message ids.
constexpr std::int32_t kChildInserted = 29, kChildRemoving = 30, kChildRemoved = 31;
// Counted from the start of the block, not of the part, because the handle accessors add it to the
// address of the locked block.
#define PART_FIELD(name) (kWexContainerPart + offsetof(WexContainerPart, name))

// Gives the zero handle when the block cannot be locked or has no container tag, since the read
// then falls back to a zero value.
WexHandle children(WexHandle h) { return wexHandle_readHandle(h, kPartTag, kWexTagContainer, PART_FIELD(children)); }

WexRect bounds(WexHandle h) {
  return {wexComponent_getX(h), wexComponent_getY(h), wexComponent_getWidth(h), wexComponent_getHeight(h)};
}

// The rectangle stays all zero when the component cannot be locked.
WexRect contentRect(WexHandle h) {
  WexLock lock(h, 0, kWexTagComponent);
  WexRect rect{};
  if (lock) wexComponent_contentRect(lock.as<WexComponentRecord>(), &rect);
  return rect;
}

// Children the visible part of the content reaches are shown, the others hidden.
void showReachedChildren(WexHandle h, std::int32_t graphics) {
  WexRect area = contentRect(h);
  WexRect screen{0, 0, wexScreen_getWidth(), wexScreen_getHeight()};
  // Cutting the content area to the screen means a child inside a tall container but below the
  // screen edge is hidden too. Child bounds are compared with this area directly, so both must use
  // the same coordinates.
  wexRect_intersect(&area, &screen);
  std::int32_t count = wexContainer_getChildCount(h);
  for (std::int32_t i = 0; i < count; ++i) {
    WexHandle child = wexContainer_getChild(h, i);
    WexRect b = bounds(child);
    if (wexRect_intersects(&b, &area)) {
      wexComponent_show(child, graphics);
    } else {
      wexComponent_hide(child);
    }
  }
}

}  // namespace

std::int32_t wexContainer_init(WexHandle handle, WexComponentRecord* record, WexMessageHandler classHandler,
                               WexKeyHandler activeKeyHandler, WexPointerHandler pointerHandler,
                               std::int32_t userData, std::int32_t type) {
  // The component gets the container's own handler, not classHandler. That one is kept in the
  // part, and wexContainer_messageHandler forwards to it once its own work is done.
  if (!wexComponent_initDefault(handle, record, wexContainer_messageHandler, activeKeyHandler, pointerHandler,
                                userData, type))
    return 0;
  // The caller keeps the block locked, so the record stays in place across the allocation.
  WexHandle array = wexArray_create();
  if (array == kWexInvalidHandle) {
    // The component setup has already succeeded here, so it is taken back before failure is
    // reported.
    wexComponent_unlink(record);
    return 0;
  }
  // The part lies directly behind the component record, so the caller must have allocated the
  // block with room for both.
  auto* part = reinterpret_cast<WexContainerPart*>(record + 1);
  *part = {kWexTagContainer, wexFunctionWord(classHandler), array, -1};
  return 1;
}

// Takes out child 0 until none is left, so each child loses its parent link and the class handler
// sees the removal messages. The loop ends because each removal shortens the array.
void wexContainer_delete(WexHandle handle, WexComponentRecord* record) {
  while (wexContainer_getChildCount(handle) > 0) wexContainer_removeChild(handle, 0);
  wexComponent_detachFromParent(handle, record);
}

void wexContainer_fini(WexComponentRecord* record) {
  auto* part = reinterpret_cast<WexContainerPart*>(record + 1);
  wexArray_destroy(part->children);
  // With the tag cleared, a later tag-checked access to this block fails instead of using the
  // handle of the destroyed array.
  part->tag = 0;
  wexComponent_unlink(record);
}

// Takes the plain lock and compares the tags itself, because wexHandle_lockTyped would raise an
// error for a component that is merely not a container. Here that case is an ordinary 0.
std::int32_t wexContainer_isContainer(WexHandle handle) {
  auto* block = static_cast<WexComponentRecord*>(wexHandle_lock(handle));
  if (!block) {
    wexRaiseError(kWexErrorBadHandle);
    return 0;
  }
  bool container = block->tag == kWexTagComponent && reinterpret_cast<WexContainerPart*>(block + 1)->tag == kWexTagContainer;
  wexHandle_unlock(handle);
  return container ? 1 : 0;
}

std::int32_t wexContainer_getChildCount(WexHandle h) { return wexArray_count(children(h)); }

WexHandle wexContainer_getChild(WexHandle h, std::int32_t index) { return wexArray_get(children(h), index); }

// Returns 0, or -1 with nothing changed. An index equal to the count is allowed and appends. The
// inserted message goes out last, when array, focus and parent already agree.
std::int32_t wexContainer_addChild(WexHandle h, std::int32_t index, WexHandle child) {
  if (child == kWexInvalidHandle) return -1;
  WexHandle array = children(h);
  if (index < 0 || index > wexArray_count(array)) {
    wexRaiseError(kWexErrorBadArgument);
    return -1;
  }
  // A child has at most one parent, so it must be removed from its old container before it is
  // added here.
  if (wexComponent_getParent(child) != kWexInvalidHandle) {
    wexRaiseError(kWexErrorBadState);
    return -1;
  }
  if (wexArray_insert(array, child, index) != 0) return -1;
  // The focus stays on the same child: with the focus at 2, an insertion at 1 moves it to 3. No
  // child changes state, so the index is written directly, without a focus message. A focus of -1
  // is below every valid index and stays.
  std::int32_t focused = wexContainer_getFocusedIndex(h);
  if (focused >= index) wexHandle_writeInt(h, kPartTag, kWexTagContainer, PART_FIELD(focused), focused + 1);
  wexComponent_setParent(child, h);
  wexComponent_send(h, kChildInserted, index);
  return 0;
}

void wexContainer_removeChild(WexHandle h, std::int32_t index) {
  WexHandle array = children(h);
  if (index < 0 || index >= wexArray_count(array)) return wexRaiseError(kWexErrorBadArgument);
  // Sent while the child is still in place, so the handler can look it up by this index. By the
  // time of the removed message below, the index belongs to the next child or to none.
  wexComponent_send(h, kChildRemoving, index);
  // Read after the message, so that a focus change made by the handler counts.
  std::int32_t focused = wexContainer_getFocusedIndex(h);
  if (index == focused) {
    // Done before the array shrinks, because wexContainer_setFocusedIndex finds the old child
    // through its index to set it back to enabled.
    wexContainer_setFocusedIndex(h, -1);
  } else if (index < focused) {
    // The focused child slides down by one: with the focus at 3, removing child 1 leaves it at 2.
    wexHandle_writeInt(h, kPartTag, kWexTagContainer, PART_FIELD(focused), focused - 1);
  }
  // The child is looked up by index, so its parent link has to be cleared before the entry goes.
  wexComponent_setParent(wexArray_get(array, index), kWexInvalidHandle);
  wexArray_remove(array, index);
  wexComponent_send(h, kChildRemoved, index);
}

// Gives the index of the first match in child order, or -1.
std::int32_t wexContainer_findChildByType(WexHandle h, std::int32_t type) {
  std::int32_t count = wexContainer_getChildCount(h);
  for (std::int32_t i = 0; i < count; ++i) {
    if (wexComponent_getType(wexContainer_getChild(h, i)) == type) return i;
  }
  return -1;
}

std::int32_t wexContainer_getFocusedIndex(WexHandle h) {
  return wexHandle_readInt(h, kPartTag, kWexTagContainer, PART_FIELD(focused));
}

// The children change state first, then the index is stored, then the message goes out with the
// new and the old index. A handler of that message therefore already reads the new focus. Setting
// the current index again does nothing, not even a message.
void wexContainer_setFocusedIndex(WexHandle h, std::int32_t index) {
  std::int32_t old = wexContainer_getFocusedIndex(h);
  if (index == old) return;
  if (old != -1) wexComponent_setState(wexContainer_getChild(h, old), kWexEnabled);
  if (index != -1) wexComponent_setState(wexContainer_getChild(h, index), kWexFocused);
  wexHandle_writeInt(h, kPartTag, kWexTagContainer, PART_FIELD(focused), index);
  wexComponent_send(h, kWexMsgFocusChanged, index, old);
}

void wexContainer_paintChildren(WexHandle h, std::int32_t graphics) {
  WexRect content = contentRect(h);
  wexGfx_clipToRect(graphics, &content);
  WexRect clip{};
  // The clip is read once, after narrowing to the content, and each child's clip is cut from this
  // copy. Cutting from the current clip instead would limit a child to the area of the one painted
  // before it.
  wexGfx_getClip(graphics, &clip);
  std::int32_t count = wexContainer_getChildCount(h);
  for (std::int32_t i = 0; i < count; ++i) {
    WexHandle child = wexContainer_getChild(h, i);
    WexRect b = bounds(child);
    if (!wexRect_intersects(&b, &clip)) continue;
    // A child at x 90 with width 40 under a clip that ends at 100 is painted with a clip 10 wide.
    wexRect_intersect(&b, &clip);
    wexGfx_setClip(graphics, &b);
    wexComponent_paint(child, graphics);
  }
}

// Does the container's share of a message first and then passes the same message on, so the class
// handler's result is what the sender gets. A paint message only shows or hides children here;
// drawing them is the job of wexContainer_paintChildren.
std::int32_t wexContainer_messageHandler(WexMessage* message) {
  WexHandle h = message->handle;
  if (message->id == kWexMsgPaint && wexComponent_isShown(h)) {
    showReachedChildren(h, message->p1);
  } else if (message->id == kWexMsgHide) {
    std::int32_t count = wexContainer_getChildCount(h);
    for (std::int32_t i = 0; i < count; ++i) wexComponent_hide(wexContainer_getChild(h, i));
  } else if (message->id == kWexMsgDirection) {
    std::int32_t count = wexContainer_getChildCount(h);
    for (std::int32_t i = 0; i < count; ++i) wexComponent_setDirection(wexContainer_getChild(h, i), message->p1);
  }
  auto word = static_cast<std::uint32_t>(wexHandle_readInt(h, kPartTag, kWexTagContainer, PART_FIELD(classHandler)));
  auto handler = wexFunctionFromWord<WexMessageHandler>(word);
  // Without a class handler the container's default applies.
  return handler ? handler(message) : wexContainer_defaultHandler(message);
}

std::int32_t wexContainer_defaultHandler(WexMessage* message) {
  // The container's own notifications end here with 0; the rest falls through to the component's
  // default.
  switch (message->id) {
    case kWexMsgSize:
    case kChildInserted:
    case kChildRemoving:
    case kChildRemoved:
    case kWexMsgFocusChanged:
      return 0;
    default:
      return wexComponent_defaultHandler(message);
  }
}

std::int32_t wexContainer_pointerHandler(WexPointerRecord*) { return 0; }
