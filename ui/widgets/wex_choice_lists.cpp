// The check box, radio button and implicit list (see wex_choice_lists.h).
#include "ui/widgets/wex_choice_lists.h"

#include "ui/engine/wex_event.h"
#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/wex_list_item.h"
#include "vm/rom/vm_data_sections.h"

namespace {

// Builds three widget classes from one set of templates over the list box; each template takes a
// pointer to a constant description of its class. The class init allocates a record of handlers,
// colours and labels and fills it with defaults, and the setters change that record, not single
// widgets. Widgets are created with entry functions that look up the current handler in the record
// on each call, so a replacement also reaches widgets that already exist. The class init has to
// run before create or a setter, because both go through the record.
struct ChoiceClass {
  std::uint32_t handlers[kWexChoiceSlots];
  std::uint32_t keyHandler;
  std::uint32_t activeKeyHandler;
  std::uint32_t pointerHandler;
  WexListBoxColors colors;
  WexSoftLabelSet labels;
};

// What tells the three apart.
struct ChoiceKind {
  std::uint32_t tag;
  std::int32_t type;
  std::int32_t multiple;
  std::int32_t markKind;
  std::int32_t checkBoxStyle;  // 1 for the "End" label
  // Turns on the mirroring of focus and selection in classHandler, and the key and pointer
  // handlers that post a choice at once.
  bool implicit;
  // The address of the class pointer, not the pointer itself: the record is allocated only when
  // the class init runs.
  ChoiceClass** record;
};

// Null before the class init and again after the class fini; cls() raises an error in that state.
VM_BSS ChoiceClass* gCheckBox;
VM_BSS ChoiceClass* gRadioButton;
VM_BSS ChoiceClass* gImplicitList;

const ChoiceKind kCheckBox{wexTag("CKBX"), kWexCheckBoxType, 1, kWexMarkCheck, 1, false, &gCheckBox};
const ChoiceKind kRadioButton{wexTag("RDBT"), kWexRadioButtonType, 0, kWexMarkRadio, 0, false, &gRadioButton};
const ChoiceKind kImplicitList{wexTag("IMPL"), kWexImplicitListType, 0, kWexMarkNone, 0, true, &gImplicitList};

// Offset of the widget's own part, a single tag word right behind the list box part. create()
// writes it and destroy() checks it.
constexpr std::size_t kWidgetPart = kWexListBoxPart + sizeof(WexListBoxPart);

template <const ChoiceKind* K>
ChoiceClass* cls() {
  if (!*K->record) wexRaiseError(kWexErrorBadState);
  return *K->record;
}

template <const ChoiceKind* K>
std::int32_t defaultHandler(WexMessage* m) {
  switch (m->id) {
    case kWexMsgPaint: {
      ChoiceClass* c = cls<K>();
      wexListBox_paint(m->handle, m->p1, &c->colors, &c->labels);
      return 0;
    }
    // The create and destroy notices (42 and 43) are answered here and not passed down to the list
    // box.
    case 42:
    case 43:
      return 0;
    default:
      return wexListBox_defaultHandler(m);
  }
}

// Runs the class's slot for the message, or the list box default for an id outside the table. The
// implicit list's mirroring stands outside the slots, so it still works when a slot has been
// replaced, and it leaves the slot's result unchanged.
template <const ChoiceKind* K>
std::int32_t classHandler(WexMessage* m) {
  WexHandle h = m->handle;
  // A removed first item leaves the new first item chosen in an implicit list.
  if (K->implicit && m->id == kWexListMsgRemoved && m->p1 == 0 && wexListBox_getFocus(h) == 0 &&
      wexList_getItemCount(h) > 0)
    wexList_setSelected(h, 0, 1);
  ChoiceClass* c = cls<K>();
  std::int32_t result = m->id >= 0 && m->id < kWexChoiceSlots
                            ? wexFunctionFromWord<WexMessageHandler>(c->handlers[m->id])(m)
                            : wexListBox_defaultHandler(m);
  // Done after the slot has run: a newly selected item takes the focus, and a newly focused item
  // becomes selected. Deselection (p2 not 1) and loss of focus (p1 below 0) are not mirrored.
  if (K->implicit) {
    if (m->id == kWexListMsgItemSelected && m->p2 == 1) wexListBox_setFocus(h, m->p1);
    if (m->id == kWexBoxMsgFocus && m->p1 >= 0) wexList_setSelected(h, m->p1, 1);
  }
  return result;
}

template <const ChoiceKind* K>
std::int32_t keyEntry(WexKeyRecord* key) {
  return wexFunctionFromWord<WexKeyHandler>(cls<K>()->keyHandler)(key);
}
template <const ChoiceKind* K>
std::int32_t activeKeyEntry(WexKeyRecord* key) {
  return wexFunctionFromWord<WexKeyHandler>(cls<K>()->activeKeyHandler)(key);
}
template <const ChoiceKind* K>
std::int32_t pointerEntry(WexPointerRecord* pointer) {
  return wexFunctionFromWord<WexPointerHandler>(cls<K>()->pointerHandler)(pointer);
}

template <const ChoiceKind* K>
std::int32_t boxKeys(WexKeyRecord* key) {
  return wexListBox_keyHandler(key, &cls<K>()->labels);
}

// The implicit select: choose the focused item and always post the choice.
bool implicitSelect(WexHandle h) {
  std::int32_t f = wexListBox_getFocus(h);
  if (f < 0) return false;
  std::int32_t was = wexList_isSelected(h, f);
  if (!was) wexList_setSelected(h, f, 1);
  wexComponent_notify(h, kWexEventClassFirst, f, 1, was);
  return true;
}

// A click of select chooses the focused item and then goes to the default active key handler,
// bypassing the list box. With no focused item, select is treated like the other keys and goes to
// the list box.
std::int32_t implicitKeys(WexKeyRecord* key) {
  if (key->kind == kWexKeyClicked && key->keyCode == kWexKeySelect && wexListBox_getFocus(key->handle) >= 0) {
    implicitSelect(key->handle);
    return wexDefaultActiveKeyHandler(key);
  }
  return wexListBox_keyHandler(key, &cls<&kImplicitList>()->labels);
}

std::int32_t implicitPointer(WexPointerRecord* pointer) {
  WexHandle h = pointer->handle;
  if (pointer->p2 == 0 && pointer->p1 == 2 && wexComponent_getState(h) == kWexActive) {
    std::int32_t at = wexListBox_itemAt(h, pointer->p3, pointer->p4);
    // Only a hit on the item that already has the focus is a choice. A hit elsewhere falls through
    // to the list box handler.
    if (at >= 0 && at == wexListBox_getFocus(h)) {
      implicitSelect(h);
      return 0;
    }
  }
  return wexListBox_pointerHandler(pointer);
}

template <const ChoiceKind* K>
std::int32_t classInit(std::int32_t, const char* const*) {
  auto* c = static_cast<ChoiceClass*>(wexMem_alloc(sizeof(ChoiceClass)));
  if (!c) return -1;
  // Each slot gets a valid function, so classHandler can call without a null check; setHandler
  // keeps this true by refusing null.
  for (std::uint32_t& handler : c->handlers) handler = wexFunctionWord(defaultHandler<K>);
  c->keyHandler = wexFunctionWord(wexDefaultKeyHandler);
  c->activeKeyHandler = K->implicit ? wexFunctionWord(implicitKeys) : wexFunctionWord(boxKeys<K>);
  c->pointerHandler = K->implicit ? wexFunctionWord(implicitPointer) : wexFunctionWord(wexListBox_pointerHandler);
  // Copied by value, so setProperty on one class leaves the colours of the other two alone.
  c->colors = *wexListBox_defaultColors();
  wexSoftLabelSet_init(&c->labels, K->checkBoxStyle);
  *K->record = c;
  return 0;
}

template <const ChoiceKind* K>
std::int32_t classFini() {
  if (*K->record) wexMem_free(*K->record);
  *K->record = nullptr;
  return 0;
}

template <const ChoiceKind* K>
WexHandle create(std::int32_t userData) {
  if (!cls<K>()) return kWexInvalidHandle;
  WexHandle h = wexHandle_alloc(static_cast<std::int32_t>(kWidgetPart + sizeof(std::uint32_t)));
  if (h == kWexInvalidHandle) return kWexInvalidHandle;
  {
    auto* r = static_cast<WexComponentRecord*>(wexHandle_lock(h));
    // The implicit list gets the toolkit's default key handler directly, so the keyHandler word in
    // its record is not consulted; that is why it has no setter for it.
    WexKeyHandler keys = K->implicit ? wexDefaultKeyHandler : keyEntry<K>;
    if (!wexListBox_initDefault(h, r, classHandler<K>, keys, activeKeyEntry<K>, pointerEntry<K>, userData, K->type,
                                K->multiple, K->markKind)) {
      // The lock has to be given up before the handle is freed.
      wexHandle_unlock(h);
      wexHandle_free(h);
      return kWexInvalidHandle;
    }
    *reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(r) + kWidgetPart) = K->tag;
    wexHandle_unlock(h);
  }
  // Sent after the tag is written and the lock released, so the handler for 42 sees a finished
  // widget.
  wexComponent_sendMessage(classHandler<K>, h, 42, userData);
  return h;
}

template <const ChoiceKind* K>
void destroy(WexHandle h) {
  // Notice 43 goes out first, while the widget is still whole. After that the tag is checked, and
  // a handle that fails the check is left alone.
  wexComponent_sendMessage(classHandler<K>, h, 43);
  auto* r = static_cast<WexComponentRecord*>(wexHandle_lockTyped(h, kWidgetPart, K->tag));
  if (!r) return;
  // The order matters: detach while the record is still valid, clear the tag, release what the
  // list box holds, and only then unlock and free.
  wexListBox_detach(h, r);
  *reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(r) + kWidgetPart) = 0;
  wexListBox_fini(r);
  wexHandle_unlock(h);
  wexHandle_free(h);
}

template <const ChoiceKind* K>
void setHandler(std::int32_t message, WexMessageHandler handler) {
  if (message < 0 || message >= kWexChoiceSlots || !handler) return wexRaiseError(kWexErrorBadArgument);
  cls<K>()->handlers[message] = wexFunctionWord(handler);
}

template <typename F>
void setSlot(std::uint32_t* slot, F handler) {
  if (!handler) return wexRaiseError(kWexErrorBadArgument);
  *slot = wexFunctionWord(handler);
}

// The low byte picks the property and bits 9 to 11 pick colour rows 0 to 2. For example 0xA02
// gives property 2 and rows value 5, so rows 0 and 2 get the colour in column 1. Properties 1 to 3
// need at least one row; value1 is the colour source and value2 the colour.
template <const ChoiceKind* K>
void setProperty(std::int32_t property, std::int32_t value1, std::int32_t value2) {
  ChoiceClass* c = cls<K>();
  std::int32_t which = property & 0xFF;
  std::int32_t rows = (property >> 9) & 0x7;
  bool badBits = (property & 0x100) != 0 || (property & 0xFFF000) != 0;
  if (which >= 1 && which <= 3) {
    std::int32_t maxSource = which == 3 ? 2 : 3;
    if (rows == 0 || badBits || value1 < 1 || value1 > maxSource) return wexRaiseError(kWexErrorBadArgument);
    for (std::int32_t row = 0; row < 3; ++row)
      if (rows & (1 << row)) c->colors.rows[row][which - 1] = {value1, static_cast<std::uint32_t>(value2)};
    return;
  }
  // Properties 4 and 5 concern the soft-key labels: they take no row bits and are refused for the
  // implicit list.
  if (K->implicit || rows != 0 || badBits) return wexRaiseError(kWexErrorBadArgument);
  // Stays -1 for an unknown property, so that case and a failed label call raise the same error.
  std::int32_t result = -1;
  if (which == 4) result = wexSoftLabelSet_setSlot(&c->labels, value1);
  if (which == 5)
    result = wexSoftLabelSet_setText(&c->labels, quor::fromVmWord<const char16_t>(static_cast<std::uint32_t>(value1)),
                                     value2);
  if (result != 0) wexRaiseError(kWexErrorBadArgument);
}

}  // namespace

void wexChoiceLists_install() {
  // The list box is installed first because the three classes stand on it; their init copies its
  // default colours.
  wexListBox_install();
  wexToolkit_installClass(0x40000, classInit<&kCheckBox>, classFini<&kCheckBox>);
  wexToolkit_installClass(0x80000, classInit<&kRadioButton>, classFini<&kRadioButton>);
  wexToolkit_installClass(0x800000, classInit<&kImplicitList>, classFini<&kImplicitList>);
}

WexHandle wexCheckBox_create(std::int32_t userData) { return create<&kCheckBox>(userData); }
void wexCheckBox_delete(WexHandle h) { destroy<&kCheckBox>(h); }
void wexCheckBox_setHandler(std::int32_t m, WexMessageHandler f) { setHandler<&kCheckBox>(m, f); }
void wexCheckBox_setKeyHandler(WexKeyHandler f) { setSlot(&cls<&kCheckBox>()->keyHandler, f); }
void wexCheckBox_setActiveKeyHandler(WexKeyHandler f) { setSlot(&cls<&kCheckBox>()->activeKeyHandler, f); }
void wexCheckBox_setPointerHandler(WexPointerHandler f) { setSlot(&cls<&kCheckBox>()->pointerHandler, f); }
void wexCheckBox_setProperty(std::int32_t p, std::int32_t a, std::int32_t b) { setProperty<&kCheckBox>(p, a, b); }
void wexCheckBox_paintItems(WexHandle h, std::int32_t g) { wexListBox_paintItems(h, g); }

WexHandle wexRadioButton_create(std::int32_t userData) { return create<&kRadioButton>(userData); }
void wexRadioButton_delete(WexHandle h) { destroy<&kRadioButton>(h); }
void wexRadioButton_setHandler(std::int32_t m, WexMessageHandler f) { setHandler<&kRadioButton>(m, f); }
void wexRadioButton_setKeyHandler(WexKeyHandler f) { setSlot(&cls<&kRadioButton>()->keyHandler, f); }
void wexRadioButton_setActiveKeyHandler(WexKeyHandler f) { setSlot(&cls<&kRadioButton>()->activeKeyHandler, f); }
void wexRadioButton_setPointerHandler(WexPointerHandler f) { setSlot(&cls<&kRadioButton>()->pointerHandler, f); }
void wexRadioButton_setProperty(std::int32_t p, std::int32_t a, std::int32_t b) { setProperty<&kRadioButton>(p, a, b); }
void wexRadioButton_paintItems(WexHandle h, std::int32_t g) { wexListBox_paintItems(h, g); }

WexHandle wexImplicitList_create(std::int32_t userData) { return create<&kImplicitList>(userData); }
void wexImplicitList_delete(WexHandle h) { destroy<&kImplicitList>(h); }
void wexImplicitList_setHandler(std::int32_t m, WexMessageHandler f) { setHandler<&kImplicitList>(m, f); }
void wexImplicitList_setActiveKeyHandler(WexKeyHandler f) { setSlot(&cls<&kImplicitList>()->activeKeyHandler, f); }
void wexImplicitList_setPointerHandler(WexPointerHandler f) { setSlot(&cls<&kImplicitList>()->pointerHandler, f); }
void wexImplicitList_setProperty(std::int32_t p, std::int32_t a, std::int32_t b) {
  setProperty<&kImplicitList>(p, a, b);
}
void wexImplicitList_paintItems(WexHandle h, std::int32_t g) { wexListBox_paintItems(h, g); }
