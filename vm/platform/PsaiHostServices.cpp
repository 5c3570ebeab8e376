/*
 * Answers the platform's clock, module name, console and screen calls, some from the host system
 * and the others by passing them to the installed GUI services. It keeps no state of its own.
 * 64-bit times are returned as two 32-bit halves.
 */
#include "vm/platform/Psai.h"
#include "vm/platform/PsaiGuiServices.h"

#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstring>

void PsaiTimeGetTick(std::uint32_t* high, std::uint32_t* low) {
  *high = 0;
  *low = 0;
  // The result can be ignored because both halves were zeroed first: with the handset off the tick
  // reads 0.
  PsaiGetGuiServices().getTime(high, low);
}

void PsaiTimeGetCurrent(std::uint32_t* high, std::uint32_t* low) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  *high = static_cast<std::uint32_t>(ms >> 32);
  *low = static_cast<std::uint32_t>(ms);
}

std::int32_t PsaiModuleGetFileName(char* buffer, std::int32_t size) {
  if (!buffer || size <= 0) return 0;
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0) return 0;
  // readlink adds no terminator, so one byte of the buffer is kept for it: a size of 8 takes at
  // most 7 bytes of the path.
  std::size_t length = static_cast<std::size_t>(n) < static_cast<std::size_t>(size) - 1
                           ? static_cast<std::size_t>(n)
                           : static_cast<std::size_t>(size) - 1;
  std::memcpy(buffer, path, length);
  buffer[length] = '\0';
  return static_cast<std::int32_t>(length);
}

// The bytes of the argument, lowest first, up to the first zero byte.
void PsaiConsolePutChar(std::uint32_t character) {
  char text[4];
  std::size_t length = 0;
  // 0x00004241 gives 0x41, then 0x42, then stops at the zero byte, so "AB" is appended; an
  // argument of 0 appends nothing.
  for (; length < 4; ++length) {
    char byte = static_cast<char>((character >> (8 * length)) & 0xFF);
    if (!byte) break;
    text[length] = byte;
  }
  if (length) PsaiGetGuiServices().consoleAppend(text, length);
}

const LcdFrameDescriptor* PsaiScreenGetFrame(std::int32_t screen) { return PsaiGetGuiServices().screenFrame(screen); }

void PsaiScreenRefresh(const LcdFrameDescriptor*) { PsaiGetGuiServices().repaintScreen(0); }
