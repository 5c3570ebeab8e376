// The native-UI senders: what each sends, what it answers, and the refusals.
#include "handset_test_support.h"

namespace quor::testing {
namespace {

using NativeUiTest = HandsetTest;

TEST_F(NativeUiTest, EverySenderAnswersMinusFourWithoutAWindow) {
  DevUiSetMainWindow(nullptr);
  BarcodeRequest barcode{};
  CameraRequest camera{};
  VideoRequest video{};
  FileViewRequest view{};
  SavePermissionRequest save{};
  DevicePositionRequest position{};
  OrientationRequest orientation{};
  LocationRequest location{};
  // A marker value: the data-update and new-arrival requests get its address and must leave the 5
  // alone when they fail.
  std::int32_t out = 5;
  // The missing window is noticed before the arguments are judged: menu 9, which answers -1 when a
  // window is present, gives -4 here, as do the null arguments.
  std::int32_t answers[] = {
      DevUiRequestBarcode(&barcode),      DevUiRequestCamera(&camera),     DevUiRequestVideoCamera(&video),
      DevUiRequestBrowser(1, "http://a"), DevUiRequestBrowser(0, "x"),     DevUiRequestVoiceCall("110"),
      DevUiRequestFileView(&view),        DevUiRequestImport(),            DevUiRequestRemoteControl(nullptr),
      DevUiRequestRemoteControlAbort(),   DevUiRequestFunctionMenu(1),     DevUiRequestFunctionMenu(9),
      DevUiRequestMailReceive(nullptr),   DevUiRequestMailSend(nullptr),   DevUiRequestMemoryCard(1),
      DevUiRequestDataUpdate(3, &out),    DevUiRequestNewArrival(1, &out), DevUiRequestSavePermission(&save),
      DevUiRequestSpeakerSwitch(1),       DevUiRequestDeviceLocation(&position), DevUiRequestOrientation(&orientation),
      DevUiRequestLocation(&location),    DevUiRequestSecurityConfirm(),
  };
  for (std::int32_t answer : answers) EXPECT_EQ(answer, -4);
  EXPECT_EQ(out, 5) << "nothing stored without a window";
  EXPECT_TRUE(sent().empty());
  // Any non-null address serves as the window here. With the sender removed, the request must
  // still answer -4.
  DevUiSetMainWindow(&answers);
  DevUiSetSender(nullptr);
  EXPECT_EQ(DevUiRequestImport(), -4) << "a window without the GUI's send";
}

TEST_F(NativeUiTest, EachSenderSendsItsCodeAndReturnsTheDialogsAnswer) {
  // Only the voice call gets a special reply, so -302 coming back shows that the sender returns
  // the dialog's answer for its own code.
  dialogAnswer() = [](std::uint32_t code, std::intptr_t) -> std::intptr_t { return code == DevUiCode("DPHN") ? -302 : 0; };
  EXPECT_EQ(DevUiRequestVoiceCall("0312345678"), -302);
  EXPECT_EQ(DevUiRequestBrowser(1, "http://x/"), 0);
  EXPECT_EQ(DevUiRequestBrowser(7, "http://y/"), 0);
  std::vector<SentRequest> requests = sent();
  ASSERT_EQ(requests.size(), 3u);
  // The four letters are packed with the first in the highest byte: D 44, P 50, H 48, N 4E.
  EXPECT_EQ(requests[0].code, 0x4450484Eu);  // "DPHN"
  // The text can be read after the call because the number is a string literal, whose storage
  // lasts for the whole program.
  EXPECT_STREQ(reinterpret_cast<const char*>(requests[0].value), "0312345678");
  EXPECT_EQ(requests[1].code, DevUiCode("PEVT"));
  EXPECT_EQ(requests[2].code, DevUiCode("DBRW")) << "any kind but 1 is the launcher's browser";
}

TEST_F(NativeUiTest, FunctionMenuOutsideOneToFourAnswersMinusOneAndShowsNothing) {
  EXPECT_EQ(DevUiRequestFunctionMenu(0), -1);
  EXPECT_EQ(DevUiRequestFunctionMenu(5), -1);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(DevUiRequestFunctionMenu(4), 0);
  ASSERT_EQ(sent().size(), 1u);
  // The menu number travels as the value itself and not as a pointer to a record.
  EXPECT_EQ(sent()[0].value, 4);
}

TEST_F(NativeUiTest, DataUpdateAndNewArrivalStoreTheAnswerUnlessCancelled) {
  std::int32_t value = 1;
  // A reply of 3 is both returned and stored through the pointer, while the -1 further down is
  // only returned.
  dialogAnswer() = [](std::uint32_t, std::intptr_t) -> std::intptr_t { return 3; };
  EXPECT_EQ(DevUiRequestNewArrival(1, &value), 3);
  EXPECT_EQ(value, 3);
  dialogAnswer() = [](std::uint32_t, std::intptr_t) -> std::intptr_t { return -1; };
  EXPECT_EQ(DevUiRequestDataUpdate(2, &value), -1);
  EXPECT_EQ(value, 3) << "a cancelled request keeps the value";
}

TEST_F(NativeUiTest, SecurityConfirmTakesTheOptionSettingsAnswerWithoutADialog) {
  // A nonzero install-domain choice is the answer itself, so nothing is sent. Zero means no choice
  // has been made, and the dialog's 2 is returned instead.
  project_.m_option.m_installDomainChoice = 3;
  EXPECT_EQ(DevUiRequestSecurityConfirm(), 3);
  EXPECT_TRUE(sent().empty());
  project_.m_option.m_installDomainChoice = 0;
  dialogAnswer() = [](std::uint32_t, std::intptr_t) -> std::intptr_t { return 2; };
  EXPECT_EQ(DevUiRequestSecurityConfirm(), 2);
}

TEST_F(NativeUiTest, OrientationQueryNeedsACompassAndASuccessfulRequest) {
  std::int32_t words[4] = {};
  project_.m_handset.m_ext.m_compass = 0;
  // Without a compass the query ends before anything is sent to the window.
  EXPECT_EQ(DevOrientationQuery(words), -2);
  EXPECT_TRUE(sent().empty());
  project_.m_handset.m_ext.m_compass = 1;
  dialogAnswer() = [](std::uint32_t, std::intptr_t value) -> std::intptr_t {
    auto* request = reinterpret_cast<OrientationRequest*>(value);
    // Fills the words with 10 to 13, so words[3] being 13 shows that the last of the four was
    // copied to the caller.
    for (int i = 0; i < 4; ++i) request->words[i] = 10 + i;
    return 0;
  };
  EXPECT_EQ(DevOrientationQuery(words), 0);
  EXPECT_EQ(words[3], 13);
  // The dialog's -99 is not passed on: a failed request answers -2, the same as a handset without
  // a compass, so the caller cannot tell the two apart.
  dialogAnswer() = [](std::uint32_t, std::intptr_t) -> std::intptr_t { return -99; };
  EXPECT_EQ(DevOrientationQuery(words), -2);
}

}  // namespace
}  // namespace quor::testing
