// The networking services of the handset: the socket, server-socket, UDP, secure-socket
// and serial resources with their worker tasks, the messaging transport and its
// protocols, the SIP service, and the notifications and closers they share with the VM host. They start once, on the first
// use by a connection native or at platform start, and stop at platform end.
//
// They start with the VM host's posters and closers installed. vmrun passes its
// "-wma_client_port", "-wma_server_port" and "-wma_server_name" to them and stops them after
// the run.
#pragma once

#include <cstdint>

// Keeps the VM options the messaging transport and the SIP service read
// ("-wma_client_port", "-sip_server_port" and the others).
void NetSetStartOptions(std::int32_t argc, const char* const* argv);
// The services' system properties, put into the platform's property table at platform
// start, while the services themselves wait for their first use.
void NetRegisterProperties();
// Starts everything once (later calls do nothing).
void NetEnsureServices();
// Stops what NetEnsureServices started.
void NetStopServices();
