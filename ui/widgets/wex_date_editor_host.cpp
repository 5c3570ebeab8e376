// The date field's full-screen editor as host hooks of the toolkit: while open it holds
// the date field class's key, pointer and paint slots and draws straight onto the screen
// surface through the graphics porting functions. Only one editor exists at a time.
#include "graphics/font/rk_font.h"
#include "graphics/porting/rk_graphics.h"
#include "graphics/screen/gfx_display.h"
#include "graphics/screen/rk_softkeys.h"
#include "ui/datefield/date_editor.h"
#include "ui/engine/wex_event.h"
#include "ui/widgets/wex_date_field.h"
#include "vm/rom/vm_data_sections.h"

namespace {

// Opening loads the field's stored value into an editing state, creates a drawing context on the
// screen image and puts three hooks into the date field class. Keys then change that state and the
// picture is redrawn from it; back drops the state, and save writes it to the field once the
// editor is closed. The class slots serve all date fields, so the key and paint hooks compare
// handles before acting for the editor. Closing restores the field's own handlers.
struct Editor {
  WexHandle field;
  std::int32_t width, height;
  RkGraphicsHandle graphics;
  RkFontHandle font;
  DateEditorState state;
};
VM_BSS Editor gEditor;
// The drawing handles in gEditor may be used only while this is true; closing leaves the old field
// handle and state behind.
VM_BSS bool gOpen;

void labels() {
  RkSoftLabelSet(u"back", 4, 1);
  RkSoftLabelSet(u"save", 4, 2);
}

void draw() {
  RkScreenBeginDraw();
  dateEditorDraw(gEditor.state, gEditor.graphics, gEditor.font, gEditor.width, gEditor.height);
  RkSoftkeySetFocusState(dateEditorFocusState(gEditor.state));
  RkSoftkeySetScrollState(0);
  labels();
  RkSoftkeyPaint();
  RkScreenEndDraw(1);
}

std::int32_t editorPaint(WexMessage* m) {
  // The field's own handler runs first, so other date fields paint as usual and the editor then
  // covers its own.
  std::int32_t result = wexDateField_handler(m);
  if (gOpen && m->handle == gEditor.field) draw();
  return result;
}

std::int32_t noPointer(WexPointerRecord*) { return 0; }

void save() {
  WexHandle field = gEditor.field;
  CalendarValue v = gEditor.state.value;
  // Closing restores the class's own paint slot first, so a repaint caused by the new value shows
  // the field and not the editor.
  RkWexDateEditorClose(field, true);
  wexDateField_setValue(field, v.year, v.month, v.day, v.hour, v.minute);
  std::int32_t packed = calendarPack(v.month, v.day, v.hour, v.minute);
  wexComponent_sendMessage(wexDateField_handler, field, kWexMsgDateValue, v.year, packed, 0);
  wexComponent_notify(field, kWexEventClassFirst, v.year, packed);
}

std::int32_t editorKeys(WexKeyRecord* key) {
  if (!gOpen || key->handle != gEditor.field) return 0;
  switch (dateEditorKey(gEditor.state, key->kind, key->keyCode)) {
    case DateEditorAnswer::kBack:
      RkWexDateEditorClose(gEditor.field, true);
      break;
    case DateEditorAnswer::kSave:
      save();
      break;
    case DateEditorAnswer::kStay:
      if (key->kind == 2 || key->kind == 3) draw();
      break;
  }
  return 0;
}

void releaseDrawing() {
  // Creation may have failed, so each handle is tested; marking both invalid afterwards keeps a
  // second call from releasing them twice.
  if (gEditor.font != kRkInvalidHandle && gEditor.font != 0) RkFontRelease(gEditor.font);
  if (gEditor.graphics != kRkInvalidHandle && gEditor.graphics != 0) RkGraphicsDestroy(gEditor.graphics);
  gEditor.font = gEditor.graphics = kRkInvalidHandle;
}

}  // namespace

void RkWexDateEditorOpen(WexHandle field) {
  // Opening anew (the field's size changed) rebuilds from the stored value; the old
  // context and font are released first.
  if (gOpen) releaseDrawing();
  RkDisplayInfo info{};
  RkDisplayGetInfo(&info);
  auto screen = static_cast<RkImageHandle>(info.screen);
  RkGraphicsHandle graphics = info.screen ? RkGraphicsCreate(screen) : kRkInvalidHandle;
  if (graphics == kRkInvalidHandle || graphics == 0) {
    gOpen = false;
    wexDateField_setEditorOpen(field, 0);
    wexComponent_notify(field, kWexEventReleaseScreen);
    wexComponent_notify(field, kWexEventReleaseInput);
    wexComponent_notify(field, kWexEventRepaintScreen);
    return;
  }
  gEditor.field = field;
  gEditor.width = RkImageGetWidth(screen);
  gEditor.height = RkImageGetHeight(screen);
  gEditor.graphics = graphics;
  gEditor.font = RkFontCreate(12, kJavaFaceMonospace);
  CalendarValue value;
  bool set = wexDateField_value(field, &value);
  // An unset field passes null instead of a value, and editing starts on the time if that line had
  // the focus.
  gEditor.state = dateEditorOpen(set ? &value : nullptr, wexDateField_getFocusedLine(field) == kDateFieldTimeLine);
  gOpen = true;
  wexDateField_setKeyHandler(editorKeys);
  wexDateField_setPointerHandler(noPointer);
  wexDateField_setMessageHandler(kWexMsgPaint, editorPaint);
  draw();
}

void RkWexDateEditorClose(WexHandle field, bool events) {
  // The field may close before the screen was granted; then nothing is released, but its flag must
  // still be cleared.
  if (gOpen) releaseDrawing();
  gOpen = false;
  wexDateField_setEditorOpen(field, 0);
  wexDateField_setKeyHandler(wexDateField_keyHandler);
  wexDateField_setMessageHandler(kWexMsgPaint, wexDateField_handler);
  wexDateField_setPointerHandler(wexDateField_pointerHandler);
  if (events) {
    wexComponent_notify(field, kWexEventReleaseScreen);
    wexComponent_notify(field, kWexEventReleaseInput);
    wexComponent_notify(field, kWexEventRepaintScreen);
  }
}
