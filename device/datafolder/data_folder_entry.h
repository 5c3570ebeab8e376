// What a data-folder entry is (file or folder, type code, size, protection), the rules
// of the application folders (an application is a host folder named *.jav inside one of
// them) and the state of the memory card.
// The card's state of the run, the free sizes and the save-permission dialog come from
// the handset device layer (DataFolderDeviceServices), so a card taken out or put back
// from the event view while an application runs changes every answer at once.
#pragma once

#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct DataFolderEntryInfo {
  std::int32_t type;
  std::int32_t size;
  std::uint8_t readOnly;
  std::int32_t protectedFlag;  // copyrighted, to the Java side
};
#pragma pack(pop)

constexpr std::int32_t kDataFolderTypeFolder = 0;
constexpr std::int32_t kDataFolderTypeApplication = 25;

// A UTF-16 handset path as the host form that DataFolderMapPath takes: 0, -1 for an
// empty path, -11 for one that holds NUL or cannot be converted.
std::int32_t DataFolderHandsetPath(const std::uint16_t* units, std::int32_t count, std::string* path);

// Whether a handset name holds a character the handset refuses in names: " * : ; < > ? \ |,
// a control character, 0x7F, 0xA0, U+FFFD or a pictogram ("/" is allowed).
bool DataFolderHasInvalidChar(const std::uint16_t* units, std::int32_t count);

// The type code of a file named name (the text after its last '/').
std::int32_t DataFolderTypeOf(const std::string& name);
// The path begins with one of the six application-folder prefixes.
bool DataFolderIsAppPath(const std::string& handsetPath);
// One more than the number of '/', one less when the path ends with '/'.
std::int32_t DataFolderPathDepth(const std::string& handsetPath);
// Ends with '/' (an empty extension), or with the given lower-case extension (".jav").
bool DataFolderHasSuffix(const std::string& handsetPath, const char* extension);
// -12 when the path and every folder above it exist and none is hidden; 0 when one of
// them is hidden; -1 when one does not exist or the path does not map.
std::int32_t DataFolderCheckVisible(const std::string& handsetPath);

// What the data folders ask of the handset's device layer, which keeps the memory card's
// state of the run (inserted and removed while applications run) and owns the dialogs.
struct DataFolderDeviceServices {
  bool (*externalSupported)();
  std::int32_t (*cardState)();  // -1 without external storage, 0 out, 1 writable, 2 and 3 in but unusable
  std::int32_t (*freeSpace)(std::int32_t kind);  // 0 handset storage, 1 memory card
  // The developer's answer whether a file of size bytes may be stored at the Shift_JIS
  // handset path: 0 allowed; -18, -21, -23 or -25 as chosen; -1 cancelled; -4 no window.
  std::int32_t (*askSavePermission)(const char* sjisPath, std::int32_t size);
};
// Null puts back the fixed state below (tests, tools).
void DataFolderSetDeviceServices(const DataFolderDeviceServices* services);

// The fixed memory-card state used without device services: whether external storage is
// supported, and the card state (0 out, 1 writable, 2 write-protected, 3 not writable).
void DataFolderSetCardState(bool externalSupported, std::int32_t state);
bool DataFolderExternalSupported();
// The free sizes in bytes that the handset settings give the two stores.
void DataFolderSetFreeSpace(std::int32_t handsetFree, std::int32_t cardFree);
std::int32_t DataFolderCardState();
// 0 when external storage is supported, a card is in and its host folder exists; -1.
std::int32_t DataFolderIsCardPresent();

// Entry information of a host path: 0, or -12 for a missing entry. *hidden tells
// whether the entry is hidden (its name begins with '.').
std::int32_t DataFolderGetEntryInfo(const char* hostPath, DataFolderEntryInfo* info, bool* hidden);
// The same for a handset path inside an application folder.
std::int32_t DataFolderGetAppEntryInfo(const char* hostPath, const std::string& handsetPath, DataFolderEntryInfo* info,
                                       bool* hidden);

// 0 when the path's Shift_JIS form is shorter than 512 bytes and maps; -11; -1 empty.
std::int32_t RkNxclStorageCheckPath(const std::uint16_t* path, std::int32_t count);
// 0 with the entry; -12 none (or of the other kind, or hidden); -1.
std::int32_t RkNxclStorageGetEntryInfo(const std::uint16_t* path, std::int32_t count, DataFolderEntryInfo* info);
// Kind 0: 1. Kind 1: -20 without external storage, -12 without a card, else the state.
std::int32_t RkNxclStorageGetExternalState(std::int32_t kind);
// Kind 0 the handset storage's free size, any other kind the memory card's; -2 for
// kind 1 while no card is in.
std::int32_t RkNxclStorageGetFreeSpace(std::int32_t kind);
// Whether a new file of size bytes may be stored at path: -25 in an application folder,
// in a root or below a folder that is missing or hidden, or on a memory card in state 2
// or 3; -13 for an existing entry; -20 without external storage; -1; otherwise the
// developer's answer (see askSavePermission).
std::int32_t RkNxclStoragePrecheckStorable(const std::uint16_t* path, std::int32_t count, std::int32_t size);
// The handset property "nxcl.supports.external_storage": "true" or "false".
const char* DevPropGetSupportsExternalStorage();
