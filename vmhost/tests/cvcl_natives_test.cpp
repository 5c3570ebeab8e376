// The telephony queries of the second class library's platform event thread, from Java in
// a real VM run: the texts the device emulation hands over come back as Strings (none
// when empty), and without a device every query is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/engine/interpreter.h"
#include "tools/vmrun/tests/class_dir_archive.h"
#include "vm/classfile/mem_stream.h"
#include "vm/native/vm_device_services.h"
#include "vm/startup/vm_startup.h"
#include "vm/rom/vm_data_sections.h"

namespace quor {
namespace {

class Telephony : public VmDeviceServices {
 public:
  static void put(const char16_t* text, std::uint16_t* buffer, std::int32_t* length) {
    std::int32_t n = 0;
    while (text[n] && n < *length) {
      buffer[n] = text[n];
      ++n;
    }
    *length = n;
  }
  std::int32_t telephonyCallingInfo(std::uint16_t* name, std::int32_t* nameLength, std::uint16_t* number,
                                    std::int32_t* numberLength) override {
    rooms.push_back(*nameLength);
    rooms.push_back(*numberLength);
    put(u"Alice", name, nameLength);
    put(u"", number, numberLength);  // a withheld number
    return 0;
  }
  std::int32_t telephonyReceivedInfo(std::int32_t which, std::uint16_t* name, std::int32_t* nameLength,
                                     std::uint16_t* address, std::int32_t* addressLength, std::int32_t* detail) override {
    put(u"B\u00f6b", name, nameLength);
    put(u"bob@example.com", address, addressLength);
    *detail = which + 7;
    return 1;
  }
  std::int32_t telephonyAlarmInfo(std::int32_t which, std::uint16_t* comment, std::int32_t* length) override {
    put(u"Lunch Time!", comment, length);
    return 0;
  }
  std::vector<std::int32_t> rooms;
};

// The classes stand for the library's own (an application's archive could not use the
// platform event thread).
std::string run() {
  static std::vector<char> classes = packDirectoryAsZip(QUOR_CVCL_CLASSES);
  std::int32_t sections = 0;
  RkSectionGetInfoR2(&sections);
  omVm_resetDataSections();
  omMemStream_register("/cvcl.jar", classes.data(), nullptr, static_cast<std::uint32_t>(classes.size()));
  std::vector<std::string> arguments = {"kvm", "-classpath", "/cvcl.jar", "CvclSteps"};
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  setInterpreterLoop(interpret);
  testing::internal::CaptureStdout();
  int code = parseVmCommandLine(static_cast<int>(argv.size()), argv.data());
  std::fflush(stdout);
  std::string output = testing::internal::GetCapturedStdout();
  omMemStream_unregister("/cvcl.jar", 0);
  EXPECT_EQ(code, 0) << output;
  return output;
}

TEST(CvclTelephony, TheDevicesTextsComeBackAsStrings) {
  Telephony device;
  setVmDeviceServices(&device);
  std::string output = run();
  setVmDeviceServices(nullptr);
  // U+00F6 arrives as one character (the console prints it as its Latin-1 byte).
  EXPECT_EQ(output, "calling 0 Alice null\nreceived 1 B\xf6" "b bob@example.com 9\nalarm 0 Lunch Time!\n");
  EXPECT_EQ(device.rooms, (std::vector<std::int32_t>{256, 64})) << "the room of the name and number buffers";
}

TEST(CvclTelephony, WithoutADeviceEveryQueryIsRefused) {
  EXPECT_EQ(run(), "calling -1 null null\nreceived -1 null null 0\nalarm -1 null\n");
}

}  // namespace
}  // namespace quor
