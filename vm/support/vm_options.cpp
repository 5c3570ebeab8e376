// Option strings, the operation chain and small VM services (see vm_options.h).
#include "vm/support/vm_options.h"

#include <cstdio>
#include <cstring>

#include "vm/execution/frames.h"
#include "vm/rom/name_table.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"
#include "vm/support/vm_utf.h"

namespace quor {

namespace {

// Serves option strings, runs the modules' suspend, resume and stop callbacks, names methods on
// the call stack and guards the native stack depth. An option lookup asks the installed platform
// source first and falls back to the built-in table when there is no source or it has no value.
// Results built in a shared buffer last only until that buffer is used again, so callers that keep
// them must copy. The callback chain and the stack limit belong to a run and are set anew at
// start-up.
struct OptionDefault {
  const char* name;
  const char* value;
};

// Values are text even for numbers and colours; converting them is left to the caller.
constexpr OptionDefault kOptionDefaults[] = {
    {"default.timezone", "Asia/Tokyo"},
    {"language.direction", "0"},
    {"midp_selector_exit", "Exit"},
    {"midp_alert_done", "Done"},
    {"midp_command_menu", "Menu"},
    {"midp_selector_launch_failed", "Launching %n failed."},
    {"midp20_permissionOk", "OK"},
    {"midp20_permissionCancel", "Cancel"},
    {"midp20_permissionBlanket", "Allow and don't ask again"},
    {"midp20_permissionSession", "Allow for this session"},
    {"midp20_permissionSessionNo", "No for this session"},
    {"midp20_permissionOneshot", "Allow and ask me next time"},
    {"midp20_permissionNotNow", "Not now"},
    {"midp20_permissionNever", "Never"},
    {"midp20_permissionUseNativeDialog", "0"},
    {"midp20_permissionNetAccess", "Use network?"},
    {"midp20_permissionMessaging", "Use messaging?"},
    {"midp20_permissionShareRecordstore", "Share recordstore?"},
    {"midp20_permissionAutoInvocation", "Use auto invocation?"},
    {"midp20_permissionLocalConnectivity", "Use local connectivity?"},
    {"midp20_permissionRecording", "Use recording?"},
    {"midp20_permissionDefault", "Allow?"},
    {"midp_vertical_scroll", "12"},
    {"midp_scrollbar_width", "0"},
    {"midp_screen_background", "0x00FFFFFF"},
    {"midp_screen_foreground", "0x00000000"},
    {"midp_screen_linked_color", "0x000000FF"},
    {"midp_form_inset_top", "0"},
    {"midp_form_inset_left", "0"},
    {"midp_form_inset_right", "0"},
    {"midp_form_inset_bottom", "0"},
    {"midp_enhance_create_cropped_image", "0"},
    {"midp_enhance_flush_game_graphics", "0"},
    {"midp_game_flush_compatible_wt_wtk", "0"},
    {"midp20_permissionDialog_background", "0x00FFFFFF"},
    {"midp20_permissionDialog_foreground", "0x00000000"},
    {"midp_use_scrollbar", "1"},
    {"midp_form_scrollbar_vpos", "1"},
    {"midp_command_actsWithPressed", "1"},
    {"location_category_max_length", "0"},
    {"location_landmark_max_length", "0"},
};
// Adding or removing a table entry must change this count too, or the build fails.
static_assert(sizeof kOptionDefaults / sizeof kOptionDefaults[0] == 41);

PlatformOptionGetString optionSource = nullptr;

struct OpsChain {
  OpsChainRecord* head;
  bool stopped;
};

VM_BSS OpsChain opsChain;
// Used twice in one lookup: first for the UTF-16 name passed to the source, then for the UTF-8
// value returned.
VM_BSS std::uint8_t optionBuffer[kOptionBufferBytes];
VM_BSS std::uintptr_t nativeStackLimit;

}  // namespace

void setPlatformOptionSource(PlatformOptionGetString source) { optionSource = source; }

void initOptionBuffer() { std::memset(optionBuffer, 0, sizeof optionBuffer); }

// Needs an exact, case-sensitive match of the whole name; gives null for an unknown name. The
// result is a constant that later lookups do not overwrite.
const char* optionDefaultLookup(const char* name) {
  if (!name) return nullptr;
  std::size_t length = std::strlen(name);
  for (const OptionDefault& option : kOptionDefaults) {
    if (std::strlen(option.name) == length && std::memcmp(option.name, name, length) == 0) return option.value;
  }
  return nullptr;
}

const char* optionGetString(const char* name) {
  if (!name) return nullptr;
  if (!*name) return "";
  if (!optionSource) return optionDefaultLookup(name);
  auto* units = reinterpret_cast<std::uint16_t*>(optionBuffer);
  std::int32_t nameLength = 0;
  std::int32_t bytes = static_cast<std::int32_t>(std::strlen(name));
  // The capacity counts 16-bit units, hence half the buffer's bytes.
  if (vmUtf8ToUtf16(reinterpret_cast<const std::uint8_t*>(name), 0, bytes, units, 0, kOptionBufferBytes / 2,
                    &nameLength, nullptr, nullptr, VM_UTF_REPLACE) < 0) {
    return optionDefaultLookup(name);  // no option has so long a name
  }
  std::int32_t valueLength = 0;
  const std::uint16_t* value = optionSource(units, nameLength, &valueLength);
  if (!value) return optionDefaultLookup(name);
  std::int32_t written = 0;
  if (valueLength < 0 ||
      vmUtf16ToUtf8(value, 0, valueLength, optionBuffer, 0, kOptionBufferBytes - 1, &written, nullptr,
                    VM_UTF_REPLACE) < 0) {
    std::fputs("RkOptionGetString() returned too large string.\n", stdout);
    vmFatalError("bufferOverflow");
  }
  optionBuffer[written] = 0;
  return reinterpret_cast<const char*>(optionBuffer);
}

// Forgets the records without touching or freeing them; they belong to whoever added them.
void resetOpsChain() { opsChain = OpsChain{}; }

// Links the caller's record itself, so it must stay alive while the chain is in use. Adding A, B
// and A again leaves A, B and still returns 1; only null gives 0.
std::int32_t omOpsChain_add(OpsChainRecord* record) {
  if (!record) return 0;
  OpsChainRecord** link = &opsChain.head;
  for (; *link; link = &(*link)->next) {
    if (*link == record) return 1;
  }
  // A record may still carry a link from an earlier run's chain, which would bring stale records
  // back.
  record->next = nullptr;
  *link = record;
  return 1;
}

void omOpsChain_runSuspend() {
  // Runs in the order of adding. next is read after the callback returns, so a callback must not
  // free its own record.
  for (OpsChainRecord* r = opsChain.head; r; r = r->next)
    if (r->suspend) r->suspend();
}

void omOpsChain_runResume() {
  for (OpsChainRecord* r = opsChain.head; r; r = r->next)
    if (r->resume) r->resume();
}

void omOpsChain_runStop() {
  if (opsChain.stopped) return;
  // Set before the loop, so that a callback which calls back here or leaves by an exception cannot
  // cause a second round. After such an exception the remaining stops are skipped.
  opsChain.stopped = true;
  for (OpsChainRecord* r = opsChain.head; r; r = r->next)
    if (r->stop) r->stop();
}

// n = 0 names the method of the current frame, n = 1 its caller, and so on. Gives null for a
// negative n or when the stack ends first.
const char* getCallerMethodName(std::int32_t n) {
  if (n < 0) return nullptr;
  FrameHeader* frame = vmRegisters.fp;
  for (std::int32_t i = 0; frame && i < n; ++i) {
    if (frame->previousIp == KILLTHREAD) return nullptr;
    frame = frame->previous.get();
  }
  if (!frame) return nullptr;
  MethodRecord* method = frame->method.get();
  char className[1024];
  getClassNameBuffer(method->clazz.get(), className, sizeof className);
  // This result is the pointer value -1, not a string, so callers must test for it as well as for
  // null before reading.
  if (std::strlen(className) > 510) return reinterpret_cast<const char*>(static_cast<std::intptr_t>(-1));
  std::uint32_t length = 0;
  const char* methodName = keyToName(method->nameKey(), &length);
  // At most 255 + 1 + 255 characters and the terminator, exactly the 512 bytes of the buffer. The
  // method name is printed by its length.
  std::snprintf(vmMessageBuffer, sizeof vmMessageBuffer, "%.255s.%.*s", className,
                static_cast<int>(length > 255 ? 255 : length), methodName);
  return vmMessageBuffer;
}

void setNativeStackLimit() {
  char here;
  // Assumes a stack that grows downwards: the limit lies kNativeStackBytes below this frame.
  nativeStackLimit = reinterpret_cast<std::uintptr_t>(&here) - kNativeStackBytes;
}

void checkNativeStackDepth() {
  char here;
  // A limit of zero means none has been set, and the check passes. Otherwise a local below the
  // limit means the allowance is used up, and the run ends with code 127.
  if (nativeStackLimit && reinterpret_cast<std::uintptr_t>(&here) < nativeStackLimit) {
    std::snprintf(vmMessageBuffer, sizeof vmMessageBuffer, "Native Stack Overflow. Stack Size:%d\n",
                  static_cast<int>(kNativeStackBytes));
    vmInternalError(vmMessageBuffer);
  }
}

}  // namespace quor
