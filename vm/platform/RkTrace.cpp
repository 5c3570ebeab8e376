#include <cstdarg>
#include <cstdio>

#include "vm/platform/Psai.h"
#include "vm/platform/RkPlatformServices.h"
#include "vm/platform/RkPorting.h"

namespace {

std::int32_t traceMutex = -1;
char traceBuffer[kPortTraceBufferSize];

}  // namespace

std::int32_t RkTraceInitialize() {
  traceMutex = PsaiMutexCreate();
  return traceMutex < 0 ? -1 : 0;
}

void RkTraceFinalize() {
  if (traceMutex < 0) return;
  PsaiMutexDelete(traceMutex);
  traceMutex = -1;
}

std::int32_t nxc_printf(const char* format, ...) {
  if (PsaiMutexGet(traceMutex) != PSAI_OK) {
    GetRkPlatformServices().TraceOutput("ERROR: nxc_printf failed cause by PsaiMutexGet() error.\n");
    return -1;
  }
  std::int32_t result = 0;
  if (!format) {
    result = -1;
  } else {
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(traceBuffer, sizeof traceBuffer, format, arguments);
    va_end(arguments);
    if (length < 0) {
      result = -2;
    } else if (length >= kPortTraceBufferSize) {
      result = -3;
    } else if (GetRkPlatformServices().TraceOutput(traceBuffer) < 0) {
      result = -4;
    }
  }
  PsaiMutexRelease(traceMutex);
  return result;
}
