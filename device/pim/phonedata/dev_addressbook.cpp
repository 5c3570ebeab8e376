// The address-book store layer: the PFAddrBook operations on the process-wide book and
// the porting functions that convert between the natives' UTF-16 records and the book's
// Shift_JIS texts. The book is loaded on open and saved, when changed, on close,
// through a scratch file. A file that stops loading at a bad line keeps that line and
// the rest: the save writes them back behind the loaded entries (their ids stay taken).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "device/pim/addressbook/address_book.h"
#include "device/pim/codec/file_replace.h"
#include "device/pim/codec/string_output_stream.h"
#include "device/pim/codec/utf16_text.h"
#include "device/pim/phonedata/phone_data.h"
#include "device/pim/phonedata/phone_data_stores.h"
#include "input_streams.h"
#include "interp/charset/string_conversion.h"
#include "interp/charset/work_buffer.h"
#include "output_streams.h"
#include "project_data.h"
#include "vm/platform/log/emu_log.h"

namespace quor {

namespace {

constexpr const char* kModule = "dev_addressbook";
// The book stores three phone and three mail columns. This number caps what writeList and listSize
// give out, what sjisList takes in, and the columns that save writes.
constexpr int kListColumns = 3;
// Limits in Shift_JIS bytes, terminator not counted, at which createChecked cuts incoming texts.
// The name limit serves the kana as well.
constexpr std::int32_t kNameBytes = 64, kPhoneBytes = 32, kMailBytes = 128;

struct Book {
  pim::CAddressBook model;
  // After a load that stopped at a bad line: that line's id and the file from it on,
  // which a save writes back behind the entries before it.
  std::int32_t unreadFromId = 0;
  // Raw bytes, set and cleared together with unreadFromId, so it is empty while that field is 0.
  std::string unreadRest;
};

// Built on first use and alive until the process ends. Callers must hold lock(), because neither
// the model nor the two unread fields guard themselves.
Book& book() {
  static Book b;
  return b;
}

// The mutex has to be recursive, since entry points call one another while holding it. The worker
// of PFAddrBookGetElements, for instance, locks and then calls PFAddrBookGetElementCount, which
// locks again on the same thread.
std::recursive_mutex& lock() { return PhoneDataStoreLock(kPimAddressBook); }

// Wraps an operation with this module's name. The default onThrow of -1 is replaced where a caller
// expects another code, as PFAddrBookDataOpen does with kPimOpenFailed.
template <typename Body>
std::int32_t traced(const char* operation, std::int32_t initial, Body body, std::int32_t onThrow = -1) {
  return PhoneDataTraced(kModule, operation, initial, body, onThrow);
}

// Creates a missing file. A failure names the file and the cause for the application.
bool readFile(const std::string& path, std::string& bytes) {
  if (PsaiHostFileRead(path, PsaiFileKind::kAddressBook, &bytes, true)) return true;
  PhoneDataSetFailure("cannot read " + path + ": " + PsaiHostFileFailure(errno));
  return false;
}

// The book's file written; a failure names the file and the cause for the application.
bool written(const std::string& path, bool replaced) {
  // The argument is the direct result of the write, because errno is read here and another library
  // call in between could overwrite it.
  if (!replaced) PhoneDataSetFailure("cannot write " + path + ": " + PsaiHostFileFailure(errno));
  return replaced;
}

// The offset of the first line that fails the checks (the file's size when none does)
// and its id; *refusal the reader's code for it.
std::size_t firstBadLine(const std::string& bytes, std::int32_t* id, int* refusal) {
  CMemoryInputStream in = CMemoryInputStream::FromString(bytes);
  // The id is the position of the record in the file, counted from 1, so the id of a refused line
  // is one more than the number of records before it.
  for (*id = 1; *id <= kPimMaxElements && !in.IsEof(); ++*id) {
    const std::int64_t lineStart = in.Tell();
    if ((*refusal = pim::ValidateAddressLine(in)) != 0) return static_cast<std::size_t>(lineStart);
    // Validation has moved the stream, so it goes back to the line start and the record is read
    // once more into a throwaway entry. That leaves the stream at the next record even when a
    // quoted field holds a line break.
    in.Seek(CInputStream::begin, lineStart);
    pim::CAddressBookEntry scratch;
    scratch.ReadFromCsv(in);
  }
  // Here *id is one past the last record read and means nothing as a bad line, so callers must
  // compare the returned offset with the size before they use it.
  return bytes.size();
}

// The reader's refusal of a line in words.
const char* badLineReason(int refusal) {
  switch (refusal) {
    case pim::kBadKanaText: return "its kana holds a character that is not half-width";
    case pim::kBadPhoneNumber: return "a phone number holds a character other than 0-9 # * P - ( ) + ,";
    case pim::kBadPhotoFileName: return "its photo file name does not end in .png, .pnz, .jpg, .jpe, .jpeg or .jpz";
    default: return "it is not an address-book line";
  }
}

// A line the reader does not take: the book shows the entries before it and keeps the file
// from it on as it is; the log names the file, the line and why.
void reportBadLine(const std::string& path, const std::string& bytes, std::size_t at, int refusal) {
  const auto line = 1 + std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n');
  EmuLogError(kModule, 0,
              "address book %s: line %lld does not load (%s); it and the lines after it are kept as they are",
              path.c_str(), static_cast<long long>(line), badLineReason(refusal));
}

// Success is reported as kPimAddressBook rather than kPimOk, and count() and AddrBookGetRestCount
// compare against that value. The caller must hold the lock.
std::int32_t open() {
  // Drops the failure text of an earlier operation, so that a text found afterwards belongs to
  // this one.
  PhoneDataSetFailure({});
  // A second open must not reload, since that would throw away changes that close has not yet
  // saved.
  if (PhoneDataIsOpen(kPimAddressBook)) return kPimAlreadyOpen;
  std::string bytes;
  if (!readFile(PhoneDataProjectPath(kPathAddressBook), bytes)) return kPimOpenFailed;
  Book& b = book();
  // Cleared only after the file was read, and before loading, so entries of an earlier book cannot
  // mix with the new ones.
  b.model.Clear();
  std::int32_t badId = 0;
  int refusal = 0;
  const std::size_t bad = firstBadLine(bytes, &badId, &refusal);
  if (bad < bytes.size()) reportBadLine(PhoneDataProjectPath(kPathAddressBook), bytes, bad, refusal);
  // Ids start at 1, which leaves 0 free to mean that the whole file was loaded. Both fields are
  // assigned on either outcome, so nothing of an earlier partial load stays behind.
  b.unreadFromId = bad < bytes.size() ? badId : 0;
  b.unreadRest = bad < bytes.size() ? bytes.substr(bad) : std::string();
  const std::string loaded = bytes.substr(0, bad);  // the stream reads it in place
  CMemoryInputStream in = CMemoryInputStream::FromString(loaded);
  b.model.Load(in, kPimMaxElements);
  // The flag is set last. A failed read or an exception while loading therefore leaves the book
  // closed, and a later open starts afresh.
  PhoneDataSetOpen(kPimAddressBook, true);
  return kPimAddressBook;
}

// The saved entries, then (after a partial load) the unread rest of the file from its line.
bool save() {
  Book& b = book();
  // An unchanged book is not written, so merely opening and closing it leaves the file alone.
  if (!b.model.IsChanged()) return true;
  const std::string path = PhoneDataProjectPath(kPathAddressBook);
  if (path.empty()) return false;
  // With no unread lines the model writes the file by itself. The code below is needed only when
  // raw text has to follow the entries.
  if (b.unreadFromId == 0) return written(path, b.model.SaveToFile(path, kListColumns, kListColumns));
  EmuLogInfo(kModule, 0, "address file kept from line %d on: it holds a line that does not load", b.unreadFromId);
  pim::CStringOutputStream out;
  // Records, not lines: a quoted field may hold a line break.
  std::int32_t records = b.model.Save(out, kListColumns, kListColumns);
  // Ids follow from the position in the file, so empty records fill the gap up to the unread line.
  // With unreadFromId 5 and three records written, one empty record is added and the kept line is
  // the fifth record again. Without this the kept lines would move to lower ids on the next load.
  while (records < b.unreadFromId - 1) {
    out.EndCsvRecord();
    ++records;
  }
  // Entries and kept bytes are joined into one text first and replace the file in one step, so the
  // kept lines are not left out of a half-finished save.
  return written(path, pim::ReplaceFileThroughScratch(path, out.Text() + b.unreadRest, PsaiFileKind::kAddressBook));
}

// Closing a book that is not open counts as success. The caller must hold the lock.
std::int32_t close() {
  PhoneDataSetFailure({});
  if (!PhoneDataIsOpen(kPimAddressBook)) return kPimOk;
  std::int32_t result = kPimOk;
  // An exception from saving is turned into a result here. If it left the function, the reset
  // below would be skipped and the book would stay open.
  try {
    if (!save()) result = kPimFailed;
  } catch (const std::exception&) {
    result = kPimFailed;
  }
  // Reset whether or not the save worked, so unsaved changes are gone after a failed one and the
  // caller learns of it only through the result.
  book().model.Clear();
  book().unreadFromId = 0;
  book().unreadRest.clear();
  PhoneDataSetOpen(kPimAddressBook, false);
  return result;
}

// The ids an added entry can still take: after a partial load only those below the first
// line that did not load, since the lines from there on keep theirs.
std::int32_t freeIds() {
  const Book& b = book();
  if (b.unreadFromId == 0) return kPimMaxElements - static_cast<std::int32_t>(b.model.GetCount());
  std::int32_t below = 0;
  // Counts the taken ids below the unread line. With unreadFromId 5 and entries 1 and 3 the count
  // is 2, and 5 - 1 - 2 leaves two free ids, 2 and 4.
  for (std::int32_t id = 1; id < b.unreadFromId; ++id) below += b.model.FindById(id) != nullptr;
  return std::max(0, b.unreadFromId - 1 - below);
}

// Works on a closed book too by opening it for the moment. A book that cannot be opened counts as
// 0.
std::int32_t count() {
  if (PhoneDataIsOpen(kPimAddressBook)) return static_cast<std::int32_t>(book().model.GetCount());
  if (open() != kPimAddressBook) return 0;
  // Has to be read before close(), which empties the model.
  std::int32_t n = static_cast<std::int32_t>(book().model.GetCount());
  close();
  return n;
}

// Null when there is no current project, so callers must test it. The pointer leads into the
// project and is fetched anew for each use instead of being kept.
const AddressSupport* addressSupport() {
  CProjectData* project = GetCurrentProject();
  return project ? &project->m_handset.m_addressSupport : nullptr;
}

// The book's first three texts of a list as UTF-16, each terminated, closed by one more.
bool writeList(const std::vector<std::string>& texts, Utf16Text& out) {
  // The position in UTF-16 units. For "ab" and "c" the texts take 3 and 2 units with their
  // terminators, the closing zero goes to index 5, and the buffer needs 6 units, the same figure
  // that listSize gives.
  std::int32_t used = 0;
  for (std::size_t i = 0; i < texts.size() && i < kListColumns; ++i) {
    int written = 0;
    const int need = pim::Utf16LengthOf(texts[i]) + 1;
    // The extra 1 keeps room for the closing zero. The test for need <= 0 catches a length that
    // came back negative.
    if (need <= 0 || used + need + 1 > out.size) return false;
    if (!pim::StringToUtf16(texts[i], out.text + used, out.size - used, &written)) return false;
    used += written;
  }
  // Matters for an empty list, where the loop has checked nothing and the closing zero still needs
  // one unit.
  if (used + 1 > out.size) return false;
  out.text[used] = 0;
  return true;
}

// The units writeList needs for the same texts; the two must stay in step, because callers size
// their buffers with this one.
std::int32_t listSize(const std::vector<std::string>& texts) {
  std::int32_t total = 0;
  for (std::size_t i = 0; i < texts.size() && i < kListColumns; ++i) total += pim::Utf16LengthOf(texts[i]) + 1;
  // A list with no texts gives 0 instead of 1 for a lone closing zero, and readEntry leaves out a
  // list whose size is 0.
  return total > 0 ? total + 1 : 0;
}

// strtol reads leading digits and gives 0 when there are none, so an empty column becomes 0 and
// "12x" becomes 12.
std::int32_t textNumber(const std::string& text) { return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10)); }

// Fills the caller's record from a stored entry. It stops at the first text that fails, so after a
// failure the record may be partly filled and its contents should not be used.
std::int32_t readEntry(const pim::CAddressBookEntry& entry, AddrBookElementData* r) {
  r->id = entry.m_id;
  for (auto [pair, text] : {std::pair{&r->name, &entry.m_name}, std::pair{&r->kana, &entry.m_kana}}) {
    // A size of 0 or less means the caller does not want this text. It is passed over before the
    // pointer is looked at, so a null pointer is an error only together with a positive size.
    if (pair->size <= 0) continue;
    if (!pair->text) return kPimInvalidArgument;
    int written = 0;
    if (!pim::StringToUtf16(*text, pair->text, pair->size, &written)) return kPimFailed;
  }
  for (auto [pair, texts] : {std::pair{&r->phones, &entry.m_phoneNumbers}, std::pair{&r->mails, &entry.m_mailAddresses}}) {
    if (pair->size <= 0) continue;
    if (!pair->text) return kPimInvalidArgument;
    if (!writeList(*texts, *pair)) return kPimFailed;
  }
  // Photo and datum are written into arrays of fixed size inside the record, so there is no size
  // or pointer from the caller to check.
  int written = 0;
  if (!pim::StringToUtf16(entry.m_photo, r->photo, kAddrPhotoUnits, &written) ||
      !pim::StringToUtf16(entry.m_geodeticDatum, r->datum, kAddrDatumUnits, &written))
    return kPimFailed;
  std::int32_t group = textNumber(entry.m_group);
  // The file may hold a number outside the known groups; a stored 12 is reported as 0, so the
  // caller gets a group between 0 and 10.
  r->group = group >= 0 && group <= 10 ? group : 0;
  r->secret = entry.IsSecret() ? 1 : 0;
  r->accuracy = textNumber(entry.m_accuracy);
  r->latitude = textNumber(entry.m_latitude);
  r->longitude = textNumber(entry.m_longitude);
  return kPimOk;
}

// The ids a search finds, ascending, secret entries dropped.
std::vector<std::int32_t> searchIds(std::int32_t kind, const std::string& key) {
  std::vector<pim::CAddressBookEntry*> found;
  const pim::CAddressBook& model = book().model;
  // Another kind matches no case and leaves the result empty, which the caller sees as nothing
  // found rather than as an error.
  switch (kind) {
    // The group search takes its key as decimal digits, while the kana search below looks at the
    // first byte alone, or 0 for an empty key.
    case 0: model.ListByGroup(textNumber(key), found); break;
    case 1: model.ListByKanaRow(static_cast<unsigned char>(key.empty() ? 0 : key[0]), found); break;
    // Phone and mail lookups give one entry at most. A null for no match is pushed as well and is
    // dropped by the loop below.
    case 2: found.push_back(model.FindByPhoneNumber(key)); break;
    case 3: found.push_back(model.FindByMailAddress(key)); break;
  }
  std::vector<std::int32_t> ids;
  for (pim::CAddressBookEntry* entry : found)
    if (entry && !entry->IsSecret()) ids.push_back(entry->m_id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The text ends at its first zero byte or at its stated size, whichever comes first, so it need
// not be terminated. The result is then cut to limit bytes: 70 bytes with a limit of 64 keep the
// first 64.
std::string sjisOf(const SjisText& text, std::int32_t limit) {
  if (!text.text || text.size <= 0) return std::string();
  std::string s(text.text, strnlen(text.text, static_cast<std::size_t>(text.size)));
  return s.substr(0, static_cast<std::size_t>(limit));
}

// The first three non-empty texts of a NUL-separated Shift_JIS list.
std::vector<std::string> sjisList(const SjisText& list, std::int32_t limit) {
  std::vector<std::string> texts;
  if (!list.text || list.size <= 0) return texts;
  std::int32_t at = 0;
  // For "090\0110\0\0" with size 9 the offset goes 0, 4, 8. At 8 the length is 0, which ends the
  // list with two texts.
  while (at < list.size && texts.size() < kListColumns) {
    std::size_t length = strnlen(list.text + at, static_cast<std::size_t>(list.size - at));
    if (length == 0) break;
    texts.push_back(std::string(list.text + at, length).substr(0, static_cast<std::size_t>(limit)));
    // Steps by the full length and not by the cut one, so the next text is found at its true start
    // even after an overlong text.
    at += static_cast<std::int32_t>(length) + 1;
  }
  return texts;
}

std::string upperAscii(std::string text) {
  // toupper is undefined for negative values, and Shift_JIS lead bytes are negative where char is
  // signed, hence the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The id of the entry that the latest create call added, or -1 if that call failed. It is read
// through AddrBookLastCreatedId and guarded by the book lock.
std::int32_t lastCreatedId = -1;

// Checks the whole record before it touches the model, so a refused record leaves the book as it
// was. The checks run in a fixed order and the first that fails decides the code, which means that
// moving one changes what a caller sees for a record with several errors.
std::int32_t createChecked(const SjisAddrBookElementData& r) {
  PhoneDataSetFailure({});
  pim::CAddressBook& model = book().model;
  std::int32_t id = r.id;
  if (id >= kPimMaxElements) return -300;
  const std::int32_t reservedFrom = book().unreadFromId;  // lines a partial load left unread
  // With unread lines from id 5 on, a request for id 5 or above is refused just like an id in use,
  // while a free id 4 is accepted. Taking a reserved id would clash with the kept lines on saving.
  if (id >= 1 && (model.FindById(id) || (reservedFrom > 0 && id >= reservedFrom))) return -311;
  // An id of 0 or below asks for the lowest free id.
  if (id <= 0) {
    id = model.GetFirstFreeId();
    if (reservedFrom > 0 && id >= reservedFrom && id < kPimMaxElements)
      EmuLogInfo(kModule, 0, "address book full: ids from %d on belong to the file's lines that did not load",
                 reservedFrom);
    // Two ways to be full: no id is left below kPimMaxElements, or the first free one already
    // belongs to the unread lines. The second can happen while the book holds few entries.
    if (id >= kPimMaxElements || (reservedFrom > 0 && id >= reservedFrom)) {
      PhoneDataSetFailure(id >= kPimMaxElements
                              ? "the address book is full (it holds its most, " + std::to_string(kPimMaxElements - 1) +
                                    " entries)"
                              : "the address book is full: the ids from " + std::to_string(reservedFrom) +
                                    " on belong to the file's lines that did not load");
      return kPimFull;
    }
  }
  // From here on the code works with its own strings, so the caller may free the record's buffers
  // as soon as the call returns.
  const std::string name = sjisOf(r.name, kNameBytes), kana = sjisOf(r.kana, kNameBytes);
  if (pim::ValidateKanaText(kana) != 0) return pim::kBadKanaText;
  const std::vector<std::string> phones = sjisList(r.phones, kPhoneBytes), mails = sjisList(r.mails, kMailBytes);
  for (const std::string& phone : phones)
    if (pim::ValidatePhoneNumber(phone) != 0) return pim::kBadPhoneNumber;
  // At least one of name, kana, phone and mail must be present. This comes after the kana and
  // phone checks, so a malformed phone number is reported as such.
  if (name.empty() && kana.empty() && phones.empty() && mails.empty()) return kPimNoAddress;
  // The length is bounded by the array, since a photo name that fills it has no terminator. The
  // datum below is read in the same way.
  const std::string photo(r.photo, strnlen(r.photo, sizeof r.photo));
  if (pim::ValidatePhotoFileName(photo) != 0) return pim::kBadPhotoFileName;
  // A negative group becomes 0, the group without an assignment; a group above 10 is refused by
  // the check that follows.
  const std::int32_t group = r.group < 0 ? 0 : r.group;
  if (AddrBookCheckGroup(group) != 0) return -305;
  if (r.secret != 0 && r.secret != 1) return -306;
  if (r.accuracy < 1) return -320;
  const std::string datum(r.datum, strnlen(r.datum, sizeof r.datum));
  // The comparison ignores case, so "wgs84" passes, but the entry keeps the spelling that was
  // given.
  const std::string upper = upperAscii(datum);
  if (upper != "WGS84" && upper != "ITRF" && upper != "TOKYO") return -321;
  // Both ends are allowed: 32400000 passes and 32400001 gives -322. The longitude is tested in the
  // same way with its own limit.
  if (r.latitude < -32400000 || r.latitude > 32400000) return -322;
  if (r.longitude < -64800000 || r.longitude > 64800000) return -323;

  auto entry = std::make_unique<pim::CAddressBookEntry>(id);
  entry->m_name = name;
  entry->m_kana = kana;
  entry->m_phoneNumbers = phones;
  entry->m_mailAddresses = mails;
  entry->m_photo = photo;
  // The entry keeps its numbers as decimal text, as in the file, and readEntry turns them back
  // with textNumber.
  entry->m_group = std::to_string(group);
  entry->m_secret.assign(1, r.secret == 1 ? '1' : '0');
  entry->m_accuracy = std::to_string(r.accuracy);
  entry->m_geodeticDatum = datum;
  entry->m_latitude = std::to_string(r.latitude);
  entry->m_longitude = std::to_string(r.longitude);
  // The model takes over the entry here, so it must not be used through this pointer afterwards.
  model.Replace(std::move(entry));
  // Set after the entry is in the model, so an exception on the way there leaves -1.
  lastCreatedId = id;
  return kPimOk;
}

// Converts up to the first zero or the given number of units, so the source array need not be
// terminated. The capacity must be at least 1, because 1 is subtracted from an unsigned value for
// the terminator.
void copyInline(const std::uint16_t* text, std::int32_t units, char* out, std::size_t capacity) {
  std::int32_t length = 0;
  while (length < units && text[length] != 0) ++length;
  std::string sjis = pim::Utf16ToSjisText(std::u16string(reinterpret_cast<const char16_t*>(text), length));
  std::size_t n = std::min(sjis.size(), capacity - 1);
  std::memcpy(out, sjis.data(), n);
  out[n] = 0;
}

}  // namespace

std::int32_t PFAddrBookDataOpen() {
  std::lock_guard<std::recursive_mutex> hold(lock());
  return traced("PFAddrBookDataOpen", kPimOk, [] { return open(); }, kPimOpenFailed);
}

std::int32_t PFAddrBookDataClose() {
  std::lock_guard<std::recursive_mutex> hold(lock());
  return traced("PFAddrBookDataClose", kPimOk, [] { return close(); });
}

std::int32_t PFAddrBookGetElementCount() {
  std::lock_guard<std::recursive_mutex> hold(lock());
  return traced("PFAddrBookGetElementCount", kPimOk, [] { return count(); });
}

std::int32_t AddrBookGetRestCount() {
  std::lock_guard<std::recursive_mutex> hold(lock());
  return traced("AddrBookGetRestCount", kPimOk, [] {
    const bool wasOpen = PhoneDataIsOpen(kPimAddressBook);
    // Uses a book that is already open and otherwise opens it for this call alone. The rest has to
    // be computed before close(), which resets unreadFromId as well as the model.
    if (!wasOpen && open() != kPimAddressBook) return kPimMaxElements;
    const std::int32_t rest = freeIds();
    if (!wasOpen) close();
    return rest;
  });
}

// Arguments are checked on the calling thread and the ids are written later by a worker. The
// caller must therefore keep list valid until the worker is done, and a result of 0 here means
// started, not finished.
std::int32_t PFAddrBookGetElements(std::int32_t start, std::int32_t count, std::int32_t* list, std::int32_t handle) {
  return traced("PFAddrBookGetElements", kPimOk, [&]() -> std::int32_t {
    if (start < 0 || count < 0 || !list) return kPimInvalidArgument;
    // Captured by value, because this function may have returned by the time the worker runs.
    return PhoneDataStartWorker(handle, [start, count, list]() -> std::int32_t {
      std::lock_guard<std::recursive_mutex> hold(lock());
      return traced("PFAddrBookGetElementsThread", kPimOk, [&] {
        // One element more than the count, so the vector has storage even for an empty book.
        std::vector<std::int32_t> ids(static_cast<std::size_t>(PFAddrBookGetElementCount()) + 1);
        std::int32_t n = book().model.ListIds(true, static_cast<int>(ids.size()), ids.data());
        return PhoneDataWriteWindow(ids.data(), n, start, count, list);
      });
    });
  });
}

// Takes ownership of key, a work buffer, on every path. It is freed at the end here when the
// search is refused or the worker does not start, and otherwise by the worker.
std::int32_t PFAddrBookSearchElements(std::int32_t kind, char* key, std::int32_t start, std::int32_t count,
                                      std::int32_t* list, std::int32_t handle) {
  std::int32_t result = traced("PFAddrBookSearchElements", kPimOk, [&]() -> std::int32_t {
    if (start < 0 || count < 0 || !list || !key) return kPimInvalidArgument;
    const AddressSupport* support = addressSupport();
    // A handset can lack the phone or mail search. Without a project there is no setting to
    // consult and the search goes ahead.
    if (kind == 2 && support && support->m_phoneSearch == 0) return kPimNotSupported;
    if (kind == 3 && support && support->m_mailSearch == 0) return kPimNotSupported;
    std::int32_t started = PhoneDataStartWorker(handle, [kind, key, start, count, list]() -> std::int32_t {
      std::int32_t value;
      {
        std::lock_guard<std::recursive_mutex> hold(lock());
        value = traced("PFAddrBookSearchElementsThread", kPimOk, [&]() -> std::int32_t {
          if (PFAddrBookGetElementCount() == 0) return 0;
          std::vector<std::int32_t> ids = searchIds(kind, key);
          return PhoneDataWriteWindow(ids.data(), static_cast<std::int32_t>(ids.size()), start, count, list);
        });
      }
      freeWorkBuffer(key);
      return value;
    });
    // The worker has its own copy of the pointer. Clearing the local one keeps the call below from
    // freeing the buffer a second time while the worker may still read it.
    if (started == 0) key = nullptr;  // the worker owns it now
    return started;
  });
  freeWorkBuffer(key);
  return result;
}

std::int32_t PFAddrBookGetElementData(std::int32_t id, AddrBookElementData* record, std::int32_t) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  return traced("PFAddrBookGetElementData", kPimOk, [&]() -> std::int32_t {
    // Two codes tell the cases apart: kPimNoSuchElement for an id outside the range, and
    // kPimNoSuchEntry for an id in range that no entry uses.
    if (id < 0 || id >= kPimMaxElements) return kPimNoSuchElement;
    if (!record) return kPimInvalidArgument;
    const pim::CAddressBookEntry* entry = book().model.FindById(id);
    if (!entry) return kPimNoSuchEntry;
    return traced("GetAddrBookData", kPimOk, [&] { return readEntry(*entry, record); });
  });
}

// The first half of a read: it reports how many UTF-16 units each text needs, terminators
// included. The caller then provides buffers of those sizes and calls PFAddrBookGetElementData.
// Nothing but the four sizes is written to the record.
std::int32_t PFAddrBookGetDataSize(std::int32_t id, AddrBookElementData* record) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  return traced("PFAddrBookGetDataSize", kPimOk, [&]() -> std::int32_t {
    if (id < 0 || id >= kPimMaxElements) return kPimNoSuchElement;
    if (!record) return kPimInvalidArgument;
    const pim::CAddressBookEntry* entry = book().model.FindById(id);
    if (!entry) return kPimNoSuchEntry;
    return traced("GetAddrBookDataSizeUni", kPimOk, [&] {
      record->name.size = pim::Utf16SizeWithTerminator(entry->m_name);
      record->kana.size = pim::Utf16SizeWithTerminator(entry->m_kana);
      record->phones.size = listSize(entry->m_phoneNumbers);
      record->mails.size = listSize(entry->m_mailAddresses);
      return kPimOk;
    });
  });
}

std::int32_t PFAddrBookExportElement(std::int32_t id, std::uint8_t* buffer) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  return traced("PFAddrBookExportElement", kPimOk, [&]() -> std::int32_t {
    if (id < 0 || id >= kPimMaxElements) return kPimNoSuchElement;
    if (!book().model.FindById(id)) return kPimNoSuchEntry;
    static constexpr char kVcard[] = "VCARD";
    // A null buffer asks for the size. sizeof counts the terminator, so the answer is 6 for the
    // five letters.
    if (!buffer) return static_cast<std::int32_t>(sizeof kVcard);
    std::memcpy(buffer, kVcard, sizeof kVcard);
    return kPimOk;
  });
}

std::int32_t PFAddrBookCreateNewElement(const SjisAddrBookElementData* record, std::int32_t size) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  // Reset before the record is looked at, so the id of an earlier entry cannot be mistaken for the
  // result of a call that failed.
  lastCreatedId = -1;
  return traced("PFAddrBookCreateNewElement", kPimOk, [&]() -> std::int32_t {
    if (!record || size == 0) return kPimFailed;
    return createChecked(*record);
  });
}

// Takes no book lock, since it reads project settings and not the book. The buffer must hold
// kAddrGroupNameUnits units.
std::int32_t PFAddrBookGetGroupName(std::int32_t group, std::uint16_t* buffer) {
  return traced("PFAddrBookGetGroupName", kPimOk, [&]() -> std::int32_t {
    if (group < 0 || group > 10 || !buffer) return kPimFailed;
    std::u16string name;
    if (group == 0) {
      name = {u'\u672A', u'\u8A2D', u'\u5B9A'};  // 未設定
    } else {
      const AddressSupport* support = addressSupport();
      // Group numbers 1 to 10 map to indexes 0 to 9. Without a project the names come from a
      // default-constructed AddressSupport.
      name = pim::SjisToUtf16Text(support ? support->m_groups[group - 1] : AddressSupport().m_groups[group - 1]);
    }
    // One unit is kept for the terminator and a longer name is cut. The copy below counts bytes,
    // two per unit.
    const std::size_t n = std::min<std::size_t>(name.size(), kAddrGroupNameUnits - 1);
    std::memcpy(buffer, name.data(), n * 2);
    buffer[n] = 0;
    return kPimOk;
  });
}

// A group is valid exactly when its name can be fetched, so the range is kept in one place; group
// 11, for example, gives -305. The name itself is thrown away.
std::int32_t AddrBookCheckGroup(std::int32_t group) {
  std::uint16_t name[kAddrGroupNameUnits];
  return PFAddrBookGetGroupName(group, name) != 0 ? -305 : 0;
}

// Meant to be called twice: with null it returns the number of groups, then with an array of that
// many elements it fills in the numbers and returns 0.
std::int32_t AddrBookGetGroupNoList(std::int32_t* list) {
  std::int32_t n = 0;
  for (std::int32_t group = 0; group <= 10; ++group) {
    if (AddrBookCheckGroup(group) != 0) continue;
    if (list) list[n] = group;
    ++n;
  }
  return list ? 0 : n;
}

std::int32_t RkNxclAddrBookSearchElements(std::int32_t type, std::int32_t kind, const std::uint16_t* key,
                                          std::int32_t start, std::int32_t count, std::int32_t* list,
                                          std::int32_t handle) {
  if (type != kPimAddressBook) return kPimNotSupported;
  char* sjisKey = nullptr;
  // A null or empty key stays null, and PFAddrBookSearchElements refuses it with
  // kPimInvalidArgument.
  if (key && key[0] != 0) {
    std::int32_t units = 0, bytes = 0;
    while (key[units] != 0) ++units;
    // The count includes the terminator, so the converted key is terminated too. The buffer passes
    // to PFAddrBookSearchElements, which sees to freeing it, so it must not be freed here.
    sjisKey = PhoneDataToSjis(key, units + 1, &bytes);
  }
  return PFAddrBookSearchElements(kind, sjisKey, start, count, list, handle);
}

std::int32_t RkNxclAddrBookCreateElement(std::int32_t type, const AddrBookElementData* record, std::int32_t size) {
  if (type != kPimAddressBook) return kPimNotSupported;
  // A null record is handed on so that the refusal comes from the create call, which also resets
  // the last created id.
  if (!record) return PFAddrBookCreateNewElement(nullptr, size);
  SjisAddrBookElementData sjis{};
  sjis.id = record->id;
  bool failed = false;
  auto convert = [&](const Utf16Text& from, SjisText& to) {
    // A text that was not given stays null, and createChecked reads that as empty.
    if (from.size <= 0 || !from.text) return;
    to.text = PhoneDataToSjis(from.text, from.size, &to.size);
    // Failure is noted instead of returned at once, so that control reaches the loop below, which
    // frees the buffers converted so far.
    if (!to.text) failed = true;
  };
  convert(record->name, sjis.name);
  convert(record->kana, sjis.kana);
  convert(record->phones, sjis.phones);
  convert(record->mails, sjis.mails);
  copyInline(record->photo, kAddrPhotoUnits, sjis.photo, sizeof sjis.photo);
  copyInline(record->datum, kAddrDatumUnits, sjis.datum, sizeof sjis.datum);
  sjis.group = record->group;
  sjis.secret = record->secret;
  sjis.accuracy = record->accuracy;
  sjis.latitude = record->latitude;
  sjis.longitude = record->longitude;
  std::int32_t result = failed ? kPimFailed : PFAddrBookCreateNewElement(&sjis, static_cast<std::int32_t>(sizeof sjis));
  // Freed after the create call, which has made its own strings from these buffers by then.
  for (SjisText* text : {&sjis.name, &sjis.kana, &sjis.phones, &sjis.mails}) freeWorkBuffer(text->text);
  return result;
}

std::int32_t AddrBookLastCreatedId() {
  std::lock_guard<std::recursive_mutex> hold(lock());
  return lastCreatedId;
}

std::int32_t RkNxclAddrBookGetGroupNoList(std::int32_t* list) { return AddrBookGetGroupNoList(list); }

std::int32_t RkNxclAddrBookGetGroupName(std::int32_t group, std::uint16_t* buffer) {
  return PFAddrBookGetGroupName(group, buffer);
}

// Closing is what writes a changed book to its file, so changes still in memory when the VM ends
// are saved by this call.
void DevAddrBookCloseAtVmEnd() { PFAddrBookDataClose(); }

}  // namespace quor
