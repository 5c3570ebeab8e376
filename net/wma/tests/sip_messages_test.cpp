/*
 * Checks SipCheckMessage at the edges of its limits and the answers of the SIP layer that
 * GetSipLayer gives when a test installs none. The limit test is a table: a valid message is built
 * for each row, the row changes it, and the result is compared.
 */
#include "net/wma/sip_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Points into the string, which must therefore outlive the view.
SipText text(const std::string& s) { return {s.data(), static_cast<std::int32_t>(s.size())}; }

}  // namespace

// The limits a received SIP message must keep before it becomes Java objects.
TEST(SipMessages, Limits) {
  // Static, so that the lambdas can use them without a capture; with one they would not convert to
  // the plain function pointer in Row.
  static const std::string nick = "nick", app = "app", vendor = "vendor", name64(64, 'a'), name65(65, 'a'),
                           version33(33, '1'), message61(61, 'm'), url1025(1025, 'u'), type = "text/plain";
  // One byte more than the largest accepted size, so the last row's length stays within the array.
  static const std::uint8_t data[20481] = {};
  struct Row {
    const char* what;
    void (*change)(SipMessageView&);
    std::int32_t result;
  };
  const Row rows[] = {
      {"a whole message", [](SipMessageView&) {}, 0},
      {"no nickname", [](SipMessageView& v) { v.nickname = {}; }, kSipError},
      {"no push information", [](SipMessageView& v) { v.hasPushInfo = false; }, kSipError},
      {"application name of 64 bytes", [](SipMessageView& v) { v.applicationName = text(name64); }, 0},
      {"application name of 65 bytes", [](SipMessageView& v) { v.applicationName = text(name65); }, kSipError},
      {"empty vendor", [](SipMessageView& v) { v.vendor = text(""); }, kSipError},
      {"version of 33 bytes", [](SipMessageView& v) { v.version = text(version33); }, kSipError},
      {"message of 61 bytes", [](SipMessageView& v) { v.message = text(message61); }, kSipError},
      {"URL of 1025 bytes", [](SipMessageView& v) { v.infoUrl = text(url1025); }, kSipError},
      {"data without content type",
       [](SipMessageView& v) {
         v.applicationData = data;
         // Four bytes are far below the size limit, so the missing content type alone causes the
         // error.
         v.applicationDataLength = 4;
       },
       kSipError},
      {"20,480 bytes of data",
       [](SipMessageView& v) {
         v.contentType = text(type);
         v.applicationData = data;
         v.applicationDataLength = 20480;
       },
       0},
      {"20,481 bytes of data",
       [](SipMessageView& v) {
         v.contentType = text(type);
         v.applicationData = data;
         v.applicationDataLength = 20481;
       },
       kSipError},
  };
  for (const Row& row : rows) {
    // A fresh view for each row keeps one row's change out of the next.
    SipMessageView view;
    view.nickname = text(nick);
    view.hasPushInfo = true;
    view.applicationName = text(app);
    view.vendor = text(vendor);
    row.change(view);
    EXPECT_EQ(SipCheckMessage(view), row.result) << row.what;
  }
}

TEST(SipMessages, TheStandInLayerHasNoReceiverAndIsNotRegistered) {
  SipLayer& layer = GetSipLayer();
  EXPECT_EQ(layer.receiverOpen(), -1);
  EXPECT_EQ(layer.registrationStatus(), 0);
  EXPECT_EQ(layer.registerNow(), kSipError);
  EXPECT_EQ(layer.pushRequest(), nullptr);
}
