// Line-layout components (see wex_text_component.h).
#include "ui/widgets/wex_text_component.h"

#include "ui/engine/wex_line_layout.h"
#include "ui/engine/wex_platform_ops.h"

// Builds the block and the line layout of a text component as a pair: the layout is made first, so
// each later failure only has to undo what already exists. On success the record comes back
// locked; the caller fills its part, unlocks it and then starts the layout.
WexComponentRecord* wexTextComponent_alloc(std::uint32_t partBytes, WexMessageHandler dispatch,
                                           WexKeyHandler activeKeyHandler, WexPointerHandler pointerHandler,
                                           std::int32_t userData, std::int32_t type, WexHandle* handle,
                                           WexHandle* layout) {
  *layout = wexLineLayout_create();
  if (*layout == kWexInvalidHandle) return nullptr;
  *handle = wexHandle_alloc(sizeof(WexComponentRecord) + partBytes);
  if (*handle == kWexInvalidHandle) {
    wexLineLayout_destroy(*layout);
    return nullptr;
  }
  auto* record = static_cast<WexComponentRecord*>(wexHandle_lock(*handle));
  // The block has to be unlocked before it is freed. After a failure both out handles are stale,
  // so only the returned pointer counts.
  if (!wexComponent_initDefault(*handle, record, dispatch, activeKeyHandler, pointerHandler, userData, type)) {
    wexHandle_unlock(*handle);
    wexHandle_free(*handle);
    wexLineLayout_destroy(*layout);
    return nullptr;
  }
  return record;
}

void wexTextComponent_startLayout(WexHandle layout, std::int32_t font) {
  wexLineLayout_setFont(layout, font);
  std::int32_t zero = 0;
  wexLineLayout_setWidths(layout, &zero, 1);
}
