// Shared support of the toolkit natives (see wex_native_support.h).
#include "ui/natives/wex_native_support.h"

#include "graphics/lcdui/lcdui_native_support.h"
#include "vmhost/dm_notify.h"
#include "vmhost/vm_modules.h"
#include "graphics/font/rk_font.h"
#include "graphics/porting/rk_graphics.h"
#include "graphics/surface/gfx_surface.h"
#include "ui/engine/wex_component.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/heap.h"
#include "vm/native/native_interface.h"
#include "vm/native/handle_parameters.h"
#include "vm/native/native_invoke.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace {

// A one-word permanent block holding the field's word index.
VM_BSS std::uint32_t* gHandleField;

}  // namespace

// The pointer to the index is stored last, so a failed lookup leaves gHandleField as it was and
// wexNative_getHandle never sees a half-made entry.
bool wexNative_initHandleField() {
  std::uint32_t* block = quor::allocPermanent(1);
  quor::ClassRecord* clazz = quor::nativeFindClass("com/ombrel/wex/WexComponent");
  if (!block || !clazz) return false;
  *block = quor::getFieldIndex("wexHandle", "I", clazz);
  gHandleField = block;
  return true;
}

WexHandle wexNative_getHandle(const void* object) {
  // Before the index is known, and for a null object, the answer is the invalid handle rather than
  // a read at an unknown field.
  if (!gHandleField || !object) return kWexInvalidHandle;
  return quor::getIntField(*gHandleField, object);
}

// Only fits instance natives, where parameter 0 is the receiver object; a native whose parameter 0
// is an int must read that instead.
WexHandle wexNative_receiverHandle() { return wexNative_getHandle(quor::nativeObjectParameter(0)); }

void wexNative_setReceiverText(WexTextSetter setter) {
  WexHandle h = wexNative_receiverHandle();
  // PinnedString of a null string holds no characters and a count of 0.
  lcdui::PinnedString pinned(lcdui::stringParameter(1));
  // Only a negative result counts as failure here, while the list and text input natives throw on
  // any nonzero one.
  if (setter(h, pinned.chars(), pinned.length()) < 0) quor::nativeThrowOutOfMemory();
}

std::int32_t wexNative_graphicsParameter(int index) {
  std::int32_t graphics = quor::nativeIntParameter(index);
  if (graphics == 0 || graphics == -1 || RkGraphicsIsLive(graphics)) return graphics;
  // No value is returned on this path, so throwWithMessage has to leave the function.
  quor::throwWithMessage("java/lang/IllegalArgumentException", "not a live graphics handle");
}

std::int32_t wexNative_fontParameter(int index) {
  std::int32_t font = quor::nativeIntParameter(index);
  // 0 gets no exemption here, unlike a graphics handle: it must be live like any other font.
  if (font == -1 || RkFontIsLive(font)) return font;
  quor::throwWithMessage("java/lang/IllegalArgumentException", "not a live font handle");
}

std::int32_t wexNative_imageParameter(int index) {
  std::int32_t image = quor::nativeIntParameter(index);
  // Called for its check alone; the int from Java is returned unchanged.
  if (image != -1) quor::nativeLiveHandle(kGfxSurfaceHandleKind, image);
  return image;
}

std::int32_t wexGuiEventListener(WexResponseCallback callback, WexEventRecord* event) {
  // An event without a component is queued with type 0, since there is no handle to ask for a
  // type.
  std::int32_t type = event->handle == kWexInvalidHandle ? 0 : wexComponent_getType(event->handle);
  std::int32_t queued = quor::DmNotifyGuiEvent(event->handle, type, event->id, event->p1, event->p2, event->p3,
                                               event->p4, event->reserved, callback);
  if (queued) return queued;
  quor::omLog_error("GUI event queue full!\n");
  quor::vmFatalError("GUIToolKit error");
}
