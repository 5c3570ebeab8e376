// The HTTP engine as the VM host runs it: started with the network services, its events
// posted through DmHttpNotifyEvent, its connections closed by HttpClose when a VM run ends.
//
// HttpServiceStart installs DmHttpNotifyEvent, the HTTP closer of the open-connection list and
// the test-kit client's HTTP functions; the platform main calls it at start (vmrun: on the
// first open). The natives keep the set of records they handed out, so a closed connection
// int reads as closed.
#pragma once

#include <cstdint>

std::int32_t HttpServiceStart();
void HttpServiceStop();
bool HttpServiceRunning();

// The engine handle of an open HTTP connection record (a Java connection int), or -1.
std::int32_t HttpConnectionHandle(std::int32_t connection);
