// QUOR_ADDRESS_SANITIZER is defined where the file is compiled with AddressSanitizer
// (a sanitizer build, a fuzzer, a sanitized test): gcc tells by __SANITIZE_ADDRESS__,
// clang by __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QUOR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUOR_ADDRESS_SANITIZER 1
#endif
#endif
