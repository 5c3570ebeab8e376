// Serial ports: the two port slots, the RkComm porting functions and the connect,
// read, write, stop and disconnect steps run by each open port's three tasks.
#include "net/socket/rk_comm.h"

#include <atomic>
#include <cstring>
#include <initializer_list>

#include "settings/file_functions.h"
#include "settings/private_profile.h"
#include "net/socket/connection_events.h"
#include "net/socket/connection_tasks.h"
#include "net/socket/serial_device.h"
#include "vm/platform/Psai.h"

using namespace quor::net;

namespace {

constexpr std::int32_t kPollSliceMs = 500;
constexpr std::int32_t kStopWaitMs = 10000;
constexpr std::int32_t kNameMax = 255;

enum TaskIndex { kControl = 0, kWrite = 1, kRead = 2, kTaskCount = 3 };

struct PortParameters {
  std::int32_t baudRate = 57600;
  std::int32_t bitsPerChar = 8;
  std::int32_t stopBits = 1;
  std::int32_t parity = 0;
  std::int32_t rxBlocking = 1;
  std::int32_t autoCts = 1;
  std::int32_t autoRts = 1;
  std::int32_t timeout = 0;
  std::int32_t connectTimeout = 10000;  // 101
  std::int32_t writeTimeout = 10000;    // 103
  std::int32_t readTimeout = 10000;     // 102 (its name says TX; it sets the read constant)
};

// name and device are filled at initialization and outlast open and close; the tasks, lock and
// event belong to one opening, from RkCommOpen to RkCommClose. fd is -1 while no device is
// connected, and it is atomic because the tasks and the calling threads both use it.
struct PortSlot {
  char name[kNameMax + 1] = {};
  std::string device;
  std::atomic<std::int32_t> fd{-1};
  std::int32_t open = 0;
  CommTask* tasks[kTaskCount] = {};
  std::atomic<std::int32_t> stopped[kTaskCount] = {};
  // Set while a disconnect or close stops the tasks: a running read or write ends.
  std::atomic<bool> stopping{false};
  PortParameters parameters;
  PsaiMutexId lock = -1;
  PsaiEventId stopEvent = -1;
};

PortSlot ports[kRkCommPorts];
// Serializes opening and closing of the slots; each slot's own lock orders queueing against
// stopping.
PsaiMutexId commMutex = -1;

struct PortCommand {
  std::int32_t handle;
  void* buffer;
  std::int32_t count;
};

PortSlot* openSlot(std::int32_t handle) {
  if (handle < 0 || handle >= kRkCommPorts || !ports[handle].open) return nullptr;
  return &ports[handle];
}

PortCommand* newCommand(std::int32_t handle, void* buffer, std::int32_t count) {
  auto* command = static_cast<PortCommand*>(PsaiMemoryAlloc(sizeof(PortCommand)));
  if (command) *command = {handle, buffer, count};
  return command;
}

// Copies the block and frees it before the step does any work, so a step that ends in
// PsaiThreadExit leaves no block behind. Call it once per command.
PortCommand takeCommand(void* argument) {
  PortCommand command = *static_cast<PortCommand*>(argument);
  PsaiMemoryFree(argument);
  return command;
}

SerialLineSettings lineSettings(const PortParameters& p) {
  return {p.baudRate, p.bitsPerChar, p.stopBits, p.parity, p.autoCts != 0};
}

// Runs on the control task. A port that already has a device reports failure and keeps that
// device. Otherwise fd is set only after the line settings were accepted, so reads and writes do
// not see a half-configured port.
void connectStep(void* argument) {
  PortCommand command = takeCommand(argument);
  PortSlot& slot = ports[command.handle];
  std::int32_t result = RK_COMM_RESULT_FAILURE;
  if (slot.open && slot.fd < 0) {
    std::int32_t fd = serialOpen(slot.device);
    if (fd >= 0 && serialApply(fd, lineSettings(slot.parameters)) == 0) {
      slot.fd = fd;
      result = RK_COMM_RESULT_SUCCESS;
    } else {
      serialClose(fd);
    }
  }
  notifyComm(command.handle, RK_COMM_EVENT_CONNECT, result);
}

// Runs on the read task and collects bytes in rounds. For a count of 10 with 4 waiting, the first
// round takes 4; with RX blocking on it sleeps and then asks for at most 6 more, with it off it
// reports 4. On an error or a stop the event carries the negative result, not the number of bytes
// already in the buffer.
void readStep(void* argument) {
  PortCommand command = takeCommand(argument);
  PortSlot& slot = ports[command.handle];
  auto* buffer = static_cast<unsigned char*>(command.buffer);
  std::int32_t total = 0;
  std::int32_t result = 0;
  for (;;) {
    std::int32_t fd = slot.fd;
    std::int32_t waiting = fd >= 0 ? serialAvailable(fd) : -1;
    if (waiting < 0) {
      result = RK_COMM_RESULT_FAILURE;
      break;
    }
    std::int32_t take = waiting < command.count - total ? waiting : command.count - total;
    std::int32_t got = serialReadWaiting(fd, buffer + total, take);
    if (got < 0) {
      result = RK_COMM_RESULT_FAILURE;
      break;
    }
    total += got;
    // Checked before stopping, so a read whose last bytes have just arrived still reports success.
    // rxBlocking is read anew each round, so switching it off ends a waiting read.
    if (total >= command.count || !slot.parameters.rxBlocking) break;
    if (slot.stopping) {
      result = RK_COMM_RESULT_DISCONNECTED;
      break;
    }
    PsaiThreadSleep(kPollSliceMs);
  }
  notifyComm(command.handle, RK_COMM_EVENT_READ, result < 0 ? result : total);
}

void writeStep(void* argument) {
  PortCommand command = takeCommand(argument);
  PortSlot& slot = ports[command.handle];
  const auto* data = static_cast<const unsigned char*>(command.buffer);
  std::int32_t total = 0;
  std::int32_t result = 0;
  // With time-outs on, a write that makes no progress for the write constant times out;
  // with them off it waits until everything has gone.
  std::int32_t allowed = slot.parameters.timeout ? slot.parameters.writeTimeout : -1;
  std::int32_t idle = 0;
  while (total < command.count) {
    PsaiThreadCheckpoint();
    if (slot.stopping) {
      result = RK_COMM_RESULT_DISCONNECTED;
      break;
    }
    // The last slice is shortened to land on the limit: with 1200 ms allowed the waits are 500,
    // 500 and 200, then idle reaches 1200 and the write times out. Without a limit each slice is
    // 500, so stopping is still noticed.
    std::int32_t slice = allowed >= 0 && allowed - idle < kPollSliceMs ? allowed - idle : kPollSliceMs;
    std::int32_t fd = slot.fd;
    std::int32_t wrote = fd >= 0 ? serialWriteSome(fd, data + total, command.count - total, slice) : -1;
    if (wrote < 0) {
      result = RK_COMM_RESULT_FAILURE;
      break;
    }
    if (wrote == 0) {
      idle += slice;
      if (allowed >= 0 && idle >= allowed) {
        result = RK_COMM_RESULT_TIMEOUT;
        break;
      }
      continue;
    }
    // Progress restarts the allowance, so a slow but moving write may take longer than
    // writeTimeout in total.
    idle = 0;
    total += wrote;
  }
  notifyComm(command.handle, RK_COMM_EVENT_WRITE, result < 0 ? result : total);
}

// Marks the task stopped, tells whoever waits and ends the task's thread.
template <TaskIndex Index>
void stopStep(void* argument) {
  PortCommand command = takeCommand(argument);
  PortSlot& slot = ports[command.handle];
  PsaiMutexGet(slot.lock);
  slot.stopped[Index] = 1;
  PsaiMutexRelease(slot.lock);
  PsaiEventSet(slot.stopEvent);
  PsaiThreadExit();
}

CommProcedure stopStepOf(std::int32_t index) {
  return index == kControl ? stopStep<kControl> : index == kWrite ? stopStep<kWrite> : stopStep<kRead>;
}

bool allStopped(PortSlot& slot, std::initializer_list<std::int32_t> indexes) {
  PsaiMutexGet(slot.lock);
  bool all = true;
  for (std::int32_t i : indexes) all = all && slot.stopped[i];
  PsaiMutexRelease(slot.lock);
  return all;
}

// Queues a stop step on each task and waits up to 10 s for them. A ring still full
// (a step waits behind the running one) is tried again each round; a task that did not
// stop in time has its thread terminated.
void stopTasks(std::int32_t handle, std::initializer_list<std::int32_t> indexes) {
  PortSlot& slot = ports[handle];
  // Set before the stop steps are queued, because a stop step waits behind the step in progress,
  // which has to end first. It stays set until resetSlot.
  slot.stopping = true;
  bool queued[kTaskCount] = {};
  auto queueStops = [&] {
    for (std::int32_t i : indexes) {
      if (queued[i] || slot.stopped[i]) continue;
      PortCommand* command = newCommand(handle, nullptr, 0);
      queued[i] = command && CommTaskKick(slot.tasks[i], command, stopStepOf(i)) == 0;
    }
  };
  std::int32_t waited = 0;
  // Rounds of 100 ms, at most 100 of them; an early wake counts as a full round. The short wait
  // also covers a flag set without the event, as disconnectStep does for the control task.
  for (queueStops(); !allStopped(slot, indexes) && waited < kStopWaitMs; queueStops()) {
    PsaiEventWait(slot.stopEvent, kPollSliceMs / 5);
    PsaiEventReset(slot.stopEvent);
    waited += kPollSliceMs / 5;
  }
  for (std::int32_t i : indexes) {
    if (slot.stopped[i]) continue;
    PsaiThreadTerminate(slot.tasks[i]->thread);
    PsaiThreadDelete(slot.tasks[i]->thread);
    slot.stopped[i] = 1;
  }
}

// The exchange hands the descriptor to one caller only, so a close after a disconnect gets -1 and
// serialClose does nothing.
void closeDevice(PortSlot& slot) {
  std::int32_t fd = slot.fd.exchange(-1);
  serialClose(fd);
}

// Runs on the control task, so it stops only the other two and ends its own thread last. After a
// success all three stopped flags are set and queue refuses further steps, so the port must be
// closed and opened again before another connect.
void disconnectStep(void* argument) {
  PortCommand command = takeCommand(argument);
  if (!openSlot(command.handle)) {
    notifyComm(command.handle, RK_COMM_EVENT_DISCONNECT, RK_COMM_RESULT_FAILURE);
    return;
  }
  PortSlot& slot = ports[command.handle];
  stopTasks(command.handle, {kWrite, kRead});
  // Comes after stopTasks, so that no read or write is still using the descriptor when it is
  // closed.
  closeDevice(slot);
  notifyComm(command.handle, RK_COMM_EVENT_DISCONNECT, RK_COMM_RESULT_SUCCESS);
  PsaiMutexGet(slot.lock);
  slot.stopped[kControl] = 1;
  PsaiMutexRelease(slot.lock);
  PsaiThreadExit();
}

// Common path of connect, disconnect, read and write. Success means only that the step was queued;
// its outcome comes as a notification. The lock is held from the check of stopped to the kick, so
// stopStep cannot set the flag between the two. buffer is passed on as a pointer, not copied.
std::int32_t queue(std::int32_t handle, std::int32_t index, CommProcedure step, void* buffer, std::int32_t count) {
  PortSlot* slot = openSlot(handle);
  if (!slot) return RK_COMM_RESULT_FAILURE;
  PsaiMutexGet(slot->lock);
  std::int32_t result = RK_COMM_RESULT_FAILURE;
  if (!slot->stopped[index]) {
    PortCommand* command = newCommand(handle, buffer, count);
    if (command && CommTaskKick(slot->tasks[index], command, step) == 0) result = RK_COMM_RESULT_SUCCESS;
  }
  PsaiMutexRelease(slot->lock);
  return result;
}

// Leaves name, device and fd alone. It releases nothing, so the tasks, lock and event must be
// destroyed before the call or their handles are lost.
void resetSlot(PortSlot& slot) {
  slot.open = 0;
  for (CommTask*& task : slot.tasks) task = nullptr;
  for (auto& flag : slot.stopped) flag = 0;
  slot.stopping = false;
  slot.parameters = PortParameters{};
  slot.lock = -1;
  slot.stopEvent = -1;
}

// COM3 gives /dev/ttyS2; COM0, a bare COM and COM1x give an empty string.
std::string defaultDevice(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  if (name.size() > 3 && name.compare(0, 3, "COM") == 0) {
    int number = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
      // The limit is tested before each further digit, so number stays below 10000 and cannot
      // overflow: COM9999 passes, COM10000 does not.
      if (name[i] < '0' || name[i] > '9' || number > 999) return "";
      number = number * 10 + (name[i] - '0');
    }
    if (number >= 1) return "/dev/ttyS" + std::to_string(number - 1);
  }
  return "";  // "IRn" and any other name have no device
}

const char* const kSection = "midp20CommConnection";

std::string settingsPath() { return GetProgramFilePath("midp20_setting.ini"); }

}  // namespace

std::string SettingsGetComPortName(std::int32_t port) {
  return GetPrivateProfileString(kSection, port == 0 ? "ComPort1Num" : "ComPort2Num", port == 0 ? "COM1" : "IR1",
                                 settingsPath());
}

std::string SettingsGetComPortDevice(std::int32_t port) {
  std::string device =
      GetPrivateProfileString(kSection, port == 0 ? "ComPort1Device" : "ComPort2Device", "", settingsPath());
  return device.empty() ? defaultDevice(SettingsGetComPortName(port)) : device;
}

std::int32_t CommConnectionResourceInitialize() {
  for (std::int32_t i = 0; i < kRkCommPorts; ++i) {
    PortSlot& slot = ports[i];
    std::string name = SettingsGetComPortName(i).substr(0, kNameMax);
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.device = SettingsGetComPortDevice(i);
    slot.fd = -1;
    resetSlot(slot);
  }
  commMutex = PsaiMutexCreate();
  return commMutex < 0 ? -1 : 0;
}

void CommConnectionResourceFinalize() {
  // The ports are closed before commMutex is deleted because RkCommClose takes it; a slot that is
  // not open just returns -1.
  for (std::int32_t i = 0; i < kRkCommPorts; ++i) RkCommClose(i);
  if (commMutex >= 0) PsaiMutexDelete(commMutex);
  commMutex = -1;
}

// Matches the name exactly, including case. An open port is passed over, so opening it twice gives
// -1 unless the other slot bears the same name. The device itself is not touched until
// RkCommConnect.
std::int32_t RkCommOpen(const char* name) {
  if (!name) return -1;
  PsaiMutexGet(commMutex);
  std::int32_t result = -1;
  for (std::int32_t i = 0; i < kRkCommPorts; ++i) {
    PortSlot& slot = ports[i];
    if (std::strcmp(slot.name, name) != 0 || slot.open) continue;
    // The chain stops at the first failure. What was not tried keeps the -1 or null from
    // resetSlot, which is how the clean-up below tells what to release.
    bool made = (slot.lock = PsaiMutexCreate()) >= 0 && (slot.stopEvent = PsaiEventCreate()) >= 0;
    for (CommTask*& task : slot.tasks) made = made && (task = CommTaskCreate(1)) != nullptr;
    if (made) {
      slot.open = 1;
      result = i;
    } else {
      for (std::int32_t t = 0; t < kTaskCount; ++t) {
        if (!slot.tasks[t]) continue;
        PsaiThreadTerminate(slot.tasks[t]->thread);
        PsaiThreadDelete(slot.tasks[t]->thread);
        CommTaskDestroy(slot.tasks[t]);
      }
      if (slot.lock >= 0) PsaiMutexDelete(slot.lock);
      if (slot.stopEvent >= 0) PsaiEventDelete(slot.stopEvent);
      resetSlot(slot);
    }
    break;
  }
  PsaiMutexRelease(commMutex);
  return result;
}

// commMutex is held throughout, so RkCommOpen waits meanwhile and cannot take a half-released
// slot. The order matters: the tasks stop first, since their steps use the descriptor, lock and
// event that are released next, and resetSlot comes last to free the slot for another open.
std::int32_t RkCommClose(std::int32_t handle) {
  if (commMutex < 0) return -1;
  PsaiMutexGet(commMutex);
  PortSlot* slot = openSlot(handle);
  if (!slot) {
    PsaiMutexRelease(commMutex);
    return -1;
  }
  // A port still connected (the VM's clean-up closes without disconnecting) is
  // disconnected here, so the device and its exclusive lock are released.
  stopTasks(handle, {kControl, kWrite, kRead});
  closeDevice(*slot);
  for (CommTask*& task : slot->tasks) CommTaskDestroy(task);
  PsaiMutexDelete(slot->lock);
  PsaiEventDelete(slot->stopEvent);
  resetSlot(*slot);
  PsaiMutexRelease(commMutex);
  return 0;
}

std::int32_t RkCommConnect(std::int32_t handle) {
  return queue(handle, kControl, connectStep, nullptr, 0);
}

std::int32_t RkCommDisconnect(std::int32_t handle) {
  return queue(handle, kControl, disconnectStep, nullptr, 0);
}

std::int32_t RkCommRead(std::int32_t handle, void* buffer, std::int32_t count) {
  return queue(handle, kRead, readStep, buffer, count);
}

std::int32_t RkCommWrite(std::int32_t handle, const void* data, std::int32_t count) {
  return queue(handle, kWrite, writeStep, const_cast<void*>(data), count);
}

std::int32_t RkCommAvailable(std::int32_t handle) {
  PortSlot* slot = openSlot(handle);
  if (!slot || slot->fd < 0) return -1;
  return serialAvailable(slot->fd);
}

// Values are checked and stored. Apart from the baud rate, the line settings reach the device only
// at the next connect, through lineSettings, so set them between open and connect.
std::int32_t RkCommSetParam(std::int32_t handle, std::int32_t code, std::int32_t value) {
  PortSlot* slot = openSlot(handle);
  if (!slot) return RK_COMM_RESULT_FAILURE;
  PortParameters& p = slot->parameters;
  auto flag = [](std::int32_t v) { return v == 0 || v == 1; };
  switch (code) {
    case RK_COMM_PARAM_TIMEOUT:
      if (!flag(value)) return RK_COMM_RESULT_ILLEGALVALUE;
      p.timeout = value;
      return 0;
    case RK_COMM_PARAM_BAUDRATE:
      // While not connected any positive rate is stored; one that speedOf lacks, such as 12345,
      // makes the later connect fail. While connected such a rate is refused here and the old one
      // is kept.
      if (value < 1) return RK_COMM_RESULT_ILLEGALVALUE;
      // A connected port changes its rate at once.
      if (slot->fd >= 0 && serialSetBaudRate(slot->fd, value) != 0) return RK_COMM_RESULT_FAILURE;
      p.baudRate = value;
      return 0;
    case RK_COMM_PARAM_BITSPERCHAR:
      if (value != 7 && value != 8) return RK_COMM_RESULT_ILLEGALVALUE;
      p.bitsPerChar = value;
      return 0;
    case RK_COMM_PARAM_STOPBITS:
      if (value != 1 && value != 2) return RK_COMM_RESULT_ILLEGALVALUE;
      p.stopBits = value;
      return 0;
    case RK_COMM_PARAM_PARITY:
      if (value < 0 || value > 2) return RK_COMM_RESULT_ILLEGALVALUE;
      p.parity = value;
      return 0;
    case RK_COMM_PARAM_RXBLOCKING:
    case RK_COMM_PARAM_AUTOCTS:
    case RK_COMM_PARAM_AUTORTS:
      if (!flag(value)) return RK_COMM_RESULT_ILLEGALVALUE;
      (code == RK_COMM_PARAM_RXBLOCKING ? p.rxBlocking : code == RK_COMM_PARAM_AUTOCTS ? p.autoCts : p.autoRts) = value;
      return 0;
    case RK_COMM_PARAM_EXTRA_CONNECT_TIMEOUT:
    case RK_COMM_PARAM_EXTRA_TXBLOCKING:
    case RK_COMM_PARAM_EXTRA_WRITE_TIMEOUT:
      if (value < 1) return RK_COMM_RESULT_ILLEGALVALUE;
      (code == RK_COMM_PARAM_EXTRA_CONNECT_TIMEOUT  ? p.connectTimeout
       : code == RK_COMM_PARAM_EXTRA_TXBLOCKING ? p.readTimeout
                                                 : p.writeTimeout) = value;
      return 0;
    default:
      return RK_COMM_RESULT_FAILURE;
  }
}

// Reports the stored value, not what the device uses: after a change of parity on a connected port
// the two differ. On failure value is left untouched.
std::int32_t RkCommGetParam(std::int32_t handle, std::int32_t code, std::int32_t* value) {
  PortSlot* slot = openSlot(handle);
  if (!slot || !value) return RK_COMM_RESULT_FAILURE;
  const PortParameters& p = slot->parameters;
  switch (code) {
    case RK_COMM_PARAM_TIMEOUT: *value = p.timeout; return 0;
    case RK_COMM_PARAM_BAUDRATE: *value = p.baudRate; return 0;
    case RK_COMM_PARAM_BITSPERCHAR: *value = p.bitsPerChar; return 0;
    case RK_COMM_PARAM_STOPBITS: *value = p.stopBits; return 0;
    case RK_COMM_PARAM_PARITY: *value = p.parity; return 0;
    case RK_COMM_PARAM_RXBLOCKING: *value = p.rxBlocking; return 0;
    case RK_COMM_PARAM_AUTOCTS: *value = p.autoCts; return 0;
    case RK_COMM_PARAM_AUTORTS: *value = p.autoRts; return 0;
    case RK_COMM_PARAM_EXTRA_CONNECT_TIMEOUT: *value = p.connectTimeout; return 0;
    case RK_COMM_PARAM_EXTRA_TXBLOCKING: *value = p.readTimeout; return 0;
    case RK_COMM_PARAM_EXTRA_WRITE_TIMEOUT: *value = p.writeTimeout; return 0;
    default: return RK_COMM_RESULT_FAILURE;
  }
}
