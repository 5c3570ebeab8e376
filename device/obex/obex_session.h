// The OBEX protocol of the first handset class library over the emulated infrared link:
// one session at a time, a worker thread that does all its packet traffic, a request
// slot through which the natives hand it one operation at a time, and completion
// callbacks (session, handle, result, value) that report each operation's outcome. The
// Java side holds the session as a small int (0 for none), never as an address.
// Each session has its detached worker (the client or the server state machine);
// DevObexInstall puts the session behind the porting glue's OBEX calls.
#pragma once

#include <cstdint>

namespace quor {

using ObexCompletion = void (*)(std::int32_t session, std::int32_t handle, std::int32_t result, std::int32_t value);

// Completion results (the value is 0 unless noted).
enum : std::int32_t {
  kObexDone = 0,            // value: see the operation
  kObexNoMemory = -1,       // a received header could not be kept; the worker ends
  kObexCancelled = -2,      // close, or the end of the worker
  kObexCut = -3,            // the transport's watchdog cut the exchange
  kObexLinkFailed = -5,     // the worker ends
  kObexBadAnswer = -6,      // value: the peer's code byte
  kObexNotContinued = -7,   // server; value: the byte received instead
  kObexOverLimits = -8,
};

// The session types of the class library: 1 a server, 5 IrSimple one-way, 6 IrSimple
// two-way client, every other value an ordinary client.
constexpr std::int32_t kObexTypeServer = 1, kObexTypeOneWayClient = 5, kObexTypeTwoWayClient = 6;

std::int32_t RkNxclObexCreate(std::int32_t type);  // the session, or 0
std::int32_t RkNxclObexDestroy(std::int32_t session);
// Destroys the current session, if any (VM suspend and stop).
void ObexTerminate();

std::int32_t RkNxclObexBeginAddHeader(std::int32_t session);
// Name (0x01, length in characters of UTF-16), Type (0x42), Time (0x44), Length (0xC3,
// four bytes big-endian), Body (0x48 or 0x49); the data stays the caller's (a pinned
// array) until the operation completes.
std::int32_t RkNxclObexAddHeader(std::int32_t session, std::int32_t id, std::int32_t length,
                                 const std::uint8_t* data);
// The received header (Name: length in characters); -1 when absent.
std::int32_t RkNxclObexGetHeader(std::int32_t session, std::int32_t id, std::int32_t* length, std::uint8_t** data);
std::int32_t RkNxclObexDeleteHeader(std::int32_t session, std::int32_t id);

// Queue an operation: 0, or -1 when the session has no worker, one is pending or it closes.
std::int32_t RkNxclObexConnect(std::int32_t session, std::int32_t handle, ObexCompletion callback);
std::int32_t RkNxclObexSendRequest(std::int32_t session, std::int32_t opcode, std::int32_t handle,
                                   ObexCompletion callback);
std::int32_t DevObexAccept(std::int32_t session, std::int32_t handle, ObexCompletion callback);
std::int32_t DevObexSendResponse(std::int32_t session, std::int32_t code, std::int32_t handle,
                                 ObexCompletion callback);
// Close completes a pending operation with -2; the close itself completes with (0, 0xA0)
// when the worker has ended (at once without one). Always 0.
std::int32_t RkNxclObexClientClose(std::int32_t session, std::int32_t handle, ObexCompletion callback);
std::int32_t RkNxclObexServerClose(std::int32_t session, std::int32_t handle, ObexCompletion callback);

// Makes the VM's porting glue reach this session (server requests, the end of a VM run).
void DevObexInstall();

}  // namespace quor
