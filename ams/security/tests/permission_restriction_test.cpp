// Restrictions between function groups while a trusted suite runs, on the real manager
// with keys as the keypad posts them: allowing the network "for all time" while auto
// invocation is per session tells the user so (the alert); allowing auto invocation
// "for all time" as well asks which of the two keeps it (the exclusive choice), and the
// choice decides what the application's record keeps.
#include "ams/appbase/tests/platform_harness.h"
#include "ams/security/permission_store.h"
#include "ams/security/tests/permission_test_support.h"
#include "ui/natives/security_natives.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

using namespace platform_test;
using permission_test::CountingPeer;
using permission_test::StoredPermissionState;

constexpr int kSelect = 13, kLeftSoft = 113;

// The installer's domain question answered "Trusted/Third-Party".
class TrustedHost : public TestAmsHost {
 public:
  std::int32_t askSecurityDomain() override { return 2; }
};

class PermissionRestrictionTest : public PlatformHarness {
 protected:
  void SetUp() override {
    PlatformHarness::SetUp();
    NAppSetAmsHostServices(&trusted_);
  }
  std::string suite(int port) {
    fs::create_directories(folder_ + "suite");
    fs::copy(QUOR_RESTRICTED_JAR, folder_ + "suite/restricted.jar");
    std::string path = folder_ + "suite/restricted.jad";
    std::ofstream(path) << "MIDlet-Name: Restricted\nMIDlet-Vendor: Quor Tests\nMIDlet-Version: 1.0\n"
                        << "MIDlet-1: Restricted, , RestrictedMidlet\n"
                        << suite_fixture::InstallAttributes(folder_ + "suite/restricted.jar", "restricted.jar")
                        << "MIDlet-Permissions: javax.microedition.io.Connector.socket, "
                        << "javax.microedition.io.PushRegistry\nPeer-Port: " << port << "\n";
    return path;
  }
  // Waits for the next dialog of the running suite and answers it with the keys.
  bool answer(VirtualPlatformThread* thread, std::initializer_list<int> keys) {
    if (!eventually([&] { return UserConfirmQuestionsShown() > questions_; })) return false;
    questions_ = UserConfirmQuestionsShown();
    for (int k : keys) key(thread, k);
    return true;
  }
  bool consoleHas(const std::string& text) {
    return eventually([&] { return gui_.console().find(text) != std::string::npos; });
  }
  TrustedHost trusted_;
  std::int32_t questions_ = UserConfirmQuestionsShown();
};

TEST_F(PermissionRestrictionTest, AlertThenExclusiveChoiceWhenBothWouldBeAllowedForAllTime) {
  CountingPeer peer;
  ASSERT_NE(peer.port(), 0);
  host_.arguments = {"-direct", suite(peer.port())};
  std::int32_t runs = NAppAmsFinishedRuns();
  const std::int32_t first = questions_;
  VirtualPlatformThread* thread = powerOnDirect();
  // The network question: select answers with the focused first answer ("Allow and
  // don't ask again"); the alert follows (auto invocation is still asked per session); OK.
  ASSERT_TRUE(answer(thread, {kSelect})) << gui_.console() << traces();
  ASSERT_TRUE(answer(thread, {kLeftSoft})) << gui_.console();
  ASSERT_TRUE(consoleHas("socket opened\n")) << gui_.console();
  // The peer counts a connection once its thread has accepted it, which may come after
  // the MIDlet has seen its socket open.
  EXPECT_TRUE(eventually([&] { return peer.accepted() == 1; })) << peer.accepted();
  // The alarm's auto-invocation question, also "for all time": both may not be, so the
  // exclusive choice comes; OK keeps its preselected first choice, "Auto Invocation",
  // which keeps it, and the network falls back to per session. The registration goes
  // through.
  ASSERT_TRUE(answer(thread, {kSelect})) << gui_.console();
  ASSERT_TRUE(answer(thread, {kLeftSoft})) << gui_.console();
  ASSERT_TRUE(consoleHas("alarm registered\ncheckPermission -1 1\n")) << gui_.console();
  EXPECT_EQ(UserConfirmQuestionsShown(), first + 4);
  ASSERT_TRUE(eventually([&] { return NAppAmsFinishedRuns() > runs; }));

  // The record: auto invocation allowed for all time, the network per session.
  ASSERT_EQ(quor::RkPermissionLoadDomain(1), 0);
  ASSERT_EQ(quor::RkPermissionSelectApplication("Restricted", 10, "Quor Tests", 10), 0);
  EXPECT_EQ(StoredPermissionState(u"javax.microedition.io.Connector.socket"), 0x202);
  EXPECT_EQ(StoredPermissionState(u"javax.microedition.io.PushRegistry"), 0x211);
  quor::RkPermissionRelease();
  EXPECT_TRUE(powerOff(thread));
}

}  // namespace
