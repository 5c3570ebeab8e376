// libFuzzer entry over the settings file readers (properties in settings_file_checks.h).
#include <cstdlib>

#include "settings_file_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!settings_checks::CheckInput(data, size)) std::abort();
  return 0;
}
