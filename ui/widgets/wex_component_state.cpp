// The component record as a whole (see wex_component_state.h).
#include "ui/widgets/wex_component_state.h"

#include "ui/engine/wex_platform_ops.h"

// Reads and writes component fields in groups: the copy and the store work directly on the record
// under a typed lock and change nothing when the lock fails, while the last function leaves the
// work to the component setters, minimum first.
bool wexComponent_copyRecord(WexHandle h, WexComponentRecord* out) {
  WexLock lock(h, 0, kWexTagComponent);
  if (!lock) return false;
  *out = *lock.as<WexComponentRecord>();
  return true;
}

void wexSizes_store(WexHandle h, const WexSizes& sizes) {
  WexLock lock(h, 0, kWexTagComponent);
  if (!lock) return;
  auto* r = lock.as<WexComponentRecord>();
  r->minimumWidth = sizes.minimumWidth;
  r->minimumHeight = sizes.minimumHeight;
  r->preferredWidth = sizes.preferredWidth;
  r->preferredHeight = sizes.preferredHeight;
}

void wexSizes_set(WexHandle h, const WexSizes& sizes) {
  wexComponent_setMinimumSize(h, sizes.minimumWidth, sizes.minimumHeight);
  wexComponent_setPreferredSize(h, sizes.preferredWidth, sizes.preferredHeight);
}
