// Install and delete notifications: the status of the installation that just ended is
// posted to its MIDlet-Install-Notify URL, after the deletion notices that uninstalls
// queued in delete_notify.dat beside the program.
#pragma once

#include <cstdint>
#include <string>

#include "ams/ota/ota_http_client.h"

// Remembers the install notification to send next (url empty: none).
void NAppOtaSetPendingNotification(const std::string& url, std::int32_t status);
// Posts "912 Deletion Notification" to every queued URL (lines whose post reached no
// server stay queued), then the pending install notification, which is then cleared.
// cancelCheck (manager thread only) shows each post on the screen and lets the user end
// it: what was not sent then stays queued, and the install notification is dropped.
void NAppOtaSendNotifications(NAppOtaCancelCheck cancelCheck = nullptr);
// Appends url and CR LF to delete_notify.dat; false when the file cannot be written.
bool NAppOtaQueueDeleteNotification(const std::string& url);
