// What a plain file system does not know of data-folder content: the container version,
// content type and headers of copyrighted files, kept in "dcf.csv" beside them (one per
// folder), and the descriptor attributes of the applications in the application folders.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// The dcf.csv of one folder, read on the first question (again on the next one when it
// could not be read). Texts are Shift_JIS.
class CDcfInfo {
 public:
  explicit CDcfInfo(std::string csvHostPath) : m_path(std::move(csvHostPath)) {}
  // -1 when the file cannot be read.
  std::int32_t GetVersion();
  std::string GetContentType();
  // Empty when the header is missing.
  std::string GetHeader(const std::string& name);

 private:
  void Load();

  std::string m_path;
  bool m_loaded = false;
  std::int32_t m_version = -1;
  std::string m_contentType;
  std::map<std::string, std::string> m_headers;
};

// Output units of an application description, without the terminator.
constexpr std::int32_t kAppDescriptionUnits = 128;

// The version's low byte; -1 for an application path, a path that does not map, or no
// readable dcf.csv.
std::int32_t RkNxclStorageGetCopyrightedVersion(const std::uint16_t* path, std::int32_t count);
// Without a buffer: the content type's length in UTF-16 units; with one of at least that
// many units: 0 after copying them. -1 for an application path, a path that does not map,
// an empty content type or a buffer too small.
std::int32_t RkNxclStorageGetCopyrightedContentType(const std::uint16_t* path, std::int32_t count,
                                                    std::uint16_t* buffer, std::int32_t capacity);
// As for the content type, but 0 (nothing copied) for a missing or empty header.
std::int32_t RkNxclStorageGetCopyrightedHeader(const std::uint16_t* path, std::int32_t count, const std::uint16_t* name,
                                               std::int32_t nameCount, std::uint16_t* buffer, std::int32_t capacity);
// Key 1 name, 2 vendor, 3 version, 4 description, 5 category of the application at path
// (ending in .jav), from the first .jad file of its folder: 0 with the value in out
// (kAppDescriptionUnits units at most, then a 0; empty when the attribute is missing);
// -12 when the folder holds no .jad file; -1 otherwise.
std::int32_t RkNxclStorageGetAppDescription(const std::uint16_t* path, std::int32_t count, std::int32_t key,
                                            std::uint16_t out[kAppDescriptionUnits + 1]);
