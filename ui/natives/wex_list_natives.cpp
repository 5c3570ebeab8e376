// The natives of com/ombrel/wex/WexList and WexListBox on the receiver's list widget,
// and of WexCheckBox, WexRadioButton and WexImplicitList: creation and deletion (with
// a class finalizer each that deletes the widget of a collected object) and the type
// codes the Java side caches.
#include <cstdint>

#include "graphics/lcdui/lcdui_native_support.h"
#include "ui/natives/wex_class_natives.h"
#include "ui/natives/wex_native_support.h"
#include "ui/widgets/wex_choice_lists.h"
#include "vm/memory/native_finalizer.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

using quor::nativeIntParameter;
using quor::pushIntResult;

namespace {

// List widgets are driven from Java in two ways here. The WexList and WexListBox natives work on
// the receiver's handle, with an item index, where there is one, in parameter 1 and the item's new
// value in parameter 2. Check box, radio button and implicit list share those operations but
// differ in how they are made and deleted, so each has a record binding its class name to its
// create and delete functions. wexClassInit and wexClassCreate take the record's address as a
// template argument, which is why the records are statics.
WexClassNatives gCheckBox = {"com/ombrel/wex/WexCheckBox", wexCheckBox_create, wexCheckBox_delete, {}};
WexClassNatives gRadioButton = {"com/ombrel/wex/WexRadioButton", wexRadioButton_create, wexRadioButton_delete, {}};
WexClassNatives gImplicitList = {"com/ombrel/wex/WexImplicitList", wexImplicitList_create, wexImplicitList_delete, {}};

// A string argument's characters for the toolkit to copy; null gives none.
template <typename F>
std::int32_t withChars(std::uint32_t index, F use) {
  quor::JavaString* text = lcdui::stringParameter(index);
  // A null string still runs the callback, with a count of 0, and its result is reported like that
  // of any other string.
  if (!text) return use(nullptr, 0);
  lcdui::PinnedString pinned(text);
  // The callback finishes before the pin is released, so it may use the characters but must not
  // keep the pointer.
  return use(pinned.chars(), pinned.length());
}

}  // namespace

extern "C" {

void Java_com_ombrel_wex_WexList_nativeGetWrapDefault() { pushIntResult(0); }
void Java_com_ombrel_wex_WexList_nativeGetWrapOn() { pushIntResult(1); }
void Java_com_ombrel_wex_WexList_nativeGetWrapOff() { pushIntResult(2); }
// The gauge and the text input answer this same id for their own change events, so a receiver must
// know the kind of component as well as the id.
void Java_com_ombrel_wex_WexList_nativeGetSelectionChanged() { pushIntResult(kWexEventClassFirst); }

void Java_com_ombrel_wex_WexList_insertItem() {
  // Any nonzero result is treated as a lack of memory.
  if (wexList_insertItem(wexNative_receiverHandle(), nativeIntParameter(1)) != 0) quor::nativeThrowOutOfMemory();
}
void Java_com_ombrel_wex_WexList_removeItem() { wexList_removeItem(wexNative_receiverHandle(), nativeIntParameter(1)); }
void Java_com_ombrel_wex_WexList_getSize() { pushIntResult(wexList_getItemCount(wexNative_receiverHandle())); }

void Java_com_ombrel_wex_WexList_setText() {
  WexHandle list = wexNative_receiverHandle();
  std::int32_t index = nativeIntParameter(1);
  // Capturing by reference is enough, because withChars runs the callback before it returns.
  std::int32_t result = withChars(2, [&](const char16_t* chars, std::int32_t count) {
    return wexList_setItemText(list, index, chars, count);
  });
  // The string is no longer pinned here, as withChars has already returned.
  if (result != 0) quor::nativeThrowOutOfMemory();
}

void Java_com_ombrel_wex_WexList_setFont() {
  // The font is checked while the arguments are evaluated, so a handle that is not live raises its
  // exception before the list is changed.
  wexList_setItemFont(wexNative_receiverHandle(), nativeIntParameter(1), wexNative_fontParameter(2));
}
void Java_com_ombrel_wex_WexList_setImage() {
  wexList_setItemImage(wexNative_receiverHandle(), nativeIntParameter(1), wexNative_imageParameter(2));
}
void Java_com_ombrel_wex_WexList_setOffScreen() {
  // The off-screen surface goes through the same check as an item image, so -1 is accepted here
  // too and means none.
  wexList_setItemOffScreen(wexNative_receiverHandle(), nativeIntParameter(1), wexNative_imageParameter(2));
}
void Java_com_ombrel_wex_WexList_setSelected() {
  // Any nonzero int selects the item, not just 1.
  wexList_setSelected(wexNative_receiverHandle(), nativeIntParameter(1), nativeIntParameter(2) != 0);
}
void Java_com_ombrel_wex_WexList_isSelected() {
  pushIntResult(wexList_isSelected(wexNative_receiverHandle(), nativeIntParameter(1)) ? 1 : 0);
}
void Java_com_ombrel_wex_WexList_getSelectedIndex() {
  pushIntResult(wexList_getSelectedIndex(wexNative_receiverHandle()));
}
void Java_com_ombrel_wex_WexList_setWrapPolicy() {
  wexList_setWrapPolicy(wexNative_receiverHandle(), nativeIntParameter(1));
}
void Java_com_ombrel_wex_WexList_getWrapPolicy() { pushIntResult(wexList_getWrapPolicy(wexNative_receiverHandle())); }
// The preferred image size belongs to the toolkit rather than to one list, so no receiver handle
// is read here or for the height.
void Java_com_ombrel_wex_WexList_getPrefImageWidth() { pushIntResult(wexList_getPrefImageWidth()); }
void Java_com_ombrel_wex_WexList_getPrefImageHeight() { pushIntResult(wexList_getPrefImageHeight()); }

void Java_com_ombrel_wex_WexList_setTitle() {
  WexHandle list = wexNative_receiverHandle();
  std::int32_t result =
      withChars(1, [&](const char16_t* chars, std::int32_t count) { return wexList_setTitle(list, chars, count); });
  if (result != 0) quor::nativeThrowOutOfMemory();
}

void Java_com_ombrel_wex_WexListBox_setFocusedIndex() {
  wexListBox_setFocus(wexNative_receiverHandle(), nativeIntParameter(1));
}
void Java_com_ombrel_wex_WexListBox_getFocusedIndex() { pushIntResult(wexListBox_getFocus(wexNative_receiverHandle())); }

// The record chosen here must be the one used in nativeCreate below, so that class name, creation
// and deletion stay matched.
void Java_com_ombrel_wex_WexCheckBox_nativeInit() { wexClassInit<&gCheckBox>(); }
void Java_com_ombrel_wex_WexCheckBox_nativeCreate() { wexClassCreate<&gCheckBox>(); }
// The handle arrives as an int in parameter 0, where the list operations have the receiver object.
// The Java side must pass the handle itself, and one made by this same class, since the delete
// function is specific to it.
void Java_com_ombrel_wex_WexCheckBox_nativeDelete() { wexCheckBox_delete(nativeIntParameter(0)); }
void Java_com_ombrel_wex_WexCheckBox_nativeGetCheckBoxNo() { pushIntResult(kWexCheckBoxType); }

void Java_com_ombrel_wex_WexRadioButton_nativeInit() { wexClassInit<&gRadioButton>(); }
void Java_com_ombrel_wex_WexRadioButton_nativeCreate() { wexClassCreate<&gRadioButton>(); }
void Java_com_ombrel_wex_WexRadioButton_nativeDelete() { wexRadioButton_delete(nativeIntParameter(0)); }
void Java_com_ombrel_wex_WexRadioButton_nativeGetRadioButtonNo() { pushIntResult(kWexRadioButtonType); }

void Java_com_ombrel_wex_WexImplicitList_nativeInit() { wexClassInit<&gImplicitList>(); }
void Java_com_ombrel_wex_WexImplicitList_nativeCreate() { wexClassCreate<&gImplicitList>(); }
void Java_com_ombrel_wex_WexImplicitList_nativeDelete() { wexImplicitList_delete(nativeIntParameter(0)); }
void Java_com_ombrel_wex_WexImplicitList_nativeGetImplicitListNo() { pushIntResult(kWexImplicitListType); }

}  // extern "C"
