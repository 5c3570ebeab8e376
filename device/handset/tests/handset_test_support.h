// What the device-layer tests share: a scripted window that answers native-UI requests
// and records them, a recorder of the platform events posted, the console text, and an
// open project whose settings a test changes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "device/handset/device_feedback.h"
#include "device/handset/device_properties.h"
#include "device/handset/handset_state.h"
#include "device/handset/native_ui_requests.h"
#include "settings/project_data.h"
#include "vm/support/vm_printf.h"

namespace quor::testing {

struct SentRequest {
  std::uint32_t code;
  std::intptr_t value;
};

struct PostedEvent {
  std::int32_t type, value, parameter;
  bool operator==(const PostedEvent& other) const {
    return type == other.type && value == other.value && parameter == other.parameter;
  }
};

inline std::mutex& recordMutex() {
  static std::mutex mutex;
  return mutex;
}
inline std::vector<SentRequest>& sentRequests() {
  static std::vector<SentRequest> requests;
  return requests;
}
inline std::function<std::intptr_t(std::uint32_t, std::intptr_t)>& dialogAnswer() {
  static std::function<std::intptr_t(std::uint32_t, std::intptr_t)> answer;
  return answer;
}
inline std::vector<PostedEvent>& nxclEvents() {
  static std::vector<PostedEvent> events;
  return events;
}
inline std::vector<PostedEvent>& cvclEvents() {
  static std::vector<PostedEvent> events;
  return events;
}
inline std::string& consoleText() {
  static std::string text;
  return text;
}
inline std::int32_t& lastVmEvent() {
  static std::int32_t event = -1;
  return event;
}

inline std::intptr_t scriptedSend(std::uint32_t code, std::intptr_t value) {
  {
    std::lock_guard<std::mutex> lock(recordMutex());
    sentRequests().push_back({code, value});
  }
  return dialogAnswer() ? dialogAnswer()(code, value) : 0;
}

inline std::vector<PostedEvent> nxclPosted() {
  std::lock_guard<std::mutex> lock(recordMutex());
  return nxclEvents();
}
inline std::vector<PostedEvent> cvclPosted() {
  std::lock_guard<std::mutex> lock(recordMutex());
  return cvclEvents();
}
inline std::vector<SentRequest> sent() {
  std::lock_guard<std::mutex> lock(recordMutex());
  return sentRequests();
}

class HandsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int window;
    DevUiSetMainWindow(&window);
    DevUiSetSender(&scriptedSend);
    dialogAnswer() = nullptr;
    {
      std::lock_guard<std::mutex> lock(recordMutex());
      sentRequests().clear();
      nxclEvents().clear();
      cvclEvents().clear();
      consoleText().clear();
    }
    lastVmEvent() = -1;
    DevSetPlatformEventPosters(
        [](std::int32_t t, std::int32_t v, std::int32_t p) -> std::int32_t {
          std::lock_guard<std::mutex> lock(recordMutex());
          nxclEvents().push_back({t, v, p});
          return 1;
        },
        [](std::int32_t t, std::int32_t v, std::int32_t p) -> std::int32_t {
          std::lock_guard<std::mutex> lock(recordMutex());
          cvclEvents().push_back({t, v, p});
          return 0;
        });
    DevSetLastVmEventQuery([] { return lastVmEvent(); });
    vmPrintfSetConsoleOutput([](int c) -> int {
      std::lock_guard<std::mutex> lock(recordMutex());
      consoleText().push_back(static_cast<char>(c));
      return 0;
    });
    project_ = CProjectData("handset");
    SetCurrentProject(&project_);
    DevStateReset();
    DevFeedbackReset();
    DevPropForgetExternalStorage();
  }
  void TearDown() override {
    SetCurrentProject(nullptr);
    DevUiSetMainWindow(nullptr);
    DevUiSetSender(nullptr);
    DevSetPlatformEventPosters(nullptr, nullptr);
    DevSetLastVmEventQuery(nullptr);
    vmPrintfSetConsoleOutput(nullptr);
  }
  CProjectData project_;
};

}  // namespace quor::testing
