// The writer of the kill test: runs the record-store workload in the given folder and
// kills itself with SIGKILL at the n-th change the platform makes to a file (half-way
// through that write). It prints each ended commit's number, and "changes N" when it
// ran to the end.
//   rms_kill_writer FOLDER/ N
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ams/rms/tests/rms_workload.h"
#include "vm/platform/Psai.h"
#include "vm/platform/PsaiGuiServices.h"

// The platform's file functions are C++ functions: they are wrapped by their mangled names.
extern "C" {
std::int32_t __real__Z13PsaiFileWriteiPKvi(std::int32_t fd, const void* data, std::int32_t count);
PsaiResult __real__Z16PsaiFileTruncateii(std::int32_t fd, std::int32_t size);
PsaiResult __real__Z14PsaiFileRemovePKci(const char* name, std::int32_t length);
PsaiResult __real__Z14PsaiFileRenamePKciS0_i(const char* from, std::int32_t fromLength, const char* to, std::int32_t toLength);
}

namespace {

long killAt = 0;
long changes = 0;

bool killNow() { return ++changes == killAt; }

void say(const std::string& line) {
  std::string text = line + "\n";
  if (write(1, text.data(), text.size()) < 0) _exit(3);
}

}  // namespace

extern "C" {

std::int32_t __wrap__Z13PsaiFileWriteiPKvi(std::int32_t fd, const void* data, std::int32_t count) {
  if (killNow()) {
    __real__Z13PsaiFileWriteiPKvi(fd, data, count / 2);
    raise(SIGKILL);
  }
  return __real__Z13PsaiFileWriteiPKvi(fd, data, count);
}

PsaiResult __wrap__Z16PsaiFileTruncateii(std::int32_t fd, std::int32_t size) {
  if (killNow()) raise(SIGKILL);
  return __real__Z16PsaiFileTruncateii(fd, size);
}

PsaiResult __wrap__Z14PsaiFileRemovePKci(const char* name, std::int32_t length) {
  if (killNow()) raise(SIGKILL);
  return __real__Z14PsaiFileRemovePKci(name, length);
}

PsaiResult __wrap__Z14PsaiFileRenamePKciS0_i(const char* from, std::int32_t fromLength, const char* to, std::int32_t toLength) {
  if (killNow()) raise(SIGKILL);
  return __real__Z14PsaiFileRenamePKciS0_i(from, fromLength, to, toLength);
}

}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  PsaiDefaultHeadlessGui().setProjectAppFolder(argv[1]);
  killAt = std::strtol(argv[2], nullptr, 10);
  rms_test::runWorkload([](std::int32_t k) { say(std::to_string(k)); });
  say("changes " + std::to_string(changes));
  return 0;
}
