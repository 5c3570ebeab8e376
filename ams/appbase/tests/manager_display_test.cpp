// The manager's rotation requests around an OpenGL ES surface's set-up: a request made
// while the rotation is locked, or one made just before, is asked of the VM again when
// the lock goes, once; without a lock each rotation key asks at once.
#include <gtest/gtest.h>

#include "ams/appbase/manager_display.h"
#include "vmhost/dm_notify.h"

namespace {

int asked = 0;
std::int32_t countRequest(std::int32_t) {
  ++asked;
  return 1;
}

TEST(ManagerRotation, RequestsWaitForTheUnlockAndAreAskedAgainOnce) {
  ASSERT_EQ(quor::DmRegisterScreenSizeCheck(&countRequest), 1);
  struct Step {
    const char* what;
    void (*action)();
    int asked;   // requests that reached the VM so far
    bool waits;  // a request waits for the unlock
  } steps[] = {
      {"rotate", NAppDisplayRotateScreen, 1, false},
      {"lock after a request", NAppDisplayLockRotation, 1, true},
      {"rotate while locked", NAppDisplayRotateScreen, 1, true},
      {"unlock", NAppDisplayUnlockRotation, 2, false},
      {"unlock again", NAppDisplayUnlockRotation, 2, false},
      {"lock", NAppDisplayLockRotation, 2, true},  // the unlock's request counts as made
      {"unlock", NAppDisplayUnlockRotation, 3, false},
      {"rotate", NAppDisplayRotateScreen, 4, false},
  };
  for (const Step& step : steps) {
    step.action();
    EXPECT_EQ(asked, step.asked) << step.what;
    EXPECT_EQ(NAppDisplayRotationWaits(), step.waits) << step.what;
  }
}

}  // namespace
