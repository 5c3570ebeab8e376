// The one landmark store of the emulated handset, the default one: at most 20 landmarks
// kept in memory in file order and mirrored in the project's landmark file (24 CSV fields
// a landmark, Shift_JIS), which is read again at every load and rewritten as a whole after
// every change, through a scratch file renamed over it.
#pragma once

#include <cstdint>
#include <string>

#include "device/location/location_records.h"

namespace quor::location {

constexpr std::int32_t kLandmarkCapacity = 20;
// The answer of an add or update whose landmark the file cannot keep as it is.
constexpr std::int32_t kLandmarkNotKept = -4;
// The answer of a load whose file is there but refused (not a regular file, or too large):
// the store then never writes over it.
constexpr std::int32_t kLandmarkFileRefused = -5;
// The answer of a change the landmark file could not take (a full disk, a size limit): the
// store is as it was, and LastLandmarkRefusal names the file and the cause.
constexpr std::int32_t kLandmarkNotWritten = -6;

struct LandmarkRecord {
  std::u16string name, description;
  CoordinatesBlock coordinates;
  AddressInfoBlock address;
};

// The landmark file of the store opened next (the open project's by default).
void SetLandmarkFileSource(std::string (*path)());

// Porting functions (VM thread). The store handle is never 0 or -1.
std::int32_t RkLocationOpenLandmarkStore(const std::u16string& name);
void RkLocationCloseLandmarkStore(std::int32_t store);
// 0, kLandmarkFileRefused or -2.
std::int32_t RkLocationLandmarkStoreBeginGetData(std::int32_t store);
std::int32_t RkLocationGetNumLandmarks(std::int32_t store);
// 0 and the landmark; -2 for an index outside the store or an unknown store.
std::int32_t RkLocationGetLandmark(std::int32_t store, std::int32_t index, LandmarkRecord* out);
// Why the landmark file cannot keep the landmark as it is, or empty when it can: the name
// must not be empty, and each text must be within its field's limit in characters (40 for
// the name) with every character in Shift_JIS. The refusal names the field and the rule.
std::string LandmarkRefusal(const LandmarkRecord& landmark);
bool LandmarkFileKeeps(const LandmarkRecord& landmark);
// The refusal of the last add, update or delete (empty when it was kept or failed otherwise).
const std::string& LastLandmarkRefusal();
// 0, kLandmarkNotKept (nothing changed; LastLandmarkRefusal says why), kLandmarkNotWritten
// (nothing changed; the same) or -2 (also after a refused load).
std::int32_t RkLocationAddLandmark(std::int32_t store, const LandmarkRecord& landmark);
std::int32_t RkLocationUpdateLandmark(std::int32_t store, std::int32_t index, const LandmarkRecord& landmark);
std::int32_t RkLocationDeleteLandmark(std::int32_t store, std::int32_t index);
std::int32_t RkLocationGetLandmarkStoreCount();
std::int32_t RkLocationGetLandmarkStoreName(std::int32_t index);

// A VM run's end closes a store left open, so that the next run can open it.
void LandmarkStoreCloseAll();

}  // namespace quor::location
