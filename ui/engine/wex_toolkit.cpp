// Toolkit start and stop, and the toolkit state (see wex_toolkit.h).
#include "ui/engine/wex_toolkit.h"

#include "ui/engine/wex_component.h"
#include "ui/engine/wex_event.h"
#include "ui/engine/wex_line_layout.h"
#include "ui/engine/wex_screen.h"
#include "vm/rom/vm_data_sections.h"

namespace {

// The bits of the rows that have been started, plus kWexHostSetUpDone in the first word. Both
// words must be 0 before wexToolkit_start will run.
VM_BSS std::uint32_t gStarted[2];
// Owned by the toolkit state row: stateInit sets it and stateFini frees it. Null means that the
// state is not available.
VM_BSS WexToolkitState* gState;

// In the order of WexPrefColor: the two backgrounds, 0 and 2, get 0xFFFFFFFF; the foregrounds and
// borders get 0xFF000000.
constexpr std::uint32_t kDefaultColors[6] = {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000};

// Publishes the block only once it is complete. A failure frees what was taken here, because
// wexToolkit_stop does not call the fini of a row whose init failed.
std::int32_t stateInit(std::int32_t, const char* const*) {
  auto* state = static_cast<WexToolkitState*>(wexMem_alloc(sizeof(WexToolkitState)));
  if (!state) return -1;
  std::int32_t font = wexFont_getDefault(0);
  if (font == -1) {
    wexMem_free(state);
    return -1;
  }
  *state = {font, 0, {}, kWexInvalidHandle, kWexInvalidHandle};
  for (int i = 0; i < 6; ++i) state->colors[i] = kDefaultColors[i];
  // From here on state() succeeds; the component list starts empty, with both ends -1.
  gState = state;
  return 0;
}

std::int32_t stateFini() {
  if (gState) wexMem_free(gState);
  // Cleared so that later getters raise the bad-state error instead of reading a freed block.
  gState = nullptr;
  return 0;
}

// Rows of classes that later parts of the toolkit fill in keep null functions.
constexpr WexClassRow kClassTable[kWexClassRows] = {
    {0, 0x1, nullptr, nullptr},                                // error path
    {0, 0x2, nullptr, nullptr},                                // memory and handle wrappers
    {0, 0x4, nullptr, nullptr},                                // toolkit strings
    {0, 0x8, wexEvent_classInit, nullptr},                     // default event listener
    {0, 0x10, nullptr, nullptr},                               // measurement, rectangles, placement
    {0, 0x20, nullptr, nullptr},                               // surface sizes
    {0, 0x40, nullptr, nullptr},                               // image sizes
    {0, 0x80, wexScreen_classInit, wexScreen_classFini},       // screen record
    {0, 0x100, nullptr, nullptr},                              // soft keys
    {0, 0x400, wexLineLayout_classInit, wexLineLayout_classFini},  // line-break manager
    {0, 0x800, stateInit, stateFini},                          // toolkit state
    {0, 0x1000, nullptr, nullptr},                             // button
    {0, 0x2000, nullptr, nullptr},                             // text-input preference
    {0, 0x8000, nullptr, nullptr},                             // list item
    {0, 0x10000, nullptr, nullptr},                            // list
    {0, 0x20000, nullptr, nullptr},                            // list box
    {0, 0x40000, nullptr, nullptr},                            // check box
    {0, 0x80000, nullptr, nullptr},                            // radio button
    {0, 0x100000, nullptr, nullptr},                           // ticker
    {0, 0x200000, nullptr, nullptr},                           // label
    {0, 0x400000, nullptr, nullptr},                           // title
    {0, 0x800000, nullptr, nullptr},                           // implicit list
    {0, 0x1000000, nullptr, nullptr},                          // text box
    {0, 0x2000000, nullptr, nullptr},                          // gauge
    {0, 0x4000000, nullptr, nullptr},                          // date field
    {0, 0x8000000, nullptr, nullptr},                          // command menu
    {0, 0x10000000, nullptr, nullptr},                         // pop-up list
    {0, 0x20000000, nullptr, nullptr},                         // confirmation dialog
    {0, 0x40000000, nullptr, nullptr},                         // drop-down
    {0, 0x80000000, nullptr, nullptr},                         // containers
    {0x10, 0, nullptr, nullptr},                               // alert
};

// Classes built above the engine (the widgets) install their row's functions here.
struct InstalledClass {
  std::int32_t (*init)(std::int32_t optionCount, const char* const* options);
  std::int32_t (*fini)();
};
// Parallel to kClassTable, index for index. Rows nobody installs stay null, and neither start nor
// stop clears an entry, so an installed class takes part in later starts too.
InstalledClass gInstalled[kWexClassRows];

// The engine's own function wins over an installed one. The installers skip rows that have an
// init, so for the event listener, which has an init and no fini, finiOf gives null and stop just
// clears its bit.
auto initOf(std::int32_t row) { return kClassTable[row].init ? kClassTable[row].init : gInstalled[row].init; }
auto finiOf(std::int32_t row) { return kClassTable[row].fini ? kClassTable[row].fini : gInstalled[row].fini; }

// Callers must still test for null, which is returned after the error has been raised.
WexToolkitState* state() {
  if (!gState) wexRaiseError(kWexErrorBadState);
  return gState;
}

}  // namespace

const WexClassRow* wexToolkit_classTable() { return kClassTable; }

// Install before wexToolkit_start: a row without functions is marked started as well, so a later
// install would get its fini called without its init. A mask that matches no open row is ignored
// silently, and a second install replaces the first. For example 0x1000 finds the button row,
// while 0x800 changes nothing because stateInit is there.
void wexToolkit_installClass(std::uint32_t secondMask, std::int32_t (*init)(std::int32_t, const char* const*),
                             std::int32_t (*fini)()) {
  for (std::int32_t i = 0; i < kWexClassRows; ++i)
    if (kClassTable[i].firstMask == 0 && kClassTable[i].secondMask == secondMask && !kClassTable[i].init)
      gInstalled[i] = {init, fini};
}

// The alert row, 0x10 and 0, can be reached only this way, since wexToolkit_installClass looks
// just at rows whose first word is 0.
void wexToolkit_installClassRow(std::uint32_t firstMask, std::uint32_t secondMask,
                                std::int32_t (*init)(std::int32_t, const char* const*), std::int32_t (*fini)()) {
  for (std::int32_t i = 0; i < kWexClassRows; ++i)
    if (kClassTable[i].firstMask == firstMask && kClassTable[i].secondMask == secondMask && !kClassTable[i].init)
      gInstalled[i] = {init, fini};
}

// Rows without functions count as started too. After a full start the words are 0x10000010 and
// 0xFFFFBDFF.
void wexToolkit_startedMask(std::uint32_t* first, std::uint32_t* second) {
  *first = gStarted[0];
  *second = gStarted[1];
}

std::int32_t RkWexPlatformInitialize(std::int32_t, const char* const*) { return 0; }

std::int32_t wexToolkit_start(std::int32_t optionCount, const char* const* options, const WexPlatformOps* ops) {
  // The operations must be in place before the rows run, since stateInit already asks for the
  // default font.
  wexSetPlatformOps(ops);
  if (gStarted[0] != 0 || gStarted[1] != 0) {
    wexRaiseError(kWexErrorBadState);
    return -kWexErrorBadState;
  }
  for (std::int32_t i = 0; i < kWexClassRows; ++i) {
    const WexClassRow& row = kClassTable[i];
    std::int32_t result = initOf(i) ? initOf(i)(optionCount, options) : 0;
    if (result < 0) {
      // The failing row has no bit yet, so stop undoes just the rows before it. If stateInit
      // fails, the second word is 0x5FF, and the line-break manager and the screen record are
      // taken down in that order. The init's own result is returned, not that of stop.
      wexToolkit_stop();
      return result;
    }
    gStarted[0] |= row.firstMask;
    gStarted[1] |= row.secondMask;
  }
  std::int32_t result = RkWexPlatformInitialize(optionCount, options);
  if (result < 0) {
    wexToolkit_stop();
    return result;
  }
  // Set last, so that it stands for a start in which every row and the host set-up succeeded.
  gStarted[0] |= kWexHostSetUpDone;
  return result;
}

// Runs the table backwards, so a class is taken down before the ones it was started after. With
// nothing started every row is skipped and the result is 0.
std::int32_t wexToolkit_stop() {
  // No row carries this bit, so the loop would not clear it and the next start would be refused.
  gStarted[0] &= ~kWexHostSetUpDone;
  std::int32_t result = 0;
  for (std::int32_t i = kWexClassRows - 1; i >= 0; --i) {
    const WexClassRow& row = kClassTable[i];
    // A mask word of 0 matches nothing, so each row is judged by the one word that holds its bit.
    if (!(row.firstMask & gStarted[0]) && !(row.secondMask & gStarted[1])) continue;
    result = finiOf(i) ? finiOf(i)() : 0;
    // This row and the earlier ones keep their bits, so another stop resumes here, and a start is
    // refused until one has finished.
    if (result < 0) return result;
    gStarted[0] &= ~row.firstMask;
    gStarted[1] &= ~row.secondMask;
  }
  return result;
}

WexToolkitState* wexToolkit_state() { return gState; }

std::int32_t wexGetDefaultFont() {
  WexToolkitState* s = state();
  return s ? s->defaultFont : -1;
}

// The argument is checked before the state, so a bad direction raises error 3 even while the
// toolkit is stopped.
void wexSetLanguageDirection(std::int32_t direction) {
  if (direction != 0 && direction != 1) return wexRaiseError(kWexErrorBadArgument);
  if (WexToolkitState* s = state()) s->direction = direction;
}

std::int32_t wexGetLanguageDirection() {
  WexToolkitState* s = state();
  return s ? s->direction : 0;
}

// The two codes differ by one: right to left is 1 for the toolkit but 2 for a component. A
// component with 1 is left to right whatever the toolkit says, and the toolkit state is read only
// for 0.
bool wexIsRightToLeft(std::int32_t componentDirection) {
  return componentDirection == 0 ? wexGetLanguageDirection() == 1 : componentDirection == 2;
}

void wexSetPrefColor(std::int32_t index, std::uint32_t color) {
  if (index < 0 || index > 5) return wexRaiseError(kWexErrorBadArgument);
  if (WexToolkitState* s = state()) s->colors[index] = color;
}

std::uint32_t wexGetPrefColor(std::int32_t index) {
  if (index < 0 || index > 5) {
    wexRaiseError(kWexErrorBadArgument);
    return 0;
  }
  WexToolkitState* s = state();
  return s ? s->colors[index] : 0;
}

// Since -1 is both the way in and the end mark, a walk must stop at -1; passing it back in would
// start again from the first component.
WexHandle wexComponent_next(WexHandle component) {
  if (component == kWexInvalidHandle) {
    WexToolkitState* s = state();
    return s ? s->first : kWexInvalidHandle;
  }
  return wexHandle_readHandle(component, 0, kWexTagComponent, offsetof(WexComponentRecord, next));
}

WexHandle wexComponent_prev(WexHandle component) {
  if (component == kWexInvalidHandle) {
    WexToolkitState* s = state();
    return s ? s->last : kWexInvalidHandle;
  }
  return wexHandle_readHandle(component, 0, kWexTagComponent, offsetof(WexComponentRecord, previous));
}

void wexRelayoutAll() {
  // The next handle is read from c after its messages have been handled, so c must still exist by
  // then.
  for (WexHandle c = wexComponent_next(kWexInvalidHandle); c != kWexInvalidHandle; c = wexComponent_next(c)) {
    // Only an answer of exactly 1 brings the second message.
    if (wexComponent_send(c, kWexMsgRelayout) == 1) wexComponent_send(c, kWexMsgRelayoutDone);
  }
}
