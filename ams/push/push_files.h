// The record format that "_pushdb" and "_alarmdb" share: entries that begin with the
// marker 00 00 and hold texts as a length byte and their bytes, and the whole-file
// reading and writing in the application folder (written beside and renamed over).
#pragma once

#include <cstdint>
#include <string>

bool PushFileRead(const char* name, std::string* bytes);  // false when the file cannot be read
bool PushFileWrite(const char* name, const std::string& bytes);

// Reads entries from the front of the bytes.
class PushRecordReader {
 public:
  explicit PushRecordReader(const std::string& bytes) : bytes_(bytes) {}
  // True when an entry marker follows (and is consumed).
  bool marker();
  bool text(std::string* out);
  bool u32(std::uint32_t* out);
  bool atEnd() const { return at_ == bytes_.size(); }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

void PushRecordMarker(std::string* out);
// False (nothing written) for a text of 256 bytes or more.
bool PushRecordText(std::string* out, const std::string& text);
void PushRecordU32(std::string* out, std::uint32_t value);
