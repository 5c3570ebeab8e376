// The command menu (see wex_command_menu.h).
#include "ui/widgets/wex_command_menu.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "ui/engine/wex_event.h"
#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/wex_component_state.h"
#include "ui/widgets/wex_list_item.h"
#include "vm/platform/vm_word.h"
#include "vm/rom/vm_data_sections.h"

namespace {

// Runs a menu as a numbered list box sized to the screen, with a centred title above the items.
// While a menu is shown, its own event listener replaces the current one and paints repaints of
// the menu at once; hiding puts the saved listener back. A choice is posted as the first class
// event with the item index, and leaving the menu as the second. On a device without soft keys,
// leaving is done through a close item put at index 0 while the menu is shown, so indexes are
// shifted back by one before they are posted. Styles, handlers and the saved listener belong to
// the class and are shared by its menus.
const char16_t kTitle[] = u"Menu";
const char16_t kBack[] = u"Back";
const char16_t kSelect[] = u"Select";
const char16_t kClose[] = u"<< Close >>";

// A text of the style: the word of its units (static data or a block of ours).
struct StyleText {
  std::uint32_t chars;
  std::int32_t count;
  std::int32_t owned;
};

// The colour counts only in mode 1. In the other accepted mode (2, or 3 for the close item's
// background) the menu falls back to its own foreground, or leaves the close item's colour as it
// is.
struct ModeColor {
  std::int32_t mode;
  std::uint32_t color;
};

struct MenuClass {
  std::uint32_t slots[kWexCommandMenuSlots];
  std::uint32_t keyHandler;
  std::uint32_t pointerHandler;
  // The listener that show() replaced, as a function word; 0 while nothing is saved. There is one
  // place for the whole class, so only one menu can be shown at a time.
  std::uint32_t savedListener;
  StyleText title, backLabel, selectLabel, closeText;
  // Measured width of the title in the default font, used to centre it. It must be measured again
  // whenever the title changes.
  std::int32_t titleWidth;
  ModeColor titleColor, underline, closeForeground, closeBackground;
  std::int32_t backKey;    // soft key 1..3
  std::int32_t selectKey;  // soft key 1..3, -1 none
};

VM_BSS MenuClass* gClass;

MenuClass* cls() {
  if (!gClass) wexRaiseError(kWexErrorBadState);
  return gClass;
}

// Byte offset of a field of the menu's part, counted from the start of the component record.
#define MENU_FIELD(name) (kWexCommandMenuPart + offsetof(WexCommandMenuPart, name))

// 1 while item 0 is the inserted close item and not one of the application's.
std::int32_t closeItemShown(WexHandle h) {
  return wexHandle_readInt(h, kWexCommandMenuPart, kWexTagCommandMenu, MENU_FIELD(closeItemShown));
}
void setCloseItemShown(WexHandle h, std::int32_t v) {
  wexHandle_writeInt(h, kWexCommandMenuPart, kWexTagCommandMenu, MENU_FIELD(closeItemShown), v);
}

const char16_t* units(const StyleText& t) { return quor::fromVmWord<const char16_t>(t.chars); }

StyleText staticText(const char16_t* chars, std::int32_t count) { return {quor::toVmWord(chars), count, 0}; }

void releaseText(StyleText& t) {
  if (t.owned) wexMem_free(quor::fromVmWord<void>(t.chars));
  t = {0, 0, 0};
}

// false when no copy could be made (the old text stays).
bool storeText(StyleText& t, const char16_t* chars, std::int32_t count) {
  StyleText copy{0, count, 0};
  if (count > 0) {
    auto* block = static_cast<char16_t*>(wexMem_alloc(count * 2));
    if (!block) return false;
    std::memcpy(block, chars, static_cast<std::size_t>(count) * 2);
    copy = {quor::toVmWord(block), count, 1};
  }
  releaseText(t);
  t = copy;
  return true;
}

bool hasSoftKeys() { return wexScreen_getSoftKeyCount() > 0; }

void showLabels(bool reset) {
  MenuClass* c = cls();
  if (reset) wexSoftKey_resetLabels();
  wexSoftKey_setLabel(units(c->backLabel), c->backLabel.count, c->backKey);
  if (c->selectKey > 0) wexSoftKey_setLabel(units(c->selectLabel), c->selectLabel.count, c->selectKey);
}

// Key n has its label at n - 1: with back on key 1 and select on key 3, labels 0 and 2 are filled.
// If both are on the same key, select overwrites back, matching classKeyHandler, which tests
// select first.
WexSoftLabelSet labelSet() {
  MenuClass* c = cls();
  WexSoftLabelSet set{};
  set.slot = c->backKey;
  set.labels[c->backKey - 1] = {c->backLabel.chars, c->backLabel.count};
  if (c->selectKey > 0) set.labels[c->selectKey - 1] = {c->selectLabel.chars, c->selectLabel.count};
  return set;
}

std::int32_t menuListener(WexResponseCallback callback, WexEventRecord* event);

// Selects the item and posts the event. The index is a position in the list as it stands,
// including a close item; the earlier selection state is read first because it is part of the
// event.
void choose(WexHandle h, std::int32_t index) {
  std::int32_t was = wexList_isSelected(h, index);
  if (!was) wexList_setSelected(h, index, 1);
  if (hasSoftKeys()) {
    wexComponent_notify(h, kWexEventClassFirst, index, 1, was);
    return;
  }
  // The close item goes before the event is posted, so the list again holds the application's
  // items when the event is handled.
  if (closeItemShown(h)) {
    setCloseItemShown(h, 0);
    wexList_removeItem(h, 0);
  }
  // Without soft keys position 0 is the close item and means leaving the menu. Position 3 is the
  // application's item 2 and is posted as 2.
  if (index == 0) wexComponent_notify(h, kWexEventClassSecond);
  else wexComponent_notify(h, kWexEventClassFirst, index - 1, 1, was);
}

void show(WexHandle h) {
  MenuClass* c = cls();
  WexEventListener current = wexGetEventListener();
  // If the menu's listener is already in place, a menu is being shown. Saving it again would make
  // menuListener its own fallback and it would call itself without end.
  if (current == menuListener) return wexRaiseError(kWexErrorBadState);
  c->savedListener = wexFunctionWord(current);
  wexSetEventListener(menuListener);
  if (!hasSoftKeys()) {
    // The flag guards against a second close item when the menu is shown again before the first
    // was removed.
    if (!closeItemShown(h)) {
      if (wexList_insertItem(h, 0) != 0 || wexList_setItemText(h, 0, units(c->closeText), c->closeText.count) != 0)
        return wexRaiseError(kWexErrorNoMemory);
      setCloseItemShown(h, 1);
      WexHandle item = wexList_getItem(h, 0);
      if (c->closeForeground.mode == 1) wexComponent_setForeground(item, c->closeForeground.color);
      if (c->closeBackground.mode == 1) wexComponent_setBackground(item, c->closeBackground.color);
    }
    wexListBox_setFocus(h, 0);
  } else {
    showLabels(true);
  }
  wexComponent_requestRepaint(h);
}

// choose() may already have removed the close item, so the flag is tested again here. The saved
// word is cleared once the listener is back.
void hide(WexHandle h) {
  if (!hasSoftKeys() && closeItemShown(h)) {
    setCloseItemShown(h, 0);
    wexList_removeItem(h, 0);
  }
  MenuClass* c = cls();
  if (auto kept = wexFunctionFromWord<WexEventListener>(c->savedListener)) wexSetEventListener(kept);
  c->savedListener = 0;
}

void paint(WexHandle h, std::int32_t graphics) {
  MenuClass* c = cls();
  WexComponentRecord r{};
  if (!wexComponent_copyRecord(h, &r)) return;
  std::uint32_t title = c->titleColor.mode == 1 ? c->titleColor.color : r.foreground;
  std::uint32_t underline = c->underline.mode == 1 ? c->underline.color : r.foreground;
  // A zero top byte means a fully transparent colour, and the step is skipped; title and underline
  // follow the same rule.
  if (r.background >> 24) {
    wexGfx_setColor(graphics, r.background);
    WexRect bounds{r.x, r.y, r.width, r.height};
    wexGfx_fillRect(graphics, &bounds);
  }
  // Centred: a width of 240 and a title of 50 give 95. A title wider than the menu gives a
  // negative value and starts at the left edge instead.
  std::int32_t x = (r.width - c->titleWidth) / 2;
  if (x < 1) x = 0;
  std::int32_t font = wexGetDefaultFont();
  if (title >> 24) {
    wexGfx_setColor(graphics, title);
    wexGfx_setFont(graphics, font);
    wexGfx_drawChars(graphics, units(c->title), c->title.count, r.x + x, r.y);
  }
  if (underline >> 24) {
    std::int32_t y = r.y + wexFont_getHeight(font);
    wexGfx_setStrokeStyle(graphics, 0);
    wexGfx_setColor(graphics, underline);
    wexGfx_drawLine(graphics, r.x + x, y, r.x + x + c->titleWidth, y);
  }
  wexListBox_paintItems(h, graphics);
  std::int32_t f = wexListBox_getFocus(h), count = wexList_getItemCount(h);
  // Bit 1 says there are items before the focus, bit 2 that there are items after it. With five
  // items, focus 0 gives 2, focus 2 gives 3 and focus 4 gives 1; no focus gives 0.
  wexSoftKey_setFocusState(f < 0 ? 0 : (f > 0 ? 1 : 0) | (f < count - 1 ? 2 : 0));
  wexSoftKey_setScrollState(0);
  if (hasSoftKeys()) showLabels(false);
  wexSoftKey_paint();
}

std::int32_t slot(WexMessage* m) {
  switch (m->id) {
    // The menu's own work comes before the list box default for show and hide, while paint
    // replaces the default completely.
    case kWexMsgShow:
      show(m->handle);
      return wexListBox_defaultHandler(m);
    case kWexMsgHide:
      hide(m->handle);
      return wexListBox_defaultHandler(m);
    case kWexMsgPaint:
      paint(m->handle, m->p1);
      return 0;
    case 42:
    case 43:
      return 0;
    default:
      return wexListBox_defaultHandler(m);
  }
}

// Without a class record, or with an id outside the table, the list box answers.
std::int32_t dispatch(WexMessage* m) {
  MenuClass* c = cls();
  if (!c || m->id < 0 || m->id >= kWexCommandMenuSlots) return wexListBox_defaultHandler(m);
  return wexFunctionFromWord<WexMessageHandler>(c->slots[m->id])(m);
}

bool isMenu(WexHandle h) { return h != kWexInvalidHandle && wexComponent_getType(h) == kWexCommandMenuType; }

// Repaints of the menu and its items go straight to the screen.
std::int32_t menuListener(WexResponseCallback callback, WexEventRecord* event) {
  WexHandle h = event->handle;
  // An item's repaint is recognised by its parent. The application's callback still gets the event
  // after the painting, and 1 reports it as handled.
  if (event->id == kWexEventRepaint && h != kWexInvalidHandle && (isMenu(h) || isMenu(wexComponent_getParent(h)))) {
    std::int32_t graphics = wexScreen_getGraphics();
    wexScreen_beginDraw();
    WexRect screen{0, 0, wexScreen_getWidth(), wexScreen_getHeight()};
    wexGfx_setClip(graphics, &screen);
    wexComponent_paint(h, graphics);
    wexScreen_endDraw();
    std::int32_t response[7] = {event->id, h, wexComponent_getType(h), event->p1, event->p2, event->p3, event->p4};
    callback(response);
    return 1;
  }
  // What is not a repaint of a menu goes on to the listener that was active before, or is reported
  // as not handled if there was none.
  auto kept = wexFunctionFromWord<WexEventListener>(cls()->savedListener);
  return kept ? kept(callback, event) : 0;
}

std::int32_t classKeyHandler(WexKeyRecord* key) {
  WexHandle h = key->handle;
  MenuClass* c = cls();
  bool clicked = key->kind == kWexKeyClicked;
  std::int32_t count = wexList_getItemCount(h);
  if (clicked && key->keyCode >= 0 && key->keyCode <= 9) {
    // Digits 1 to 9 stand for items 0 to 8, and 0 for item 9. Lists of more than ten items ignore
    // the digits, and a close item counts as an item, so it is then reached with 1. The digit is
    // used up either way.
    std::int32_t index = key->keyCode == 0 ? 9 : key->keyCode - 1;
    if (index < count && count <= 10) choose(h, index);
    return 0;
  }
  bool select = clicked && key->keyCode == kWexKeySelect;
  // Soft key n arrives as key code 20 + n, so a select key of 2 is code 22.
  if (clicked && c->selectKey > 0 && key->keyCode == 20 + c->selectKey) select = true;
  if (select) {
    std::int32_t f = wexListBox_getFocus(h);
    if (f >= 0) choose(h, f);
    return key->keyCode == kWexKeySelect ? wexDefaultActiveKeyHandler(key) : 0;
  }
  // Soft keys are used up here even when they have no role; only the back key posts an event.
  if (clicked && key->keyCode >= 21 && key->keyCode <= 23) {
    if (key->keyCode == 20 + c->backKey && hasSoftKeys()) wexComponent_notify(h, kWexEventClassSecond);
    return 0;
  }
  // Built afresh for each key, so a changed label or key position takes effect at once.
  WexSoftLabelSet set = labelSet();
  return wexListBox_keyHandler(key, &set);
}

std::int32_t classPointerHandler(WexPointerRecord* pointer) {
  WexHandle h = pointer->handle;
  if (pointer->p1 == 2 && pointer->p2 == 0 && wexComponent_getState(h) == kWexActive) {
    std::int32_t at = wexListBox_itemAt(h, pointer->p3, pointer->p4);
    // Only the item that already has the focus is chosen. Unlike in the implicit list, a hit
    // elsewhere ends here and does not reach the list box.
    if (at >= 0 && at == wexListBox_getFocus(h)) choose(h, at);
    return 0;
  }
  return wexListBox_pointerHandler(pointer);
}

std::int32_t keyEntry(WexKeyRecord* key) { return wexFunctionFromWord<WexKeyHandler>(cls()->keyHandler)(key); }
std::int32_t pointerEntry(WexPointerRecord* pointer) {
  return wexFunctionFromWord<WexPointerHandler>(cls()->pointerHandler)(pointer);
}

std::int32_t textWidth(const StyleText& t) { return wexFont_charsWidth(wexGetDefaultFont(), units(t), t.count); }

std::int32_t classInit(std::int32_t, const char* const*) {
  auto* c = static_cast<MenuClass*>(wexMem_alloc(sizeof(MenuClass)));
  if (!c) return -1;
  // No slot is left empty, because dispatch calls them without a check.
  for (std::uint32_t& s : c->slots) s = wexFunctionWord(slot);
  c->keyHandler = wexFunctionWord(classKeyHandler);
  c->pointerHandler = wexFunctionWord(classPointerHandler);
  c->savedListener = 0;
  c->title = staticText(kTitle, 4);
  c->backLabel = staticText(kBack, 4);
  c->selectLabel = staticText(kSelect, 6);
  c->closeText = staticText(kClose, 11);
  c->titleColor = {2, 0};
  c->underline = {2, 0};
  c->closeForeground = {1, 0xFF0000FF};
  c->closeBackground = {3, 0};
  c->backKey = 1;
  // No select key until a style sets one; setStyle accepts 1 to 3, so it cannot be taken away
  // again that way.
  c->selectKey = -1;
  gClass = c;
  c->titleWidth = textWidth(c->title);
  return 0;
}

std::int32_t classFini() {
  if (gClass) {
    // The texts go before the record that points to them. Static texts are not marked as owned, so
    // only copies are freed.
    for (StyleText* t : {&gClass->title, &gClass->backLabel, &gClass->selectLabel, &gClass->closeText}) releaseText(*t);
    wexMem_free(gClass);
  }
  gClass = nullptr;
  return 0;
}

bool textOk(const char16_t* chars, std::int32_t length) { return length >= 0 && (chars || length == 0); }

}  // namespace

void wexCommandMenu_install() { wexToolkit_installClass(kWexCommandMenuClassBit, classInit, classFini); }

WexHandle wexCommandMenu_create(std::int32_t version) {
  if (!cls()) return kWexInvalidHandle;
  WexHandle h = wexHandle_alloc(static_cast<std::int32_t>(kWexCommandMenuPart + sizeof(WexCommandMenuPart)));
  if (h == kWexInvalidHandle) return kWexInvalidHandle;
  {
    auto* r = static_cast<WexComponentRecord*>(wexHandle_lock(h));
    // The first inset keeps room for the title and its underline: a font height of 16 gives 18.
    const std::int32_t insets[4] = {wexFont_getHeight(wexGetDefaultFont()) + 2, 12, 12, 0};
    if (!wexListBox_init(h, r, dispatch, wexDefaultKeyHandler, keyEntry, pointerEntry, version, kWexCommandMenuType, 0,
                         kWexMarkNumber, insets)) {
      wexHandle_unlock(h);
      wexHandle_free(h);
      return kWexInvalidHandle;
    }
    *reinterpret_cast<WexCommandMenuPart*>(reinterpret_cast<std::uint8_t*>(r) + kWexCommandMenuPart) = {
        kWexTagCommandMenu, 0};
    r->focusPolicy = kWexFocusSmooth;
    wexHandle_unlock(h);
  }
  wexComponent_setSize(h, wexScreen_getWidth(), wexScreen_getHeight());
  wexComponent_send(h, 42, version);
  return h;
}

void wexCommandMenu_destroy(WexHandle h) {
  wexComponent_send(h, 43);
  // A menu deleted while shown gives the listener back.
  if (wexComponent_isShown(h) && wexGetEventListener() == menuListener) hide(h);
  auto* r = static_cast<WexComponentRecord*>(wexHandle_lockTyped(h, kWexCommandMenuPart, kWexTagCommandMenu));
  if (!r) return;
  wexListBox_detach(h, r);
  reinterpret_cast<WexCommandMenuPart*>(reinterpret_cast<std::uint8_t*>(r) + kWexCommandMenuPart)->tag = 0;
  wexListBox_fini(r);
  wexHandle_unlock(h);
  wexHandle_free(h);
}

void wexCommandMenu_setTextStyle(std::int32_t property, const char16_t* chars, std::int32_t length) {
  MenuClass* c = cls();
  if (!c) return;
  // A null pointer is accepted only together with length 0, which empties the text.
  if (!textOk(chars, length)) return wexRaiseError(kWexErrorBadArgument);
  StyleText* target = property == kWexMenuStyleTitle         ? &c->title
                      : property == kWexMenuStyleBackLabel   ? &c->backLabel
                      : property == kWexMenuStyleCloseText   ? &c->closeText
                      : property == kWexMenuStyleSelectLabel ? &c->selectLabel
                                                             : nullptr;
  if (!target) return wexRaiseError(kWexErrorBadArgument);
  if (!storeText(*target, chars, length)) return wexRaiseError(kWexErrorNoMemory);
  if (target == &c->title) c->titleWidth = textWidth(c->title);
}

// The meaning of the two values depends on the property: for texts they are the word of the
// characters and their count, for colours the mode and the colour, and for keys the key number,
// with the second value ignored.
void wexCommandMenu_setStyle(std::int32_t property, std::uint32_t value, std::int32_t length) {
  MenuClass* c = cls();
  if (!c) return;
  auto mode = static_cast<std::int32_t>(value);
  auto color = static_cast<std::uint32_t>(length);
  switch (property) {
    case kWexMenuStyleTitle:
    case kWexMenuStyleBackLabel:
    case kWexMenuStyleCloseText:
    case kWexMenuStyleSelectLabel:
      return wexCommandMenu_setTextStyle(property, quor::fromVmWord<const char16_t>(value), length);
    case kWexMenuStyleTitleColor:
    case kWexMenuStyleUnderline:
    case kWexMenuStyleCloseForeground:
      if (mode < 1 || mode > 2) return wexRaiseError(kWexErrorBadArgument);
      (property == kWexMenuStyleTitleColor  ? c->titleColor
       : property == kWexMenuStyleUnderline ? c->underline
                                            : c->closeForeground) = {mode, color};
      return;
    case kWexMenuStyleCloseBackground:
      if (mode != 1 && mode != 3) return wexRaiseError(kWexErrorBadArgument);
      c->closeBackground = {mode, color};
      return;
    case kWexMenuStyleBackKey:
    case kWexMenuStyleSelectKey:
      if (mode < 1 || mode > 3) return wexRaiseError(kWexErrorBadArgument);
      (property == kWexMenuStyleBackKey ? c->backKey : c->selectKey) = mode;
      return;
    default:
      return wexRaiseError(kWexErrorBadArgument);
  }
}

// Null is refused because dispatch calls the slot directly. The change applies to existing menus
// as well.
void wexCommandMenu_setHandler(std::int32_t index, WexMessageHandler handler) {
  if (index < 0 || index >= kWexCommandMenuSlots || !handler) return wexRaiseError(kWexErrorBadArgument);
  if (MenuClass* c = cls()) c->slots[index] = wexFunctionWord(handler);
}

void wexCommandMenu_setKeyHandler(WexKeyHandler handler) {
  if (!handler) return wexRaiseError(kWexErrorBadArgument);
  if (MenuClass* c = cls()) c->keyHandler = wexFunctionWord(handler);
}

void wexCommandMenu_setPointerHandler(WexPointerHandler handler) {
  if (!handler) return wexRaiseError(kWexErrorBadArgument);
  if (MenuClass* c = cls()) c->pointerHandler = wexFunctionWord(handler);
}
