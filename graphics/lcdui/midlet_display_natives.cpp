// Display helpers and natives of the VM host (see display_natives.h).
#include "graphics/lcdui/midlet_display_natives.h"

#include "vmhost/vm_life_cycle.h"
#include "graphics/porting/rk_graphics.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/native/native_invoke.h"
#include "vm/memory/temporary_roots.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"
#include "vm/rom/vm_records.h"

namespace quor {

namespace {

VM_BSS RkDisplayInfo videoProperty;

}  // namespace

const RkDisplayInfo* omVideo_getProperty() {
  // The reset keeps values of an earlier call from showing through where the fetch writes nothing.
  // Callers share this one record, so the next call overwrites what an earlier pointer shows.
  videoProperty = RkDisplayInfo{};
  RkDisplayGetInfo(&videoProperty);
  omVmState().videoPropertyFetched = 1;
  return &videoProperty;
}

std::int32_t isInstanceOfAny(JavaObject* object, const char* const* classNames) {
  if (!object || !classNames) return 0;
  TemporaryRootsScope scope;
  // Looking up a class below may allocate, so the object is rooted by the address of the local
  // variable for the whole loop.
  pushTemporaryRoot(&object);
  for (const char* const* name = classNames; *name; ++name) {
    ClassRecord* wanted = nullptr;
    // A class this configuration does not have cannot be the object's.
    if (catchVmThrow([&] { wanted = getClass(*name); }) || !wanted) continue;
    // The walk stops at the class without a superclass, so that root is not compared: for a direct
    // subclass of Alert it tests the subclass, then Alert, and returns 1.
    for (ClassRecord* c = object->clazz.get(); c && c->superclass.get(); c = c->superclass.get())
      if (c == wanted) return 1;
  }
  return 0;
}

void omMidlet_clearScreen() {
  const RkDisplayInfo* video = omVideo_getProperty();
  // The screen field is used as an image handle below, so 0 and 0xFFFFFFFF are both turned away
  // first.
  if (!video || video->screen == 0 || video->screen == static_cast<std::uint32_t>(-1)) vmFatalError("Can't get video property.");
  auto surface = static_cast<RkImageHandle>(video->screen);
  RkGraphicsHandle graphics = RkGraphicsCreate(surface);
  if (graphics == kRkInvalidHandle) vmFatalError("Can't create graphics context.");
  std::int32_t width = RkImageGetWidth(surface), height = RkImageGetHeight(surface);
  if (width <= 0 || height <= 0) {
    // This path does not reach the destroy at the end, so the context is released here.
    RkGraphicsDestroy(graphics);
    vmFatalError("Invalid virtual screen size.");
  }
  RkGraphicsSetColor(graphics, 0xFFFFFF);
  RkScreenBeginDraw();
  const RkRect all{0, 0, width, height};
  RkGraphicsFillRect(graphics, &all);
  RkScreenEndDraw(1);
  RkGraphicsDestroy(graphics);
}

// A null displayable also gives true, because isInstanceOfAny returns 0 for it.
bool omMidlet_needNullDisplayable(JavaObject* displayable) {
  static const char* const kAlert[] = {"javax/microedition/lcdui/Alert", nullptr};
  return !isInstanceOfAny(displayable, kAlert);
}

}  // namespace quor

using namespace quor;

// void nativeInitializeDisplay() of javax/microedition/midlet/MIDlet.
extern "C" void Java_javax_microedition_midlet_MIDlet_nativeInitializeDisplay() { omMidlet_clearScreen(); }

// boolean nativeNeedNullDisplayable(Displayable) of javax/microedition/midlet/MIDlet;
// its table entry comes with the lcdui classes.
extern "C" void Java_javax_microedition_midlet_MIDlet_nativeNeedNullDisplayable() {
  pushIntResult(omMidlet_needNullDisplayable(nativeObjectParameter(0)) ? 1 : 0);
}
