// Natives of jp/co/dovra/cldc/io/j2me/PushRegistryStorage and PushConnectionInfo: the Java
// PushRegistry's way to the registry and the alarm table. Strings arrive as UTF-16 and are
// taken as UTF-8; an empty one cannot name anything and gives -100.
#include <string>
#include <vector>

#include "ams/push/push_registry.h"
#include "interp/charset/string_conversion.h"
#include "vm/execution/exceptions.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/memory/temporary_roots.h"
#include "vm/rom/vm_data_sections.h"

using namespace quor;

extern "C" void Java_javax_microedition_midlet_MIDlet_nativeGetAppProperty();

namespace {

constexpr char kStringSig[] = "Ljava/lang/String;";

// The connection strings of the list nativeOpenList built, pulled one at a time. The
// list belongs to one VM run: a run that ended inside a listing leaves nothing to the next.
std::vector<std::string> openList;
VM_BSS bool listOfThisRun;

// The one way to openList. The list is a plain global that outlives a VM run, so the flag, which
// has to be false when a run starts, makes the first use in each run drop what an earlier run
// left.
std::vector<std::string>& runList() {
  if (!listOfThisRun) {
    openList.clear();
    listOfThisRun = true;
  }
  return openList;
}

// word counts parameter words, of which a long takes two. False for a null or empty string and for
// one that does not convert in full; out is then left unchanged.
bool utf8Of(std::uint32_t word, std::string* out) {
  auto* string = reinterpret_cast<JavaString*>(nativeObjectParameter(word));
  if (!string) return false;
  std::int32_t length = getStringLength(string);
  if (length <= 0) return false;
  if (!stringLock(string)) nativeFatalOutOfMemory();
  const std::uint16_t* chars = getStringChars(string);
  int bytes = utf16ToUtf8Length(chars, length);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bytes) + 1);
  int written = 0;
  int converted = utf16ToUtf8(chars, length, buffer.data(), bytes, &written);
  // The string is unlocked before the conversion is judged, so the failing return does not leave
  // it locked. From here on only the copied bytes are used.
  stringUnlock(string);
  if (converted != length) return false;
  out->assign(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(written));
  return true;
}

JavaString* newString(const std::string& text) {
  return nativeNewStringFromUtf8(text.data(), static_cast<std::int32_t>(text.size()));
}

}  // namespace

extern "C" void Java_jp_co_dovra_cldc_io_j2me_PushRegistryStorage_nativeRegisterConnection() {
  PushEntry e;
  if (!utf8Of(0, &e.suite) || !utf8Of(1, &e.vendor) || !utf8Of(2, &e.connection) || !utf8Of(3, &e.midlet) ||
      !utf8Of(4, &e.filter)) {
    pushIntResult(kPushOtherFailure);
    return;
  }
  pushIntResult(PushJavaRegisterResult(PushRegistryAdd(e)));
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_PushRegistryStorage_nativeUnregisterConnection() {
  std::string connection;
  pushIntResult(utf8Of(0, &connection) ? PushRegistryRemove(connection) : kPushOtherFailure);
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_PushRegistryStorage_nativeOpenList() {
  std::string suite, vendor;
  bool available = nativeIntParameter(2) != 0;
  std::vector<std::string>& list = runList();
  if (!utf8Of(0, &suite) || !utf8Of(1, &vendor)) {
    // A failed open also drops what is left of an earlier listing, so a pull after it gives null.
    list.clear();
    pushIntResult(kPushOtherFailure);
    return;
  }
  std::vector<std::string> found = PushRegistryConnections(suite, vendor, available);
  list.insert(list.end(), found.begin(), found.end());
  pushIntResult(static_cast<std::int32_t>(found.size()));
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_PushRegistryStorage_nativePullupElementOfList() {
  std::vector<std::string>& list = runList();
  if (list.empty()) {
    pushObjectResult(nullptr);
    return;
  }
  std::string first = list.front();
  list.erase(list.begin());
  pushObjectResult(newString(first));
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_PushRegistryStorage_nativeCloseList() { runList().clear(); }

extern "C" void Java_jp_co_dovra_cldc_io_j2me_PushRegistryStorage_nativeRegisterAlarm() {
  PushAlarmEntry a;
  // The long fills words 3 and 4, which puts the error object at word 5.
  auto time = static_cast<std::uint64_t>(nativeLongParameter(3));
  JavaObject* error = nativeObjectParameter(5);
  std::int32_t code = 0;
  std::uint64_t previous = 0;
  if (!utf8Of(0, &a.suite) || !utf8Of(1, &a.vendor) || !utf8Of(2, &a.midlet)) {
    code = kPushOtherFailure;
  } else {
    a.time = time;
    // One lock spans the lookup and the registration, so previous is the very time that this call
    // replaces. The strings are converted earlier, outside the lock.
    PushRegistryLock();
    previous = AlarmGetPrevious(a);
    if (AlarmRegister(a) != 0) code = -5;
    PushRegistryUnlock();
  }
  // The code travels in the object's error field because the long result carries the former time,
  // where 0 also stands for no former alarm.
  if (error) setIntFieldByName("error", "I", error, code);
  pushLongResult(static_cast<std::int64_t>(code == 0 ? previous : 0));
}

// Reads no parameter and pushes no result of its own, leaving both to the MIDlet native it calls.
extern "C" void Java_jp_co_dovra_cldc_io_j2me_PushRegistryStorage_nativeGetAppProperty() {
  Java_javax_microedition_midlet_MIDlet_nativeGetAppProperty();
}

extern "C" void Java_jp_co_dovra_cldc_io_j2me_PushConnectionInfo_nativeGetInfo() {
  JavaObject* self = nativeObjectParameter(0);
  std::string connection;
  PushEntry e;
  if (!utf8Of(1, &connection)) {
    pushIntResult(kPushOtherFailure);
    return;
  }
  // e is a copy, so the registry's lock is not held while the strings are made below.
  if (!PushRegistryFind(connection, &e)) {
    pushIntResult(kPushNotRegistered);
    return;
  }
  TemporaryRootsScope scope;
  // Making a string can start a garbage collection, so self is rooted by its address and stays
  // usable from one round to the next.
  pushTemporaryRoot(&self);
  const std::pair<const char*, const std::string*> fields[] = {
      {"midlet", &e.midlet}, {"filter", &e.filter}, {"suite", &e.suite}, {"vendor", &e.vendor}};
  for (const auto& [name, value] : fields) {
    JavaString* text = newString(*value);
    if (!text) {
      pushIntResult(kPushStringFailure);
      return;
    }
    // Stored at once in the rooted object, text needs no root of its own while the next string is
    // made. A failure part way leaves the earlier fields set.
    setObjectFieldByName(name, kStringSig, self, text);
  }
  pushIntResult(0);
}
