// The install status codes (900 to 911, and 912 for deletions) with the text the
// handset shows and the text posted to an install-notification URL.
#pragma once

#include <cstdint>

constexpr std::int32_t kInstallSuccess = 900;
constexpr std::int32_t kDeletionNotification = 912;

// "900 Success." ... "911 Push registration failure."; "Failed!!" for any other code.
const char* NAppInstallStatusText(std::int32_t status);
// "900 Success" ... "911 Push registration failure", "912 Deletion Notification"; null otherwise.
const char* NAppInstallNotificationText(std::int32_t status);
