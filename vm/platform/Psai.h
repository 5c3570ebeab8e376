// The platform abstraction layer (PSAI): threads, mutexes, events, timers, memory,
// files, sockets and time for the VM, the porting layer and the device emulation.
//
// Every call returns a PsaiResult: 0 or more for success (an id, a count, a
// descriptor), negative codes for failure. Resources handed out by id live in fixed
// pools (PsaiPool.h) that the virtual platform empties at power on and power off.
//
// Suspending and terminating PSAI threads is cooperative: a thread stops at its next
// PSAI wait, sleep, mutex get, socket call or PsaiThreadCheckpoint. A terminated thread
// leaves through pthread_exit, which unwinds its C++ frames: code that runs on PSAI
// threads must rethrow abi::__forced_unwind from catch (...) and must not wait in PSAI
// calls from noexcept functions or destructors. Terminate sets the kill flag, wakes the
// thread's PSAI wait and sends SIGUSR2 (a no-op handler without SA_RESTART, repeated for up
// to 2 s) so that a blocking host call returns EINTR. A thread that spins without any PSAI
// call cannot be suspended or killed.
//
// PsaiMemoryAlloc serves 16-aligned blocks from the low arena under a 64 MiB budget, so
// its addresses may go into VM words. PsaiFileOpen names come from applications
// (Shift_JIS, stored as UTF-8) and stay inside their folder: ".." and absolute names are
// refused, '\' becomes '/' after decoding (0x5C can be a Shift_JIS trail byte);
// PsaiFileOpenPath is for the emulator's own files. The layer reaches the GUI only through
// PsaiGuiServices; PsaiInstallHeadlessGui serves tests and tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include "vm/platform/host_file_open.h"

using PsaiResult = std::int32_t;
using PsaiEventId = std::int32_t;
using PsaiThreadId = std::int32_t;
using PsaiTimerId = std::int32_t;
using PsaiMutexId = std::int32_t;

enum : PsaiResult {
  PSAI_OK = 0,
  PSAI_TIMEOUT = 1,             // PsaiEventWait
  PSAI_ERR_INVALID = -1,        // bad id or argument, no free slot, host call failed with -1
  PSAI_ERR_HOST = -2,           // host refused; mutex already held by the caller; disk full; already suspended
  PSAI_ERR_STILL_SUSPENDED = -3 // PsaiThreadResume
};

constexpr std::int32_t PSAI_WAIT_FOREVER = -1;

// ---- Threads ----------------------------------------------------------------------

// The argument is pointer-wide so that callers can pass addresses; the result is the
// thread's exit code.
using PsaiThreadEntry = std::int32_t (*)(std::uintptr_t argument);

// Priorities 0 (time-critical) .. 6 (idle); any other value leaves the host default.
// stackSize 0 = host default; other sizes are a minimum, raised to at least 1 MiB.
PsaiThreadId PsaiThreadCreate(PsaiThreadEntry entry, std::uintptr_t argument, std::int32_t priority,
                              std::size_t stackSize);
PsaiResult PsaiThreadStart(PsaiThreadId id);
[[noreturn]] void PsaiThreadExit();
PsaiResult PsaiThreadSuspend(PsaiThreadId id);
PsaiResult PsaiThreadResume(PsaiThreadId id);
void PsaiThreadSleep(std::int32_t milliseconds);  // PSAI_WAIT_FOREVER sleeps without end
PsaiResult PsaiThreadTerminate(PsaiThreadId id);
PsaiResult PsaiThreadDelete(PsaiThreadId id);
// A point where the calling PSAI thread honours a pending suspend or terminate; for
// long loops that make no other PSAI call. Does nothing on other threads.
void PsaiThreadCheckpoint();

// Registers the calling host thread (one not made by PsaiThreadCreate, such as the
// virtual-platform thread) as a PSAI thread; returns its slot or -1.
PsaiThreadId PsaiThreadRegisterCurrent();
// Undoes PsaiThreadRegisterCurrent for the calling thread (releases its slot).
void PsaiThreadUnregisterCurrent();

// The host priority a PSAI priority stands for (15, 1, 0, -1, -2, -2, -15), or
// PSAI_HOST_PRIORITY_DEFAULT for values outside 0..6; the id's stored value.
constexpr std::int32_t PSAI_HOST_PRIORITY_DEFAULT = 0x7fffffff;
std::int32_t PsaiThreadGetHostPriority(PsaiThreadId id);  // -1 for a bad id
pid_t PsaiThreadGetHostThreadId(PsaiThreadId id);          // 0 until the thread runs, -1 bad id

// ---- Mutexes (non-recursive) ------------------------------------------------------

PsaiMutexId PsaiMutexCreate();
PsaiResult PsaiMutexGet(PsaiMutexId id);
PsaiResult PsaiMutexRelease(PsaiMutexId id);
PsaiResult PsaiMutexDelete(PsaiMutexId id);

// ---- Events (manual reset, created unsignalled) -----------------------------------

PsaiEventId PsaiEventCreate();
PsaiResult PsaiEventSet(PsaiEventId id);
PsaiResult PsaiEventReset(PsaiEventId id);
// 0 signalled, 1 timed out; a negative timeout waits without limit.
PsaiResult PsaiEventWait(PsaiEventId id, std::int32_t milliseconds);
PsaiResult PsaiEventDelete(PsaiEventId id);

// ---- Timers (one-shot, run on the PSAI timer thread) ------------------------------

using PsaiTimerCallback = void (*)(std::uintptr_t argument);

PsaiTimerId PsaiTimerStart(PsaiTimerCallback callback, std::uint32_t milliseconds, std::uintptr_t argument);
PsaiResult PsaiTimerStop(PsaiTimerId id);

// ---- Memory (64 MiB budget, from the low arena, 16-byte aligned) ------------------

constexpr std::size_t PSAI_MEMORY_BUDGET = 67108864;

void* PsaiMemoryAlloc(std::size_t size);
PsaiResult PsaiMemoryFree(void* block);
std::size_t PsaiMemoryOutstanding();  // sum of the sizes handed out and not freed

// ---- Files ------------------------------------------------------------------------
//
// Names are Shift_JIS bytes ('\' or '/' as separator) and are stored as UTF-8 on disk.
// PsaiFileOpen/PsaiFileRemove take names that applications may choose: they are
// placed in the open project's application folder, and absolute names or ".."
// components are refused. PsaiFileOpenPath/PsaiFileRemovePath are for the emulator's
// own files: an absolute path ('/') is used as is, any other path lies in the
// program's folder and must not contain "..".

enum : std::int32_t {
  PSAI_FILE_READ = 0x01,
  PSAI_FILE_WRITE = 0x02,
  PSAI_FILE_READ_WRITE = 0x04,
  PSAI_FILE_CREATE = 0x08,
  PSAI_FILE_TRUNCATE = 0x10,
  // Writes through this descriptor reach the host's file cache but are not each
  // committed to disk: for files kept consistent by a journal, which a killed process
  // cannot break; PsaiFileSyncFolder commits them when a power cut must not.
  PSAI_FILE_DEFER_SYNC = 0x20,
};

// Both openers take what kind of file is opened, and open it through PsaiHostFileOpen
// (host_file_open.h): never through a link at the file, only a regular file within the
// kind's limit, never waiting.
std::int32_t PsaiFileOpen(const char* name, std::int32_t nameLength, std::int32_t mode, PsaiFileKind kind);
PsaiResult PsaiFileRemove(const char* name, std::int32_t nameLength);
// Replaces the application file "to" by "from" in one step (a reader sees the old file
// or the new one, never a mix); both names follow PsaiFileOpen's rules.
PsaiResult PsaiFileRename(const char* from, std::int32_t fromLength, const char* to, std::int32_t toLength);
std::int32_t PsaiFileOpenPath(const char* path, std::int32_t pathLength, std::int32_t mode, PsaiFileKind kind);
PsaiResult PsaiFileRemovePath(const char* path, std::int32_t pathLength);
PsaiResult PsaiFileClose(std::int32_t fd);
std::int32_t PsaiFileRead(std::int32_t fd, void* buffer, std::int32_t count);
std::int32_t PsaiFileWrite(std::int32_t fd, const void* data, std::int32_t count);
std::int32_t PsaiFileSeek(std::int32_t fd, std::int32_t offset, std::int32_t origin);
PsaiResult PsaiFileTruncate(std::int32_t fd, std::int32_t size);
std::int32_t PsaiFileGetSize(std::int32_t fd);
// Commits every file of the file system that holds fd to disk in one call.
PsaiResult PsaiFileSyncFolder(std::int32_t fd);

// One listed file: a 16-bit length, then the Shift_JIS name bytes (no terminator).
struct PsaiFileNameRecord {
  std::uint16_t length;
  char name[1];
};
// Stores an array of records (PSAI memory; null when no file) and returns the number
// of plain files, or -1. folder ends with a separator; null = the program's folder.
// The caller frees every record and the array with PsaiMemoryFree.
std::int32_t PsaiFileListDirectory(PsaiFileNameRecord*** out, const char* folder);

// ---- Sockets (IPv4, addresses and ports in host byte order) -----------------------

struct PsaiSocketAddress {
  std::uint32_t address;
  std::uint16_t port;
};

enum : std::int32_t {
  PSAI_SOCKOPT_SNDBUF = 1,
  PSAI_SOCKOPT_RCVBUF = 2,
  PSAI_SOCKOPT_KEEPALIVE = 3,
  PSAI_SOCKOPT_LINGER = 4,  // two 32-bit words: on flag, seconds 0..65535
  PSAI_SOCKOPT_NODELAY = 5,
};

std::int32_t PsaiSocketOpen(std::int32_t family, std::int32_t type, std::int32_t protocol);
PsaiResult PsaiSocketBind(std::int32_t s, const PsaiSocketAddress* address, std::int32_t length);
PsaiResult PsaiSocketConnect(std::int32_t s, const PsaiSocketAddress* address, std::int32_t length);
// The same, but given up after ms, or as soon as stop (asked every 100 ms; may be null)
// says so: 1 connected, 0 timed out, 2 stopped (the socket is then of no use either way),
// -1 refused or failed.
std::int32_t PsaiSocketConnectWithin(std::int32_t s, const PsaiSocketAddress* address, std::int32_t ms,
                                     bool (*stop)());
PsaiResult PsaiSocketListen(std::int32_t s, std::int32_t backlog);
std::int32_t PsaiSocketAccept(std::int32_t s, PsaiSocketAddress* peer, std::int32_t* length);
std::int32_t PsaiSocketSend(std::int32_t s, const void* data, std::int32_t count);
std::int32_t PsaiSocketRecv(std::int32_t s, void* buffer, std::int32_t size);
std::int32_t PsaiSocketSendto(std::int32_t s, const void* data, std::int32_t count, std::int32_t flags,
                              const PsaiSocketAddress* address, std::int32_t length);
std::int32_t PsaiSocketRecvfrom(std::int32_t s, void* buffer, std::int32_t size, std::int32_t flags,
                                PsaiSocketAddress* sender, std::int32_t* length);
std::int32_t PsaiSocketAvailable(std::int32_t s);
// Waits up to ms for data (or the peer's close) to read: 1 ready, 0 timed out, -1 failure.
// A negative ms sets no deadline: the wait then ends with data, the peer's close, a
// shutdown of the socket from another thread, or the thread's kill. Interrupted polls
// go on with the time that is left.
std::int32_t PsaiSocketWaitReadable(std::int32_t s, std::int32_t ms);
PsaiResult PsaiSocketClose(std::int32_t s);
PsaiResult PsaiSocketShutdown(std::int32_t s, std::int32_t how);
PsaiResult PsaiSocketGetHostByName(const char* name, std::uint32_t* address);
PsaiResult PsaiSocketGetHostByAddr(std::uint32_t address, char* name, std::int32_t size);
PsaiResult PsaiSocketGetLocalName(std::int32_t s, PsaiSocketAddress* address, std::int32_t* length);
PsaiResult PsaiSocketGetOption(std::int32_t s, std::int32_t option, void* value, std::int32_t* length);
PsaiResult PsaiSocketSetOption(std::int32_t s, std::int32_t option, const void* value, std::int32_t length);
// Before bind: a listener may take a port whose earlier connections linger in TIME_WAIT.
PsaiResult PsaiSocketAllowAddressReuse(std::int32_t s);

// ---- Time and host services -------------------------------------------------------

// 64-bit millisecond tick from the virtual platform (both 0 while it is off).
void PsaiTimeGetTick(std::uint32_t* high, std::uint32_t* low);
// Milliseconds since 1970-01-01 00:00 UTC.
void PsaiTimeGetCurrent(std::uint32_t* high, std::uint32_t* low);

std::int32_t PsaiModuleGetFileName(char* buffer, std::int32_t size);
void PsaiConsolePutChar(std::uint32_t character);
struct LcdFrameDescriptor;
const LcdFrameDescriptor* PsaiScreenGetFrame(std::int32_t screen);
void PsaiScreenRefresh(const LcdFrameDescriptor* frame);
