// The TCP worker tasks (variant C): connect task (connect, listen), close task
// (shutdown, close, server close), send task, one receive worker per client slot on a
// shared ring and one accept worker per server slot on another.
#include <sys/socket.h>

#include "net/socket/connection_events.h"
#include "net/socket/socket_internal.h"

namespace quor::net {

namespace {

// Moves socket calls that may block off the callers' threads. A kick function starts the worker's
// thread if needed and queues a small entry on a ring; the worker's drain function takes entries
// off, performs them and reports results through notify calls or the perform functions. Connects
// and listens share one task, as do shutdowns and closes, so a slow command holds back those
// queued behind it. SocketTaskInitialize has to run before any kick, since it makes the mutexes
// and tasks the kicks use.
struct ConnectEntry {
  std::int32_t command;
  std::int32_t handle;
};
struct CloseEntry {
  std::int32_t command;
  std::int32_t handle;
  // The direction of a shutdown; the two close commands pass -1 here and do not read it.
  std::int32_t argument;
};
struct SendEntry {
  std::int32_t handle;
  // Only the pointer is queued, not the bytes, so the buffer must stay valid until the send has
  // been performed.
  const void* data;
  std::int32_t length;
};
struct ReceiveEntry {
  std::int32_t handle;
  // Written by the worker thread, so it too must outlive the call that queued it.
  void* buffer;
  std::int32_t size;
};
struct AcceptEntry {
  std::int32_t handle;
};

SocketRing<ConnectEntry, 10> connectRing;
SocketRing<CloseEntry, 10> closeRing;
SocketRing<SendEntry, 3> sendRing;
// Shared by all receive workers: an entry carries its own handle, so it can be performed whichever
// worker takes it.
SocketRing<ReceiveEntry, 3> receiveRing;
SocketRing<AcceptEntry, 7> acceptRing;

SocketTask connectTask;
SocketTask closeTask;
SocketTask sendTask;
SocketTask receiveWorkers[kRkSocketSlots];
SocketTask acceptWorkers[kRkServerSocketSlots];

std::int32_t drainConnect(std::int32_t) {
  return drainRing(connectRing, [](const ConnectEntry& entry) {
    if (entry.command == kCommandConnect) {
      // Any command other than the two tested here is dropped without an event.
      performClientConnect(entry.handle);
    } else if (entry.command == kCommandListen) {
      performServerListen(entry.handle);
    }
  });
}

std::int32_t drainClose(std::int32_t) {
  return drainRing(closeRing, [](const CloseEntry& entry) {
    switch (entry.command) {
      case kCommandShutdown:
        performClientShutdown(entry.handle, entry.argument);
        break;
      case kCommandClose:
        performClientClose(entry.handle);
        break;
      case kCommandServerClose:
        performServerClose(entry.handle);
        break;
      default:
        break;
    }
  });
}

// Checked again when the entry runs, since the close task may have freed the slot after the kick.
// It tests only that the slot is taken: one not yet connected passes with socket -1.
bool validClient(std::int32_t handle) {
  return handle >= 0 && handle < kRkSocketSlots && gClientSockets[handle].inUse;
}

std::int32_t drainSend(std::int32_t) {
  return drainRing(sendRing, [](const SendEntry& entry) {
    std::int32_t sent = -1;
    if (validClient(entry.handle)) sent = PsaiSocketSend(gClientSockets[entry.handle].socket, entry.data, entry.length);
    // Codes 2 and 3 report a send and a receive. A short send is not retried: if 600 of 1000 bytes
    // go out, the event carries 600 and the rest is left to the caller.
    notifySocket(entry.handle, 2, sent < 0 ? kSocketError : sent);
  });
}

std::int32_t drainReceive(std::int32_t) {
  return drainRing(receiveRing, [](const ReceiveEntry& entry) {
    std::int32_t received = -1;
    if (validClient(entry.handle)) {
      received = PsaiSocketRecv(gClientSockets[entry.handle].socket, entry.buffer, entry.size);
    }
    // A result of 0 is passed on as it is; only negative results become kSocketError.
    notifySocket(entry.handle, 3, received < 0 ? kSocketError : received);
  });
}

std::int32_t drainAccept(std::int32_t) {
  // One accept can hold its worker until a connection comes, which is why each server slot has a
  // worker of its own.
  return drainRing(acceptRing, [](const AcceptEntry& entry) { performServerAccept(entry.handle); });
}

// One worker group on one ring: the shared mutex is made here and, on failure, deleted
// with the events and threads of the workers made so far.
template <typename Ring>
std::int32_t createWorkers(Ring& ring, SocketTask* workers, std::int32_t count, SocketDrain drain,
                           std::int32_t priority) {
  ring.reset();
  if ((ring.mutex = PsaiMutexCreate()) < 0) return -1;
  for (std::int32_t i = 0; i < count; ++i) {
    if (SocketTaskCreate(&workers[i], ring.mutex, drain, i, priority) != 0) {
      // Undoes only the workers before the failing one: if worker 2 fails, workers 0 and 1 are
      // destroyed. The mutex they share goes after them.
      for (std::int32_t j = 0; j < i; ++j) SocketTaskDestroy(&workers[j]);
      PsaiMutexDelete(ring.mutex);
      ring.mutex = -1;
      return -1;
    }
  }
  return 0;
}

template <typename Ring>
void destroyWorkers(Ring& ring, SocketTask* workers, std::int32_t count) {
  // The workers go first because they hold the ring's mutex, which is deleted only once none of
  // them is left.
  for (std::int32_t i = 0; i < count; ++i) SocketTaskDestroy(&workers[i]);
  if (ring.mutex >= 0) PsaiMutexDelete(ring.mutex);
  ring.mutex = -1;
}

// Queues an entry for a worker, whose thread starts with its first one.
template <typename Entry, int Capacity>
std::int32_t kick(SocketRing<Entry, Capacity>& ring, const Entry& entry, SocketTask& worker) {
  // The thread is started before the push, so that a failed start leaves no entry on the ring with
  // nobody to take it.
  if (SocketTaskStartThread(&worker) != 0) return -1;
  return ring.push(entry, worker.event);
}

}  // namespace

std::int32_t kickConnectTask(std::int32_t command, std::int32_t handle) {
  return kick(connectRing, {command, handle}, connectTask);
}

std::int32_t kickCloseTask(std::int32_t command, std::int32_t handle, std::int32_t argument) {
  return kick(closeRing, {command, handle, argument}, closeTask);
}

std::int32_t kickSendTask(std::int32_t handle, const void* data, std::int32_t length) {
  return kick(sendRing, {handle, data, length}, sendTask);
}

std::int32_t kickReceiveWorker(std::int32_t handle, void* buffer, std::int32_t size) {
  // The handle picks the worker from the array, so its range must be checked before indexing.
  if (handle < 0 || handle >= kRkSocketSlots) return -1;
  return kick(receiveRing, {handle, buffer, size}, receiveWorkers[handle]);
}

std::int32_t kickAcceptWorker(std::int32_t serverHandle) {
  if (serverHandle < 0 || serverHandle >= kRkServerSocketSlots) return -1;
  return kick(acceptRing, {serverHandle}, acceptWorkers[serverHandle]);
}

}  // namespace quor::net

using namespace quor::net;

std::int32_t SocketTaskInitialize() {
  if (createWorkers(connectRing, &connectTask, 1, drainConnect, kTaskPriorityAboveNormal) != 0) return -1;
  if (createWorkers(closeRing, &closeTask, 1, drainClose, kTaskPriorityAboveNormal) != 0) return -1;
  if (createWorkers(sendRing, &sendTask, 1, drainSend, kTaskPriorityAboveNormal) != 0) return -1;
  if (createWorkers(receiveRing, receiveWorkers, kRkSocketSlots, drainReceive, kTaskPriorityAboveNormal) != 0) return -1;
  if (createWorkers(acceptRing, acceptWorkers, kRkServerSocketSlots, drainAccept, kTaskPriorityBelowNormal) != 0) {
    return -1;
  }
  return 0;
}

void SocketTaskFinalize() {
  destroyWorkers(connectRing, &connectTask, 1);
  destroyWorkers(closeRing, &closeTask, 1);
  destroyWorkers(sendRing, &sendTask, 1);
  destroyWorkers(receiveRing, receiveWorkers, kRkSocketSlots);
  destroyWorkers(acceptRing, acceptWorkers, kRkServerSocketSlots);
}
