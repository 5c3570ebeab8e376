/*
 * Keeps received and sent mail as in-memory entries over folders that hold one mail a file. A scan
 * sorts the folder's names, and the box's own name test and entry type, then the entry's own
 * validity test, decide what is listed. Saving, deleting and changing the read state all build the
 * path from the entry's folder and name, so these must follow the file on disk. Exported
 * attachments belong to their entry and are removed with it. New sent mails are placed in the
 * folder of the last successful scan, so a scan has to come first.
 */
#include "device/pim/mailbox/mail_box.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "device/pim/codec/file_replace.h"
#include "device/pim/codec/mail_codec.h"
#include "device/pim/codec/mail_date.h"
#include "output_streams.h"
#include "project_paths.h"

namespace pim {

namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool endsWith(const std::string& text, const std::string& end) {
  // The size test must come first: on a shorter text the unsigned subtraction would wrap and
  // compare would throw.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void writeLittleEndian32(COutputStream& out, std::uint32_t value) {
  // Shifting out each byte fixes the order whatever the host's own is: 5 becomes 05 00 00 00.
  const std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                                 std::uint8_t(value >> 24)};
  out.Write(bytes, 4);
}

// The last component of an attachment's name, so that the exported file stays in its folder.
std::string lastNameComponent(const std::string& name) {
  // "../../evil/pic.png" becomes "pic.png". A name that ends in a separator becomes empty, which
  // ExportAttachment replaces by a number.
  const std::size_t cut = name.find_last_of("\\/:");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

bool readWholeFile(const std::string& path, std::string& bytes) {
  return PsaiHostFileRead(path, PsaiFileKind::kMail, &bytes);
}

}  // namespace

CMailBoxEntry::~CMailBoxEntry() {
  // Failures are ignored, since a file may already be gone. Clearing the box or deleting the entry
  // ends up here too.
  for (const auto& exported : m_exported) std::remove(exported.second.c_str());
}

bool CMailBoxEntry::Load(const std::string& folder, const std::string& name) {
  std::string bytes;
  if (!readWholeFile(folder + "/" + name, bytes)) return false;
  Read(bytes);
  SetLocation(folder, name);
  return true;
}

void CMailBoxEntry::SetLocation(const std::string& folder, const std::string& name) {
  m_folder = folder;
  m_name = name;
}

bool CMailBoxEntry::Save() const {
  const std::string path = GetPath();
  // The scratch file lies in the mail folder itself, so its ".swp" ending has to stay the one that
  // both qualifies methods turn away.
  return ReplaceFileThroughScratch(path, path + ".swp", ToBytes(), PsaiFileKind::kMail);
}

void CMailBoxEntry::WriteTextBodies(COutputStream& out) const {
  const CMimePartList& body = GetBody();
  auto write = [&out](const CMimePart& part) {
    const std::string bytes = part.GetBodyBytes();
    writeLittleEndian32(out, static_cast<std::uint32_t>(bytes.size()));
    out.WriteString(bytes);
  };
  // In a multipart mail each part's own type decides. Otherwise the single part is described by
  // the mail's header, so the type is asked of the mail itself. An empty text still writes its
  // size of 0, and no count of texts is written.
  if (body.IsMultipart()) {
    for (std::size_t i = 0; i < body.GetCount(); ++i)
      if (body.GetPart(i)->GetContentType(nullptr) & kMimeTextBit) write(*body.GetPart(i));
  } else if (body.GetCount() == 1 && (GetContentType(nullptr) & kMimeTextBit)) {
    write(*body.GetPart(0));
  }
}

// Numbers start at 1 and count just the attachments: with a text, an image and a data part, number
// 2 is the third part. The result points into the mail's body and is null for a number out of
// range.
const CMimePart* CMailBoxEntry::attachment(int number) const {
  if (!GetBody().IsMultipart() || number < 1) return nullptr;
  int seen = 0;
  for (std::size_t i = 0; i < GetBody().GetCount(); ++i) {
    const CMimePart* part = GetBody().GetPart(i);
    // The order of the two tests matters, since seen may step on attachments alone.
    if (part->IsAttachment() && ++seen == number) return part;
  }
  return nullptr;
}

// Has to count by the same test as attachment(), so that 1 up to this count are exactly the
// numbers that find a part.
int CMailBoxEntry::GetAttachmentCount() const {
  if (!GetBody().IsMultipart()) return 0;
  int count = 0;
  for (std::size_t i = 0; i < GetBody().GetCount(); ++i)
    if (GetBody().GetPart(i)->IsAttachment()) ++count;
  return count;
}

void CMailBoxEntry::GetAttachmentName(int number, std::string& out) const {
  const CMimePart* part = attachment(number);
  out = part ? part->GetFileName() : std::string();
}

void CMailBoxEntry::WriteAttachment(int number, COutputStream& out) const {
  if (const CMimePart* part = attachment(number)) out.WriteString(part->GetBodyBytes());
}

int CMailBoxEntry::GetAttachmentCopyrightClass(int number) const {
  const CMimePart* part = attachment(number);
  return part ? part->GetCopyrightClass() : -1;
}

void CMailBoxEntry::ExportAttachment(int number, const std::function<std::string(const std::string&)>& hostPathOf,
                                     std::string& outPath) {
  outPath.clear();
  if (!GetBody().IsMultipart()) return;
  // An attachment exported before gives its recorded path at once, without asking hostPathOf again
  // or checking that the file still exists.
  for (const auto& exported : m_exported)
    if (exported.first == number) {
      outPath = exported.second;
      return;
    }
  const CMimePart* part = attachment(number);
  // An unknown number or an empty attachment leaves outPath empty and creates no file.
  if (!part || part->GetBodySize() == 0) return;
  const std::string last = lastNameComponent(part->GetFileName());
  char numbered[16];
  // Stands in for an unusable name: number 2 gives "0002". Four is the minimum width, and the
  // buffer also holds the longest int.
  std::snprintf(numbered, sizeof numbered, "%04d", number);
  const bool usable = !last.empty() && last != "." && last != "..";
  // Attachment names are Shift_JIS; the host's file names are UTF-8.
  const std::string target = hostPathOf(m_name + "_" + (usable ? StoredTextToHost(last) : numbered));
  // The path is recorded only after the write succeeded. A refused or failed export can therefore
  // be tried again, and the destructor doesn't remove a file this entry never wrote.
  if (target.empty() || !ReplaceFileThroughScratch(target, part->GetBodyBytes(), PsaiFileKind::kMail)) return;
  m_exported.emplace_back(number, target);
  outPath = target;
}

bool CMailBoxEntry::hasValidDate() const {
  const std::string date = GetHeader().GetValue(kHeaderDate);
  return !date.empty() && ParseMailDate(date) >= 0;
}

bool CReceivedMailEntry::IsValid() const { return hasValidDate() && !GetHeader().GetValue(kHeaderFrom).empty(); }

// Looks for ".eml" anywhere in the name, so "notes.eml.txt" counts as read.
bool CReceivedMailEntry::IsRead() const { return contains(GetName(), ".eml"); }

bool CReceivedMailEntry::SetRead(bool read) {
  // True is returned only when the file was really renamed; asking for the state it already has
  // gives false.
  if (read == IsRead()) return false;
  const std::string from = read ? ".emn" : ".eml";
  std::string name = GetName();
  // Takes the last occurrence, so an earlier ".emn" in the name stays as it is.
  const std::size_t at = name.rfind(from);
  if (at == std::string::npos) return false;
  name.replace(at, from.size(), read ? ".eml" : ".emn");
  // The file is renamed first and the name in memory follows only on success, so GetPath keeps
  // pointing at the existing file when the rename fails.
  if (std::rename(GetPath().c_str(), (GetFolder() + "/" + name).c_str()) != 0) return false;
  setName(name);
  return true;
}

bool CSentMailEntry::IsValid() const {
  if (!hasValidDate()) return false;
  // One recipient in any of the three fields is enough; a sent mail isn't checked for a sender.
  for (int id : {kHeaderTo, kHeaderCc, kHeaderBcc})
    if (!GetHeader().GetValue(id).empty()) return true;
  return false;
}

CMailBoxEntry* CMailBox::FindById(int id) const {
  for (const auto& entry : m_entries)
    if (entry->GetId() == id) return entry.get();
  return nullptr;
}

CMailBoxEntry* CMailBox::FindByMailId(std::int32_t mailId) const {
  for (const auto& entry : m_entries)
    if (entry->GetMailId() == mailId) return entry.get();
  return nullptr;
}

int CMailBox::GetFirstFreeId() const {
  // The loop ends because n entries can hold at most n of the ids 0 to n. With ids 1 and 2 in use
  // it returns 0.
  for (int id = 0;; ++id)
    if (!FindById(id)) return id;
}

void CMailBox::ListIds(bool newestFirst, COutputStream& out) const {
  std::vector<std::pair<std::uint32_t, int>> dated;
  for (const auto& entry : m_entries)
    dated.emplace_back(static_cast<std::uint32_t>(entry->GetHeader().GetDate()), entry->GetId());
  // The sort is stable, so mails of the same date keep the order of the box in both directions.
  // Dates are compared unsigned, which makes a missing date (-1) count as the newest.
  std::stable_sort(dated.begin(), dated.end(), [newestFirst](const auto& a, const auto& b) {
    return newestFirst ? a.first > b.first : a.first < b.first;
  });
  for (const auto& d : dated) writeLittleEndian32(out, static_cast<std::uint32_t>(d.second));
}

void CMailBox::Add(std::unique_ptr<CMailBoxEntry> entry) {
  // A null entry is dropped. Ids aren't compared, so the caller must choose a free one: FindById
  // returns the first match and would hide a second entry.
  if (entry) m_entries.push_back(std::move(entry));
}

bool CMailBox::Delete(int id) {
  const auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const auto& e) { return e->GetId() == id; });
  if (it == m_entries.end()) return false;
  // The file goes first, so a failure leaves the entry listed. Erasing then destroys the entry
  // with its exported files, and pointers got from FindById become invalid.
  if (std::remove((*it)->GetPath().c_str()) != 0) return false;
  m_entries.erase(it);
  return true;
}

int CMailBox::ScanFolder(const std::string& folder, int maximumCount) {
  std::error_code error;
  std::vector<std::string> names;
  // Every entry with a mail's name: the opener refuses (and names on the log) one that is
  // not a regular file.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  if (error) return kMailBoxFolderUnreadable;
  // Mail names are times, so name order is the order the mails arrived in.
  std::sort(names.begin(), names.end());
  // Ids begin at 0 in each scan and entries already in the box stay, so a box that holds mails
  // needs Clear before it is scanned again.
  int nextId = 0;
  for (const std::string& name : names) {
    if (maximumCount <= 0) break;
    if (!qualifies(name)) continue;
    std::unique_ptr<CMailBoxEntry> entry = CreateEntry(nextId);
    // A file that can't be read or isn't valid uses up neither an id nor the maximum, so the
    // accepted mails get 0, 1, 2 without gaps.
    if (!entry->Load(folder, name) || !entry->IsValid()) continue;
    Add(std::move(entry));
    ++nextId;
    --maximumCount;
  }
  // Reached only when the folder could be listed, so a failed scan keeps the previous folder.
  m_folder = folder;
  return 0;
}

std::unique_ptr<CMailBoxEntry> CReceivedMailBox::CreateEntry(int id) const {
  return std::make_unique<CReceivedMailEntry>(id);
}

int CReceivedMailBox::GetUnreadCount() const {
  int unread = 0;
  // The cast relies on the box holding received entries only. Add accepts any entry type, so
  // callers must pass ones made by this box's CreateEntry.
  for (std::size_t i = 0; i < GetCount(); ++i)
    if (!static_cast<CReceivedMailEntry*>(GetEntry(i))->IsRead()) ++unread;
  return unread;
}

// A scratch file left by a save that did not finish is never a mail of the box.
bool CReceivedMailBox::qualifies(const std::string& name) const {
  return (contains(name, ".eml") || contains(name, ".emn")) && !endsWith(name, ".swp");
}

std::unique_ptr<CMailBoxEntry> CSentMailBox::CreateEntry(int id) const { return std::make_unique<CSentMailEntry>(id); }

void CSentMailBox::GetNewFileName(const std::string& timeText, std::string& folder, std::string& name) const {
  folder = GetFolder();
  name = timeText + ".eml";
}

bool CSentMailBox::qualifies(const std::string& name) const { return contains(name, ".eml") && !endsWith(name, ".swp"); }

CReceivedMailBox& GetReceivedMailBox() {
  // Built on the first call and destroyed at program exit, which also removes the attachments its
  // entries exported.
  static CReceivedMailBox box;
  return box;
}

CSentMailBox& GetSentMailBox() {
  static CSentMailBox box;
  return box;
}

}  // namespace pim
