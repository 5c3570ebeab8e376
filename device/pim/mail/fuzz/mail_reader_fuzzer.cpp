// libFuzzer entry of the mail reader.
#include "device/pim/mail/fuzz/mail_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pim::RunMailReaderFuzzInput(data, size);
  return 0;
}
