// Every handle-style native of the ROM image, run once through invokeNativeMethod with
// known arguments: zero for every primitive word, null for every reference, a fresh
// instance of the native's class as the receiver. The handle interface checks each
// parameter index against the running method's record, so a native that reads outside
// its arguments (parameter 0 of a static method, a long from its last word) ends the
// run here, by name, instead of reading the caller's words. What a native answers to
// these arguments (an exception, -1, null) is its own business: only the reads count.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "vm/native/event_queues.h"
#include "vm/native/handle_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

// The classes whose natives use the handle-style interface: the M3G binding, the location
// API and the Corvane device control; and the handle-style natives of other classes.
const char* const kHandleStyleClasses[] = {"javax/microedition/m3g/", "javax/microedition/location/",
                                           "com/corvane/system/DeviceControl"};
const char* const kHandleStyleNatives[] = {"com/nuvix/system/DeviceControl.nativeGetWakeupParam"};

struct TableNative {
  std::string className, name, descriptor;
};

bool isHandleStyle(const std::string& className, const std::string& name) {
  for (const char* prefix : kHandleStyleClasses) {
    if (className.rfind(prefix, 0) == 0) return true;
  }
  for (const char* native : kHandleStyleNatives) {
    if (className + "." + name == native) return true;
  }
  return false;
}

// The handle-style lines of the romizer's native tables.
std::vector<TableNative> handleStyleNatives() {
  std::vector<TableNative> found;
  std::vector<std::filesystem::path> tables;
  for (const auto& entry : std::filesystem::directory_iterator(QUOR_LIBRARY_NATIVES)) tables.push_back(entry.path());
  std::sort(tables.begin(), tables.end());
  for (const auto& table : tables) {
    std::ifstream in(table);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      TableNative n;
      if (words >> n.className >> n.name >> n.descriptor && isHandleStyle(n.className, n.name)) found.push_back(n);
    }
  }
  return found;
}

// The argument words of a descriptor, with whether each is a reference.
std::vector<bool> argumentWordsOf(const std::string& descriptor) {
  std::vector<bool> isReference;
  std::size_t i = 1;
  while (i < descriptor.size() && descriptor[i] != ')') {
    char c = descriptor[i];
    if (c == 'J' || c == 'D') {
      isReference.insert(isReference.end(), {false, false});
      ++i;
    } else if (c == 'L' || c == '[') {
      while (descriptor[i] == '[') ++i;
      if (descriptor[i] == 'L') i = descriptor.find(';', i);
      ++i;
      isReference.push_back(true);
    } else {
      isReference.push_back(false);
      ++i;
    }
  }
  return isReference;
}

std::string alerts;
void captureAlerts(const char* line) { alerts += line; }

class HandleNativesTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    thread_ = test::startVmWithOneThread();
    omEvent_initialize();  // the location natives make their event queue
    setVmAlertSink(captureAlerts);
  }
  void TearDown() override {
    setVmAlertSink(nullptr);
    omEvent_finalize();
  }

  // Runs the native once: "" when its reads stayed inside its arguments, else the ALERT.
  std::string runOnce(const TableNative& n) {
    ClassRecord* clazz = nullptr;
    if (catchVmThrow([&] { clazz = getClass(n.className.c_str()); }) || !clazz) return "class not found";
    MethodRecord* method = lookupMethodByKey(clazz, nameAndTypeKeyOf(n.name.c_str(), n.descriptor.c_str()), clazz);
    if (!method || !(method->accessFlags & ACC_NATIVE)) return "no such native";
    std::vector<bool> words = argumentWordsOf(n.descriptor);
    bool isStatic = method->accessFlags & ACC_STATIC;
    if (method->argumentWords != words.size() + (isStatic ? 0 : 1)) return "descriptor and method record differ";

    resetToThreadBottom(0);
    thread_->setPending(nullptr, nullptr);
    if (!isStatic) *++vmRegisters.sp = toVmWord(allocInstance(clazz));
    for (std::size_t i = 0; i < words.size(); ++i) *++vmRegisters.sp = 0;
    alerts.clear();
    std::uint32_t mark = omHandleIF_getHandleMark();
    try {
      catchVmThrow([&] { invokeNativeMethod(method); });
    } catch (const VmExit&) {
      omHandleIF_releaseHandles(mark);
      return alerts.empty() ? "the run ended" : alerts;
    }
    omHandleIF_releaseHandles(mark);
    return "";
  }

  VmThread* thread_ = nullptr;
};

TEST_F(HandleNativesTableTest, EveryHandleStyleNativeReadsOnlyItsOwnArguments) {
  std::vector<TableNative> natives = handleStyleNatives();
  ASSERT_GT(natives.size(), 400u) << "the M3G, location and device-control tables";
  std::set<std::string> classes;
  for (const TableNative& n : natives) {
    SCOPED_TRACE(n.className + "." + n.name + n.descriptor);
    std::string alert = runOnce(n);
    EXPECT_EQ(alert, "");
    classes.insert(n.className);
  }
  EXPECT_TRUE(classes.count("com/corvane/system/DeviceControl"));
  EXPECT_TRUE(classes.count("com/nuvix/system/DeviceControl"));
  EXPECT_TRUE(classes.count("javax/microedition/location/LandmarkStore"));
  EXPECT_TRUE(classes.count("javax/microedition/m3g/Graphics3D"));
}

TEST(HandleNativesDescriptorTest, ArgumentWordsOfDescriptors) {
  EXPECT_EQ(argumentWordsOf("()V"), std::vector<bool>{});
  EXPECT_EQ(argumentWordsOf("(IJ[[Ljava/lang/String;D[B)V"),
            (std::vector<bool>{false, false, false, true, false, false, true}));
}

}  // namespace
}  // namespace quor
