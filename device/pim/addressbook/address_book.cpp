/*
 * Reads, checks, searches and writes address entries kept as CSV records. Load passes over each
 * record twice: ValidateAddressLine consumes it, the stream is set back, and ReadFromCsv fills an
 * entry whose id is the record's number. Searches walk m_entries in storage order, while ListIds
 * and Save sort by id first. Save fills unused ids with empty records, so that a reload gives each
 * stored entry the same id. RemoveById and Replace set m_changed; writing to an entry's public
 * fields does not.
 */
#include "device/pim/addressbook/address_book.h"

#include <algorithm>
#include <cstring>

#include "device/pim/codec/csv_text.h"
#include "device/pim/codec/file_replace.h"
#include "device/pim/codec/mail_codec.h"
#include "device/pim/codec/string_output_stream.h"
#include "device/pim/codec/utf16_text.h"
#include "input_streams.h"
#include "interp/charset/sjis_mapping.h"
#include "output_streams.h"

namespace pim {

namespace {

// Zero-based field positions in a record. Columns 2 to 4 are phone numbers and 5 to 7 mail
// addresses; only the first of each has a name, and setColumn relies on these boundaries.
enum AddressColumn {
  kColumnName = 0,
  kColumnKana = 1,
  kColumnFirstPhone = 2,
  kColumnFirstMail = 5,
  kColumnPhoto = 8,
  kColumnAccuracy = 9,
  kColumnGeodeticDatum = 10,
  kColumnLatitude = 11,
  kColumnLongitude = 12,
  kColumnGroup = 13,
  kColumnSecret = 14,
};

// An empty string passes too.
bool allDigits(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string digitsOf(const std::string& s) {
  std::string digits;
  for (char c : s)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

// Writes exactly the given number of fields: a short list is padded with empty fields so that the
// columns after it keep their positions, and items beyond the count are left out.
void writeListColumns(COutputStream& out, const std::vector<std::string>& list, int columns) {
  for (int i = 0; i < columns; ++i) {
    if (static_cast<std::size_t>(i) < list.size()) WriteCsvQuoted(out, list[static_cast<std::size_t>(i)]);
    else out.WriteCsvField("", 0);
  }
}

// Each text counts its UTF-16 length plus one, and the whole list one more. Lengths 17 and 13 give
// 18 + 14 + 1 = 33; a list without text gives 0, not 1.
int listSize(const std::vector<std::string>& list, int count) {
  int sum = 0;
  for (int i = 0; i < count && static_cast<std::size_t>(i) < list.size(); ++i) {
    const int length = Utf16LengthOf(list[static_cast<std::size_t>(i)]);
    if (length <= 0) break;
    sum += length + 1;
  }
  return sum ? sum + 1 : 0;
}

void writeList(const std::vector<std::string>& list, int count, CStringListStream& out) {
  for (int i = 0; i < count && static_cast<std::size_t>(i) < list.size(); ++i)
    out.WriteCountedString(list[static_cast<std::size_t>(i)]);
}

// One span of byte values, both ends included, that answers to key. A key may own several spans:
// 0xC0 covers 0xC0 to 0xC4 and also 0xAF.
struct KanaRange {
  unsigned char key;
  unsigned char first;
  unsigned char last;
};

// The rows of the half-width katakana syllabary and the two classes of other keys.
const KanaRange kKanaRanges[] = {
  {0xB1, 0xB1, 0xB5}, {0xB1, 0xA7, 0xAB}, {0xB6, 0xB6, 0xBA}, {0xBB, 0xBB, 0xBF}, {0xC0, 0xC0, 0xC4},
  {0xC0, 0xAF, 0xAF}, {0xC5, 0xC5, 0xC9}, {0xCA, 0xCA, 0xCE}, {0xCF, 0xCF, 0xD3}, {0xD4, 0xD4, 0xD6},
  {0xD4, 0xAC, 0xAE}, {0xD7, 0xD7, 0xDB}, {0xDC, 0xDC, 0xDD}, {'A', '0', '9'},    {'A', 'A', 'Z'},
  {'A', 'a', 'z'},    {'*', 0x20, 0x2F},  {'*', 0x3A, 0x40},  {'*', 0x5B, 0x60},  {'*', 0x7B, 0x7F},
  {'*', 0xA1, 0xA5},  {'*', 0xB0, 0xB0},  {'*', 0xDE, 0xDF},
};

}  // namespace

// Half-width katakana are single bytes in Shift_JIS, so a lead byte shows double-byte text, which
// is refused. An empty text passes.
int ValidateKanaText(const std::string& kana) {
  for (unsigned char c : kana)
    if (quor::isSjisLeadByte(c)) return kBadKanaText;
  return 0;
}

int ValidatePhoneNumber(const std::string& number) {
  static const char kAllowed[] = "0123456789#*P-()+,";
  // strchr also finds the terminator of kAllowed, so a NUL byte inside the number has to be
  // refused separately.
  for (char c : number)
    if (c == '\0' || !std::strchr(kAllowed, c)) return kBadPhoneNumber;
  return 0;
}

int ValidatePhotoFileName(const std::string& name) {
  if (name.empty()) return 0;
  // The last dot counts, so "a.b.jpg" is judged by ".jpg". A name without a dot fails, while an
  // empty one has already passed as no photo.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return kBadPhotoFileName;
  const std::string extension = name.substr(dot);
  for (const char* allowed : {".png", ".pnz", ".jpg", ".jpe", ".jpeg", ".jpz"})
    if (EqualsNoCase(extension, allowed)) return 0;
  return kBadPhotoFileName;
}

// A bad phone number returns at once, so its code wins over a kana or photo error in the same
// record. On return the stream may stand in the middle of the record, so the caller must
// reposition it.
int ValidateAddressLine(CInputStream& in) {
  std::string kana, photo;
  for (int column = 0; column < kAddressColumnCount && !in.IsEof(); ++column) {
    bool endOfRecord = false;
    const std::string field = in.ReadCsvField(&endOfRecord);
    if (column >= kColumnFirstPhone && column < kColumnFirstMail && !field.empty()) {
      const int result = ValidatePhoneNumber(field);
      if (result) return result;
    }
    if (column == kColumnKana) kana = field;
    if (column == kColumnPhoto) photo = field;
    if (endOfRecord) break;
  }
  if (const int result = ValidateKanaText(kana)) return result;
  return ValidatePhotoFileName(photo);
}

bool KanaBelongsToRow(unsigned char firstKanaByte, unsigned char key) {
  for (const KanaRange& range : kKanaRanges)
    if (range.key == key && firstKanaByte >= range.first && firstKanaByte <= range.last) return true;
  return false;
}

void CAddressBookEntry::setColumn(int column, const std::string& text) {
  switch (column) {
    case kColumnName: m_name = text; break;
    case kColumnKana: m_kana = text; break;
    case kColumnPhoto: m_photo = text; break;
    case kColumnAccuracy: m_accuracy = text; break;
    case kColumnGeodeticDatum: m_geodeticDatum = text; break;
    case kColumnLatitude: m_latitude = text; break;
    case kColumnLongitude: m_longitude = text; break;
    // A group that is not all digits is stored as "0" ("12a" becomes "0"); an empty one stays
    // empty and belongs to no group. IsInGroup depends on this for its conversion.
    case kColumnGroup: m_group = (text.empty() || allDigits(text)) ? text : "0"; break;
    case kColumnSecret: m_secret = text; break;
    default:
      // Only columns 2 to 7 get here. Empty fields are skipped, so the lists have no holes: a
      // number found only in the second phone column is written back in the first.
      if (text.empty()) break;
      if (column < kColumnFirstMail) AddPhoneNumber(text);
      else AddMailAddress(text);
      break;
  }
}

// The phone and mail lists are appended to, not replaced, so the entry has to start with empty
// lists.
void CAddressBookEntry::ReadFromCsv(CInputStream& in) {
  bool endOfRecord = false;
  for (int column = 0; column < kAddressColumnCount && !endOfRecord && !in.IsEof(); ++column)
    setColumn(column, in.ReadCsvField(&endOfRecord));
  // Fields past the last column are dropped, so that every later line keeps its id.
  while (!endOfRecord && !in.IsEof()) in.ReadCsvField(&endOfRecord);
}

// The order must match AddressColumn. Three phone and three mail columns make the 15 fields that
// ReadFromCsv expects; other counts shift the photo and everything after it.
void CAddressBookEntry::WriteAsCsv(COutputStream& out, int phoneColumns, int mailColumns) const {
  WriteCsvQuoted(out, m_name);
  WriteCsvQuoted(out, m_kana);
  writeListColumns(out, m_phoneNumbers, phoneColumns);
  writeListColumns(out, m_mailAddresses, mailColumns);
  WriteCsvQuoted(out, m_photo);
  WriteCsvBare(out, m_accuracy);
  WriteCsvQuoted(out, m_geodeticDatum);
  WriteCsvBare(out, m_latitude);
  WriteCsvBare(out, m_longitude);
  WriteCsvQuoted(out, m_group);
  WriteCsvQuoted(out, m_secret);
  out.EndCsvRecord();
}

int CAddressBookEntry::AddPhoneNumber(const std::string& number) {
  const int result = ValidatePhoneNumber(number);
  if (result == 0) m_phoneNumbers.push_back(number);
  return result;
}

void CAddressBookEntry::WritePhoneNumbers(int count, CStringListStream& out) const {
  writeList(m_phoneNumbers, count, out);
}

void CAddressBookEntry::WriteMailAddresses(int count, CStringListStream& out) const {
  writeList(m_mailAddresses, count, out);
}

int CAddressBookEntry::GetNameSize() const { return Utf16SizeWithTerminator(m_name); }
int CAddressBookEntry::GetKanaSize() const { return Utf16SizeWithTerminator(m_kana); }
int CAddressBookEntry::GetPhoneListSize(int count) const { return listSize(m_phoneNumbers, count); }
int CAddressBookEntry::GetMailListSize(int count) const { return listSize(m_mailAddresses, count); }

// The emptiness test must come first, since only the first kana byte picks the row.
bool CAddressBookEntry::IsInKanaRow(unsigned char key) const {
  return !m_kana.empty() && KanaBelongsToRow(static_cast<unsigned char>(m_kana[0]), key);
}

// Reducing both sides lets "0312345678" find "(03)1234-5678". A leading plus is dropped as well,
// but a country code still counts as digits.
bool CAddressBookEntry::HasPhoneNumber(const std::string& number) const {
  const std::string wanted = digitsOf(number);
  return std::any_of(m_phoneNumbers.begin(), m_phoneNumbers.end(),
                     [&wanted](const std::string& n) { return digitsOf(n) == wanted; });
}

bool CAddressBookEntry::HasMailAddress(const std::string& address) const {
  return std::find(m_mailAddresses.begin(), m_mailAddresses.end(), address) != m_mailAddresses.end();
}

bool CAddressBookEntry::IsInGroup(int group) const {
  // Nine digits, at most 999999999, fit a 32-bit int, so stoi cannot overflow. It throws on text
  // that does not start with a number, so code that sets m_group directly must keep it numeric.
  if (m_group.empty() || m_group.size() > 9) return false;
  return std::stoi(m_group) == group;
}

void CAddressBook::Clear() {
  m_entries.clear();
  m_changed = false;
}

// The book keeps ownership. The pointer stays good while other entries are added, because the
// vector holds unique_ptrs, but dies when this entry is removed, replaced or cleared.
CAddressBookEntry* CAddressBook::FindById(int id) const {
  for (const auto& entry : m_entries)
    if (entry->m_id == id) return entry.get();
  return nullptr;
}

bool CAddressBook::RemoveById(int id) {
  const auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const auto& e) { return e->m_id == id; });
  if (it == m_entries.end()) return false;
  m_entries.erase(it);
  m_changed = true;
  return true;
}

// Also adds an entry whose id is new. The entry goes to the end, so storage order may differ from
// id order; a null is ignored.
void CAddressBook::Replace(std::unique_ptr<CAddressBookEntry> entry) {
  if (!entry) return;
  RemoveById(entry->m_id);
  m_entries.push_back(std::move(entry));
  m_changed = true;
}

// Ids start at 1, and gaps are filled first: with 1, 3 and 4 taken the answer is 2.
int CAddressBook::GetFirstFreeId() const {
  for (int id = 1;; ++id)
    if (!FindById(id)) return id;
}

int CAddressBook::ListIds(bool ascending, int maximum, int* ids) const {
  std::vector<int> visible;
  for (const auto& entry : m_entries)
    if (!entry->IsSecret()) visible.push_back(entry->m_id);
  // Sorting comes before the cut at maximum, so ids 1, 4, 5, 6 in descending order with a maximum
  // of 2 give 6, 5. The ids array needs room for maximum values.
  std::sort(visible.begin(), visible.end());
  if (!ascending) std::reverse(visible.begin(), visible.end());
  int stored = 0;
  for (int id : visible) {
    if (stored >= maximum) break;
    ids[stored++] = id;
  }
  return stored;
}

void CAddressBook::ListByGroup(int group, std::vector<CAddressBookEntry*>& out) const {
  for (const auto& entry : m_entries)
    if (entry->IsInGroup(group)) out.push_back(entry.get());
}

void CAddressBook::ListByKanaRow(unsigned char key, std::vector<CAddressBookEntry*>& out) const {
  for (const auto& entry : m_entries)
    if (entry->IsInKanaRow(key)) out.push_back(entry.get());
}

CAddressBookEntry* CAddressBook::FindByPhoneNumber(const std::string& number) const {
  for (const auto& entry : m_entries)
    if (entry->HasPhoneNumber(number)) return entry.get();
  return nullptr;
}

CAddressBookEntry* CAddressBook::FindByMailAddress(const std::string& address) const {
  for (const auto& entry : m_entries)
    if (entry->HasMailAddress(address)) return entry.get();
  return nullptr;
}

int CAddressBook::Load(CInputStream& in, int maximumLines) {
  // A book that already has entries is left as it is, and nothing is read from the stream.
  if (!m_entries.empty()) return 0;
  Clear();
  for (int id = 1; id <= maximumLines && !in.IsEof(); ++id) {
    const std::int64_t lineStart = in.Tell();
    if (const int result = ValidateAddressLine(in)) return result;
    // Needs a seekable stream: the check has consumed the fields that ReadFromCsv must now read
    // again.
    in.Seek(CInputStream::begin, lineStart);
    auto entry = std::make_unique<CAddressBookEntry>(id);
    entry->ReadFromCsv(in);
    // An empty record stores nothing but still uses up its id, so the entry after a blank second
    // line gets id 3.
    if (!entry->IsEmpty()) m_entries.push_back(std::move(entry));
  }
  m_changed = false;
  return 0;
}

int CAddressBook::Save(COutputStream& out, int phoneColumns, int mailColumns) {
  std::vector<const CAddressBookEntry*> sorted;
  for (const auto& entry : m_entries) sorted.push_back(entry.get());
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->m_id < b->m_id; });
  int lastId = 0;
  for (const CAddressBookEntry* entry : sorted) {
    // For a single entry with id 3, gap runs over 1 and 2 and writes two empty records before it.
    for (int gap = lastId + 1; gap < entry->m_id; ++gap) out.EndCsvRecord();
    entry->WriteAsCsv(out, phoneColumns, mailColumns);
    lastId = entry->m_id;
  }
  m_changed = false;
  return lastId;
}

bool CAddressBook::SaveToFile(const std::string& path, int phoneColumns, int mailColumns) {
  CStringOutputStream out;
  // Save clears m_changed before the file is written, so the earlier value is kept and put back if
  // the replacement fails.
  const bool changed = m_changed;
  Save(out, phoneColumns, mailColumns);
  if (ReplaceFileThroughScratch(path, out.Text(), PsaiFileKind::kAddressBook)) return true;
  m_changed = changed;
  return false;
}

}  // namespace pim
