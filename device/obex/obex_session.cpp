// The OBEX session and its client and server workers (see obex_session.h).
#include "device/obex/obex_session.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "device/obex/obex_packet.h"
#include "device/obex/obex_transport.h"
#include "vm/platform/RkPlatformServices.h"
#include "vm/support/vm_printf.h"

namespace quor {

namespace {

// One thread per session does the link work while callers queue operations. The packet buffer
// serves both directions, so whatever is needed from a built packet must be read before an answer
// overwrites it. The headers have no lock of their own: callers should touch them only while no
// operation is running.
struct ObexSession {
  std::int32_t id = 0;
  bool server = false;
  std::uint8_t requestOpcode = 0;  // client: the queued request; server: the last parsed one
  std::uint8_t responseCode = 0;   // server: the response to send; client: the last parsed
  std::uint16_t maxPacketLength = kObexPacketSize;
  std::uint16_t packetLength = 0;
  std::int32_t lastFinal = 0;
  std::vector<std::uint8_t> packet;
  std::int32_t variant = 0;  // 0 OBEX, 1 IrSimple one-way, 2 IrSimple two-way
  ObexHeaders out, in;

  // The worker's wake-ups (requestEvent) and its start and end (workerEvent).
  std::mutex eventMutex;
  std::condition_variable events;
  bool requestEvent = false, workerEvent = false, stop = false;

  // The request slot and the callbacks; the worker holds it while it calls one.
  std::mutex slot;
  bool workerRunning = false, closing = false;
  ObexCompletion pending = nullptr, closeCallback = nullptr;
  std::int32_t pendingHandle = 0, closeHandle = 0;
};

// Records are never freed (a destroyed session stays readable, and its detached worker
// may still be leaving); only their packet buffers and received headers are.
std::mutex tableMutex;
auto& sessions = *new std::map<std::int32_t, std::shared_ptr<ObexSession>>;
std::int32_t nextId = 1;
std::int32_t currentId = 0;

// The table lock covers the lookup alone; the session's own state needs its own mutexes.
std::shared_ptr<ObexSession> find(std::int32_t id) {
  std::lock_guard<std::mutex> lock(tableMutex);
  auto found = sessions.find(id);
  return found == sessions.end() ? nullptr : found->second;
}

void setEvent(ObexSession& s, bool ObexSession::*event) {
  // The flag is set under the mutex that the waiter tests it with, so a wake-up cannot fall
  // between its test and its sleep.
  std::lock_guard<std::mutex> lock(s.eventMutex);
  s.*event = true;
  s.events.notify_all();
}

// Sleeps until an operation is queued, close or destroy; false when the worker must end.
bool waitForOperation(ObexSession& s) {
  {
    std::unique_lock<std::mutex> lock(s.eventMutex);
    s.events.wait(lock, [&] { return s.requestEvent || s.stop; });
    // One flag is enough, because the slot takes a single operation at a time. Stop is never
    // reset, so every later wait also ends at once.
    s.requestEvent = false;
    if (s.stop) return false;
  }
  std::lock_guard<std::mutex> lock(s.slot);
  // A close wakes the worker through the same event as an operation; the closing flag tells them
  // apart.
  return !s.closing;
}

bool isClosing(ObexSession& s) {
  std::lock_guard<std::mutex> lock(s.slot);
  return s.closing;
}

// What a step of a worker ends with: the result due (if any) and where the worker goes.
enum class Next { kStay, kConnected, kDisconnect, kEnd };
struct Outcome {
  std::int32_t result;
  std::int32_t value;
  Next next;
};

// Reports the result to the queued operation; false when the worker must end (no
// operation was waiting for it, or the link or memory failed).
bool complete(ObexSession& s, const Outcome& o) {
  std::lock_guard<std::mutex> lock(s.slot);
  ObexCompletion callback = s.pending;
  // Emptied before the callback runs, so the result is reported once. If a close has already
  // cancelled the operation, the callback is null and the worker is told to end.
  s.pending = nullptr;
  if (callback) callback(s.id, s.pendingHandle, o.result, o.value);
  return callback && o.result != kObexLinkFailed && o.result != kObexNoMemory;
}

void workerEnds(ObexSession& s) {
  {
    // The cancelled operation is reported before the close, and both before workerRunning falls.
    // RkNxclObexDestroy releases the buffers once it sees that flag down, so the worker must not
    // use them after this block.
    std::lock_guard<std::mutex> lock(s.slot);
    if (s.pending) s.pending(s.id, s.pendingHandle, kObexCancelled, 0);
    if (s.closeCallback) s.closeCallback(s.id, s.closeHandle, 0, kObexSuccess);
    s.pending = s.closeCallback = nullptr;
    s.workerRunning = false;
  }
  {
    std::lock_guard<std::mutex> lock(tableMutex);
    // Frees the place for a new session, but only if this one still holds it.
    if (currentId == s.id) currentId = 0;
  }
  // Signalled last, so whoever wakes on it already finds workerRunning false.
  setEvent(s, &ObexSession::workerEvent);
}

bool build(ObexSession& s, std::uint8_t code) {
  return ObexBuildPacket(code, s.out, s.maxPacketLength, static_cast<std::uint8_t>(s.variant), s.packet.data(),
                         &s.packetLength);
}

// With nothing received the buffer still starts with the packet just sent, so its first byte must
// not pass for an answer; 0 stands for none.
std::uint8_t codeOf(const ObexSession& s, std::int32_t received) { return received > 0 ? s.packet[0] : 0; }

// ---- client ----

// One exchange of the built packet: the transport's result, the answer in the buffer.
std::int32_t exchange(ObexSession& s, bool expectAnswer, std::int32_t* received) {
  return Dev_Clt_sendPacket(s.packet.data(), s.packetLength, s.packet.data(), received,
                            static_cast<std::int32_t>(s.packet.size()), expectAnswer);
}

Outcome clientConnect(ObexSession& s) {
  build(s, kObexConnect);
  std::int32_t received = 0;
  // A one-way client (variant 1) expects no answer and counts as connected once the packet is out.
  std::int32_t r = exchange(s, s.variant != 1, &received);
  // The worker stays alive and unconnected here, so the next queued operation tries the CONNECT
  // again.
  if (r == -2) return {kObexCut, 0, Next::kStay};
  if (r == -1) return {kObexLinkFailed, 0, Next::kEnd};
  if (s.variant == 1) {
    ObexHeadersClear(s.out);
    return {kObexDone, 1, Next::kConnected};
  }
  const std::uint8_t* p = s.packet.data();
  std::uint8_t code = codeOf(s, received);
  // A CONNECT answer needs 7 bytes: the head, version, flags and maximum packet length. The checks
  // run left to right, so the fields are read only when they arrived.
  bool valid = ObexPacketComplete(p, static_cast<std::size_t>(received)) && code == kObexSuccess &&
               ObexPacketLengthField(p) >= 7;
  std::uint16_t peerMax = valid ? static_cast<std::uint16_t>(p[5] << 8 | p[6]) : 0;
  std::uint8_t flags = valid ? p[4] : 0xFF;
  // The server may lower the packet size but not raise it, and may not go below 255. Flags 2 are
  // accepted only if this client offered them.
  valid = valid && peerMax >= 255 && peerMax <= s.maxPacketLength && (flags == 0 || (flags == 2 && s.variant == 2));
  if (!valid) return {kObexBadAnswer, code, Next::kStay};
  // Packets to the server stay within what it can take.
  s.maxPacketLength = peerMax;
  // A two-way client answered with flags 0 goes on as plain OBEX. The result value tells which it
  // became: 0xA0 for plain, 2 for two-way.
  s.variant = flags;
  ObexHeadersClear(s.out);
  return {kObexDone, flags == 0 ? kObexSuccess : 2, Next::kConnected};
}

// A server that keeps answering without the final bit is cut off after this many
// continuations or this long: a whole object within the receive limit needs far fewer.
constexpr std::int32_t kObexMaxContinuations = 1024;
constexpr auto kObexOperationTime = std::chrono::seconds(60);

// The server's answers to a final request packet, until a final one.
Outcome clientResponse(ObexSession& s, std::int32_t received) {
  const auto deadline = std::chrono::steady_clock::now() + kObexOperationTime;
  std::int32_t continuations = 0;
  // The first pass handles the answer that clientRequest already left in the buffer; each later
  // pass first sends a continuation to fetch the next one.
  for (bool inHand = true;; inHand = false) {
    if (!inHand) {
      // Up to 1024 continuations go out and the 1025th ends the operation. Both bounds are tested
      // before each send.
      if (++continuations > kObexMaxContinuations || std::chrono::steady_clock::now() > deadline) {
        ObexHeadersClear(s.out);
        return {kObexCut, 0, Next::kDisconnect};
      }
      // The out headers have normally all gone by now, so this builds a bare request with the
      // final bit set.
      if (!build(s, s.requestOpcode)) return {kObexOverLimits, 0, Next::kDisconnect};
      std::int32_t r = exchange(s, true, &received);
      if (r == -2) return {kObexCut, 0, Next::kDisconnect};
      if (r == -1) return {kObexLinkFailed, 0, Next::kEnd};
      if (!ObexPacketComplete(s.packet.data(), static_cast<std::size_t>(received)))
        return {kObexBadAnswer, codeOf(s, received), Next::kDisconnect};
    }
    std::uint8_t code = s.packet[0];
    ObexParseResult parsed = ObexParsePacket(s.packet.data(), static_cast<std::size_t>(received), s.in);
    if (parsed == ObexParseResult::kNoMemory) return {kObexNoMemory, 0, Next::kEnd};
    if (parsed == ObexParseResult::kMalformed) return {kObexBadAnswer, code, Next::kDisconnect};
    // The code and its final bit are kept apart: 0xA0 becomes 0x20 and 1.
    s.responseCode = code & 0x7F;
    s.lastFinal = code >> 7;
    // Tested after each packet, so an endless Body is stopped as soon as it passes the limit and
    // not only at the final answer.
    if (!ObexInHeadersWithinLimits(s.in)) return {kObexOverLimits, 0, Next::kDisconnect};
    // The Length can be judged only at the final packet; before that the Body is still growing.
    if ((code & kObexFinal) && !ObexInLengthAgrees(s.in)) return {kObexBadAnswer, code, Next::kDisconnect};
    if (code & kObexFinal) return {kObexDone, code, Next::kConnected};
  }
}

Outcome clientRequest(ObexSession& s) {
  // Headers of the previous answer would otherwise mix with the new one, and a Body without
  // End-of-Body would be continued.
  ObexHeadersClear(s.in);
  for (;;) {
    if (!build(s, s.requestOpcode)) return {kObexOverLimits, 0, Next::kDisconnect};
    // Read before the exchange, which overwrites the packet with the answer.
    bool final = s.packet[0] & kObexFinal;
    std::int32_t received = 0;
    std::int32_t r = exchange(s, s.variant != 1, &received);
    if (r == -2) {
      ObexHeadersClear(s.out);
      return {kObexCut, 0, Next::kDisconnect};
    }
    if (r == -1) return {kObexLinkFailed, 0, Next::kEnd};
    if (s.variant == 1) {
      // Without answers the only sign of completion is that the last packet was sent, so success
      // is reported in the server's place.
      if (final) return {kObexDone, kObexSuccess, Next::kConnected};
      continue;
    }
    std::uint8_t code = codeOf(s, received);
    // Until the last packet is out the server may answer only 0x90. Any other code, even a
    // success, breaks off the request.
    if (!ObexPacketComplete(s.packet.data(), static_cast<std::size_t>(received)) ||
        (!final && code != kObexContinue)) {
      ObexHeadersClear(s.out);
      return {kObexBadAnswer, code, Next::kDisconnect};
    }
    // After the last packet any code is taken, since it is the server's verdict, and it may need
    // several packets itself.
    if (final) return clientResponse(s, received);
  }
}

void clientDisconnect(ObexSession& s) {
  build(s, kObexDisconnect);
  std::int32_t received = 0;
  exchange(s, s.variant != 1, &received);  // the answer does not matter
}

void clientWorker(ObexSession* session) {
  ObexSession& s = *session;
  bool connected = false;
  for (;;) {
    if (!waitForOperation(s)) {
      // The wait also ends on a destroy, which stops the transport; the DISCONNECT is sent only
      // when closing is set.
      if (connected && isClosing(s)) clientDisconnect(s);  // a close says goodbye to the peer
      break;
    }
    Outcome o = connected ? clientRequest(s) : clientConnect(s);
    // The peer is told before the result is reported, so the application hears of the failure
    // after the exchange is over.
    if (o.next == Next::kDisconnect) clientDisconnect(s);
    // A result that nobody waits for ends the worker as well: the operation was cancelled by a
    // close in the meantime.
    if (!complete(s, o) || o.next == Next::kDisconnect || o.next == Next::kEnd) break;
    connected = o.next == Next::kConnected;
  }
  workerEnds(s);
}

// ---- server ----

std::int32_t receive(ObexSession& s, std::int32_t* received) {
  return Dev_Svr_recvPacket(s.packet.data(), received, static_cast<std::int32_t>(s.packet.size()));
}

std::int32_t answerBare(std::uint8_t code) {
  const std::uint8_t bare[3] = {code, 0, 3};
  return Dev_Svr_sendPacket(bare, 3);
}

// Plain OBEX is taken whatever the modes. Bit 0 of the modes admits one-way and bit 1 two-way;
// other flags are refused.
bool irSimpleAccepted(std::uint8_t flags) {
  std::int32_t modes = DevPropGetIrSimple();
  return flags == 0 || (flags == 1 && (modes & 1)) || (flags == 2 && (modes & 2));
}

Outcome serverWaitConnect(ObexSession& s) {
  for (;;) {
    std::int32_t received = 0;
    std::int32_t r = receive(s, &received);
    if (r == -2) continue;  // a stalled peer: wait for the next one
    if (r < 0) return {kObexLinkFailed, 0, Next::kEnd};
    const std::uint8_t* p = s.packet.data();
    // Anything but a whole CONNECT is dropped without an answer, and the same queued operation
    // goes on waiting.
    if (!ObexPacketComplete(p, static_cast<std::size_t>(received)) || p[0] != kObexConnect ||
        ObexPacketLengthField(p) < 7)
      continue;
    std::uint16_t clientMax = static_cast<std::uint16_t>(p[5] << 8 | p[6]);
    if (clientMax < s.maxPacketLength && clientMax < 255) continue;
    std::uint8_t flags = p[4];
    if (!irSimpleAccepted(flags)) {
      // A two-way client can be answered with flags 0 and go on as plain OBEX. A one-way client
      // waits for no answer, so it cannot be talked down and is passed over.
      if (flags != 2) continue;
      flags = 0;
    }
    // The smaller of both limits holds from here on. A client that offers 1024 gets 1024 back, as
    // bytes 0x04 0x00.
    if (clientMax < s.maxPacketLength) s.maxPacketLength = clientMax;
    s.variant = flags;
    if (s.variant != 1) {
      const std::uint8_t answer[7] = {kObexSuccess, 0, 7, kObexVersion, flags,
                                      static_cast<std::uint8_t>(s.maxPacketLength >> 8),
                                      static_cast<std::uint8_t>(s.maxPacketLength)};
      if (Dev_Svr_sendPacket(answer, 7) < 0) return {kObexLinkFailed, 0, Next::kEnd};
    }
    return {kObexDone, s.variant == 0 ? kObexConnect : s.variant, Next::kConnected};
  }
}

// Receives the packets of one request (PUT or GET); `operation` becomes its code with
// the final bit.
Outcome serverReceiveRequest(ObexSession& s, std::uint8_t* operation) {
  *operation = 0;
  for (;;) {
    std::int32_t received = 0;
    std::int32_t r = receive(s, &received);
    if (r == -2) {
      // A peer stalled mid-packet: what its request brought goes with it, and the next
      // peer starts with a CONNECT.
      ObexHeadersClear(s.in);
      return {kObexCut, 0, Next::kDisconnect};
    }
    if (r < 0) return {kObexLinkFailed, 0, Next::kEnd};
    const std::uint8_t* p = s.packet.data();
    bool whole = ObexPacketComplete(p, static_cast<std::size_t>(received));
    // Accepted at any point of a request: what had arrived is dropped, and the operation completes
    // with 0x81 before the worker ends.
    if (whole && p[0] == kObexDisconnect) {
      ObexHeadersClear(s.in);
      if (s.variant != 1) answerBare(kObexSuccess);
      s.requestOpcode = kObexDisconnect;
      return {kObexDone, kObexDisconnect, Next::kEnd};
    }
    // Setting the final bit makes 0x02 and 0x82 compare equal. The first accepted packet fixes the
    // operation, and a GET in the middle of a PUT is refused.
    std::uint8_t code = static_cast<std::uint8_t>(codeOf(s, received) | kObexFinal);
    bool accepted = whole && (code == kObexPut || code == kObexGet) && (*operation == 0 || code == *operation);
    if (accepted) {
      ObexParseResult parsed = ObexParsePacket(p, static_cast<std::size_t>(received), s.in);
      if (parsed == ObexParseResult::kNoMemory) return {kObexNoMemory, 0, Next::kEnd};
      accepted = parsed == ObexParseResult::kOk;
    }
    // A refused packet throws away the whole request so far but not the queued operation: the loop
    // waits for a new request from its first packet.
    if (!accepted) {
      answerBare(kObexBadRequest);
      ObexHeadersClear(s.in);
      *operation = 0;
      continue;
    }
    *operation = code;
    s.requestOpcode = code & 0x7F;
    s.lastFinal = p[0] >> 7;
    // Checked after every packet, before a 0x90 asks for more, so the stored headers can pass the
    // limit by less than one packet.
    if (!ObexInHeadersWithinLimits(s.in)) {
      answerBare(kObexInternalError);
      return {kObexOverLimits, 0, Next::kEnd};
    }
    if ((p[0] & kObexFinal) && !ObexInLengthAgrees(s.in)) {
      answerBare(kObexBadRequest);
      ObexHeadersClear(s.in);
      *operation = 0;
      continue;
    }
    if (p[0] & kObexFinal) {
      // Cleared before the request is reported, so the application adds the response headers to
      // empty slots.
      ObexHeadersClear(s.out);
      return {kObexDone, code, Next::kStay};
    }
    if (s.variant != 1 && answerBare(kObexContinue) < 0) return {kObexLinkFailed, 0, Next::kEnd};
  }
}

// Sends the response packets; a GET's later packets answer the client's continuations.
Outcome serverSendResponse(ObexSession& s, std::uint8_t operation) {
  // The first response packet answers the request itself; each later one must first be asked for.
  for (bool continuation = false;; continuation = true) {
    if (continuation) {
      std::int32_t received = 0;
      std::int32_t r = receive(s, &received);
      if (r == -2) {
        ObexHeadersClear(s.out);
        return {kObexCut, 0, Next::kDisconnect};
      }
      if (r < 0) return {kObexLinkFailed, 0, Next::kEnd};
      std::uint8_t code = codeOf(s, received);
      // The operation carries the final bit, so the client has to repeat its request code with
      // that bit set. A 0x03 in the middle of a GET is refused.
      if (!ObexPacketComplete(s.packet.data(), static_cast<std::size_t>(received)) || code != operation) {
        answerBare(kObexBadRequest);
        return {kObexNotContinued, code, Next::kEnd};
      }
    }
    if (!build(s, s.responseCode)) {
      answerBare(kObexInternalError);
      return {kObexOverLimits, 0, Next::kEnd};
    }
    // The build sets this bit only when no header is left, so a long Body keeps the loop going
    // until its last byte is sent.
    bool final = s.packet[0] & kObexFinal;
    if (Dev_Svr_sendPacket(s.packet.data(), s.packetLength) < 0) return {kObexLinkFailed, 0, Next::kEnd};
    if (final) return {kObexDone, operation, Next::kStay};
  }
}

// A peer cut off by the watchdog leaves nothing behind: the server waits for a CONNECT
// again, with the packet size and variant it started with.
void serverForgetPeer(ObexSession& s) {
  ObexHeadersClear(s.in);
  ObexHeadersClear(s.out);
  s.maxPacketLength = kObexPacketSize;
  s.variant = 0;
}

void serverWorker(ObexSession* session) {
  ObexSession& s = *session;
  bool connected = false;
  // The worker does not know which function queued an operation; its own place in the cycle
  // decides what it does. The first operation waits for a CONNECT, then each request takes two:
  // one to receive it, one to answer it.
  while (waitForOperation(s)) {
    if (!connected) {
      Outcome o = serverWaitConnect(s);
      if (!complete(s, o) || o.next == Next::kEnd) break;
      connected = true;
      continue;
    }
    ObexHeadersClear(s.in);
    std::uint8_t operation = 0;
    Outcome o = serverReceiveRequest(s, &operation);
    if (!complete(s, o) || o.next == Next::kEnd) break;
    if (o.next == Next::kDisconnect) {
      serverForgetPeer(s);
      connected = false;
      continue;
    }
    // Waits for the response. The application reads the received headers and sets its own between
    // the two operations.
    if (!waitForOperation(s)) break;
    // A one-way client expects no response, so the operation completes without sending anything.
    o = s.variant == 1 ? Outcome{kObexDone, operation, Next::kStay} : serverSendResponse(s, operation);
    if (!complete(s, o) || o.next == Next::kEnd) break;
    if (o.next == Next::kDisconnect) {
      serverForgetPeer(s);
      connected = false;
    }
  }
  workerEnds(s);
}

// ---- the request slot ----

std::int32_t queue(std::int32_t id, std::int32_t handle, ObexCompletion callback, std::uint8_t* field,
                   std::int32_t code) {
  std::shared_ptr<ObexSession> s = find(id);
  if (!s) return -1;
  {
    std::lock_guard<std::mutex> lock(s->slot);
    // One operation at a time. A refused call changes nothing and calls no callback, so its caller
    // learns of it only from the -1.
    if (!s->workerRunning || s->pending || s->closing) return -1;
    s->pending = callback;
    s->pendingHandle = handle;
    // Written under the slot mutex, which the worker takes before it starts, so it sees the code
    // that belongs to this operation.
    if (field) *field = static_cast<std::uint8_t>(code);
  }
  setEvent(*s, &ObexSession::requestEvent);
  return 0;
}

// Whether stopping the transport for this session leaves no newer session without it.
bool isCurrentOrNone(std::int32_t id) {
  std::lock_guard<std::mutex> lock(tableMutex);
  // If session 1 has ended and session 2 is current, a late close of session 1 must leave the
  // transport running.
  return currentId == 0 || currentId == id;
}

void closeSession(ObexSession& s, std::int32_t handle, ObexCompletion callback, bool server) {
  bool running;
  {
    std::lock_guard<std::mutex> lock(s.slot);
    running = s.workerRunning;
    // With no worker left to report it, the close is answered here, on the caller's thread.
    if (!running && callback) callback(s.id, handle, 0, kObexSuccess);
  }
  if (!running) {
    if (server && isCurrentOrNone(s.id)) ObexTransportStop();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(s.slot);
    // With the slot emptied, a worker still busy with this operation finds no callback in
    // complete() and ends.
    if (s.pending) s.pending(s.id, s.pendingHandle, kObexCancelled, 0);
    s.pending = nullptr;
    // A second close takes the place of the first, which is reported now so that its caller does
    // not wait forever.
    if (s.closeCallback) s.closeCallback(s.id, s.closeHandle, 0, kObexSuccess);
    s.closeCallback = callback;
    s.closeHandle = handle;
    s.closing = true;
  }
  if (server) {
    {
      // Stop is set before the transport ends, so a worker released from its receive cannot go
      // back to waiting. A client close leaves the transport up, since a DISCONNECT may still have
      // to go out.
      std::lock_guard<std::mutex> lock(s.eventMutex);
      s.stop = true;
    }
    ObexTransportStop();  // ends the worker's blocked receive
  }
  setEvent(s, &ObexSession::requestEvent);
}

ObexHeaderSlot* inHeader(std::int32_t id, std::int32_t header) {
  std::shared_ptr<ObexSession> s = find(id);
  int slot = header >= 0 && header <= 0xFF ? ObexSlotOf(static_cast<std::uint8_t>(header)) : -1;
  // The result points into the live record, and the worker replaces these values when it starts
  // the next request.
  return s && slot >= 0 ? &s->in[slot] : nullptr;  // the table keeps the record alive
}

}  // namespace

std::int32_t RkNxclObexCreate(std::int32_t type) {
  consolePrintf("RkNxclObexCreate called.\n");
  {
    std::lock_guard<std::mutex> lock(tableMutex);
    if (currentId != 0) {
      consolePrintf("RkNxclObexCreate m_current_obex != NULL\n");
      return 0;
    }
  }
  consolePrintf("RkNxclObexCreate m_current_obex != OBEX_MALLOC\n");
  std::shared_ptr<ObexSession> s;
  try {
    s = std::make_shared<ObexSession>();
    // The buffer keeps this size for the session's life. Negotiation only lowers maxPacketLength,
    // so a built packet always fits.
    s->packet.resize(kObexPacketSize);
  } catch (const std::bad_alloc&) {
    consolePrintf("RkNxclObexCreate m_current_obex != obex == NULL\n");
    return 0;
  }
  ObexHeadersInit(s->out);
  ObexHeadersInit(s->in);
  s->server = type == kObexTypeServer;
  s->variant = type == kObexTypeOneWayClient ? 1 : type == kObexTypeTwoWayClient ? 2 : 0;
  {
    std::lock_guard<std::mutex> lock(tableMutex);
    s->id = nextId++;
    sessions[s->id] = s;
  }
  // Set before the thread exists, so no lock is needed and the worker's own reset at its end
  // cannot be overwritten.
  s->workerRunning = true;
  try {
    std::thread(s->server ? serverWorker : clientWorker, s.get()).detach();
  } catch (const std::system_error&) {
    // No thread will ever clear this, and RkNxclObexDestroy would wait for it without end.
    s->workerRunning = false;
    RkNxclObexDestroy(s->id);
    return 0;
  }
  {
    std::lock_guard<std::mutex> lock(tableMutex);
    currentId = s->id;
  }
  if (ObexTransportStart() != 0) {
    // The worker is already asleep waiting for an operation; the destroy wakes it, waits for its
    // end and gives up the current place.
    RkNxclObexDestroy(s->id);
    return 0;
  }
  return s->id;
}

std::int32_t RkNxclObexDestroy(std::int32_t id) {
  std::shared_ptr<ObexSession> s = find(id);
  if (!s) return -1;
  if (isCurrentOrNone(id)) ObexTransportStop();  // a newer session keeps its link
  // Blocks until the worker has left, signalling again at least every 500 ms. It must not run on
  // the worker's own thread, which would wait for itself.
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(s->slot);
      if (!s->workerRunning) break;
    }
    std::unique_lock<std::mutex> lock(s->eventMutex);
    s->stop = true;
    s->requestEvent = true;
    s->events.notify_all();
    s->events.wait_for(lock, std::chrono::milliseconds(500), [&] { return s->workerEvent; });
  }
  ObexHeadersClear(s->in);
  // Swapping with an empty vector gives the memory back, where clear() would keep it. The worker
  // is gone by now, so nothing uses the buffer.
  std::vector<std::uint8_t>().swap(s->packet);
  std::lock_guard<std::mutex> lock(tableMutex);
  if (currentId == id) currentId = 0;
  return 0;
}

void ObexTerminate() {
  std::int32_t id;
  {
    std::lock_guard<std::mutex> lock(tableMutex);
    id = currentId;
  }
  // The id is copied out and the lock released first, because RkNxclObexDestroy takes the same
  // mutex.
  if (id != 0) RkNxclObexDestroy(id);
  std::lock_guard<std::mutex> lock(tableMutex);
  if (currentId == id) currentId = 0;
}

std::int32_t RkNxclObexBeginAddHeader(std::int32_t id) {
  if (std::shared_ptr<ObexSession> s = find(id)) ObexHeadersClear(s->out);
  return 0;
}

std::int32_t RkNxclObexAddHeader(std::int32_t id, std::int32_t header, std::int32_t length,
                                 const std::uint8_t* data) {
  std::shared_ptr<ObexSession> s = find(id);
  int slot = header >= 0 && header <= 0xFF ? ObexSlotOf(static_cast<std::uint8_t>(header)) : -1;
  if (!s || slot < 0 || length < 0 || (length > 0 && !data)) return -1;
  // The packet form of this header has no length field, so a value of another size would shift
  // every header after it.
  if (slot == kSlotLength && length != static_cast<std::int32_t>(kObexLengthBytes)) return -1;
  ObexHeaderSlot& out = s->out[slot];
  // Only the pointer is kept. The caller's array must stay in place until the operation that sends
  // it has completed.
  out.data = data;
  // The Name comes in 16-bit characters: 5 characters are 10 bytes.
  out.length = static_cast<std::size_t>(length) * (slot == kSlotName ? 2 : 1);
  out.present = true;
  out.position = 0;
  return 0;
}

std::int32_t RkNxclObexGetHeader(std::int32_t id, std::int32_t header, std::int32_t* length, std::uint8_t** data) {
  ObexHeaderSlot* in = inHeader(id, header);
  // An empty received value is never stored, so it reads as absent too.
  if (!in || !in->present) return -1;
  *length = static_cast<std::int32_t>(in->id == kObexName ? in->length / 2 : in->length);
  *data = in->owned.data();
  return 0;
}

std::int32_t RkNxclObexDeleteHeader(std::int32_t id, std::int32_t header) {
  if (ObexHeaderSlot* in = inHeader(id, header)) {
    // RkNxclObexGetHeader knows the Name by this id; without it a later Name would be measured in
    // bytes.
    std::uint8_t slotId = in->id;
    *in = ObexHeaderSlot{};
    in->id = slotId;
  }
  return 0;
}

std::int32_t RkNxclObexConnect(std::int32_t id, std::int32_t handle, ObexCompletion callback) {
  return queue(id, handle, callback, nullptr, 0);
}

std::int32_t RkNxclObexSendRequest(std::int32_t id, std::int32_t opcode, std::int32_t handle,
                                   ObexCompletion callback) {
  std::shared_ptr<ObexSession> s = find(id);
  // The pointer to the field stays good after this call, because the table never drops the record.
  return s ? queue(id, handle, callback, &s->requestOpcode, opcode) : -1;
}

std::int32_t DevObexAccept(std::int32_t id, std::int32_t handle, ObexCompletion callback) {
  // Serves both for awaiting a CONNECT and for awaiting a request; the worker's state decides
  // which.
  return queue(id, handle, callback, nullptr, 0);
}

std::int32_t DevObexSendResponse(std::int32_t id, std::int32_t code, std::int32_t handle, ObexCompletion callback) {
  std::shared_ptr<ObexSession> s = find(id);
  return s ? queue(id, handle, callback, &s->responseCode, code) : -1;
}

std::int32_t RkNxclObexClientClose(std::int32_t id, std::int32_t handle, ObexCompletion callback) {
  // An unknown session counts as closed, and the callback still comes, so nobody is left waiting
  // on the handle.
  if (std::shared_ptr<ObexSession> s = find(id)) closeSession(*s, handle, callback, false);
  else if (callback) callback(id, handle, 0, kObexSuccess);
  return 0;
}

std::int32_t RkNxclObexServerClose(std::int32_t id, std::int32_t handle, ObexCompletion callback) {
  if (std::shared_ptr<ObexSession> s = find(id)) closeSession(*s, handle, callback, true);
  else if (callback) callback(id, handle, 0, kObexSuccess);
  return 0;
}

void DevObexInstall() {
  // Static, so the table outlives this call.
  static const RkObexSessionOps ops = {&ObexTerminate, &DevObexAccept, &DevObexSendResponse};
  RkSetObexSessionOps(&ops);
}

}  // namespace quor
