// Status codes of the archive reader and the attribute layer (0 success, negative failure).
// The installer prints them as its "(%d)" values, so the numbers are fixed.
#pragma once

#include <cstdint>

namespace quor {

constexpr std::int32_t kJadOk = 0;
constexpr std::int32_t kJadNoMemory = -1;
constexpr std::int32_t kJadReadFailure = -2;          // entry missing/unreadable, manifest missing, read failed
constexpr std::int32_t kJadBadArgument = -3;
constexpr std::int32_t kJadSyntaxError = -4;          // also the reader's "not an archive"
constexpr std::int32_t kJadNegativeLength = -5;
constexpr std::int32_t kJadNameMissing = -6;
constexpr std::int32_t kJadVendorMissing = -7;
constexpr std::int32_t kJadVersionMissing = -8;
constexpr std::int32_t kJadNoMidlet1 = -9;
constexpr std::int32_t kJadProfileMissing = -10;
constexpr std::int32_t kJadConfigurationMissing = -11;
constexpr std::int32_t kJadJarUrlMissing = -12;
constexpr std::int32_t kJadJarSizeMissing = -13;
constexpr std::int32_t kJadNameDiffers = -14;
constexpr std::int32_t kJadVendorDiffers = -15;
constexpr std::int32_t kJadVersionDiffers = -16;
constexpr std::int32_t kJadAttributeAbsent = -17;
constexpr std::int32_t kJadSharedAttributeDiffers = -18;
constexpr std::int32_t kJadOutOfRange = -19;
constexpr std::int32_t kJadOverflow = -20;
constexpr std::int32_t kJadNotFound = -21;
constexpr std::int32_t kJadNotifyUrlTooLong = -22;
constexpr std::int32_t kJadConfigurationUnsupported = -23;
constexpr std::int32_t kJadProfileUnsupported = -24;

constexpr std::int32_t kArchiveNotAnArchive = kJadSyntaxError;

// Stores a status through a pointer that may be null.
inline void omArchive_setStatus(std::int32_t* status, std::int32_t value) {
  if (status != nullptr) *status = value;
}

}  // namespace quor
