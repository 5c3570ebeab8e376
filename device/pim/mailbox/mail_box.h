// The handset's two mail boxes: folders of mail files (one mail a file), each listed in
// memory as entries that are loaded, saved, renamed (read or unread), deleted and whose
// attachments are exported as files beside them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "device/pim/mail/mail_message.h"

class COutputStream;

namespace pim {

constexpr int kMailBoxFolderUnreadable = -10;

class CMailBoxEntry : public CMailMessage {
public:
  explicit CMailBoxEntry(int id) : m_id(id) {}
  // Removes the files that exporting attachments wrote.
  ~CMailBoxEntry() override;

  virtual int GetId() const { return m_id; }
  std::int32_t GetMailId() const { return MailIdFromFileName(m_name); }
  const std::string& GetName() const { return m_name; }
  const std::string& GetFolder() const { return m_folder; }
  std::string GetPath() const { return m_folder + "/" + m_name; }

  // Reads folder/name; false (nothing changed) when the file cannot be read.
  virtual bool Load(const std::string& folder, const std::string& name);
  // Sets where Save writes.
  void SetLocation(const std::string& folder, const std::string& name);
  // Writes the mail through a scratch file renamed over it; false when that fails.
  bool Save() const;

  // For every text part: its size as 32-bit little-endian and its bytes.
  virtual void WriteTextBodies(COutputStream& out) const;
  virtual int GetAttachmentCount() const;
  virtual void GetAttachmentName(int number, std::string& out) const;
  virtual void WriteAttachment(int number, COutputStream& out) const;
  int GetAttachmentCopyrightClass(int number) const;
  // Writes attachment `number` once, under the file name "<mail name>_<attachment name>"
  // (host text); hostPathOf gives that name's host path, or empty to refuse it. outPath
  // becomes the path written, or empty.
  virtual void ExportAttachment(int number, const std::function<std::string(const std::string&)>& hostPathOf,
                                std::string& outPath);
  virtual bool IsValid() const = 0;

protected:
  void setName(const std::string& name) { m_name = name; }
  bool hasValidDate() const;

private:
  const CMimePart* attachment(int number) const;

  int m_id;
  std::string m_name;
  std::string m_folder;
  std::vector<std::pair<int, std::string>> m_exported;
};

class CReceivedMailEntry : public CMailBoxEntry {
public:
  using CMailBoxEntry::CMailBoxEntry;
  bool IsValid() const override;
  virtual bool IsRead() const;
  // Renames the file between ".emn" (unread) and ".eml" (read).
  virtual bool SetRead(bool read);
};

class CSentMailEntry : public CMailBoxEntry {
public:
  using CMailBoxEntry::CMailBoxEntry;
  bool IsValid() const override;
};

class CMailBox {
public:
  CMailBox() = default;
  CMailBox(const CMailBox&) = delete;
  CMailBox& operator=(const CMailBox&) = delete;
  virtual ~CMailBox() = default;

  virtual void Clear() { m_entries.clear(); }
  virtual CMailBoxEntry* FindById(int id) const;
  virtual CMailBoxEntry* FindByMailId(std::int32_t mailId) const;
  virtual int GetFirstFreeId() const;
  // The ids as 32-bit little-endian, by date from the oldest (or the newest).
  virtual void ListIds(bool newestFirst, COutputStream& out) const;
  virtual void Add(std::unique_ptr<CMailBoxEntry> entry);
  // Removes the entry's file and the entry; false (entry kept) when there is no such
  // entry or the file cannot be removed.
  virtual bool Delete(int id);
  virtual std::size_t GetCount() const { return m_entries.size(); }
  virtual std::unique_ptr<CMailBoxEntry> CreateEntry(int id) const = 0;
  // Adds the valid mails of the folder (at most maximumCount); 0, or -10 when the folder
  // cannot be listed.
  virtual int ScanFolder(const std::string& folder, int maximumCount);

  const std::string& GetFolder() const { return m_folder; }
  CMailBoxEntry* GetEntry(std::size_t i) const { return i < m_entries.size() ? m_entries[i].get() : nullptr; }

protected:
  virtual bool qualifies(const std::string& fileName) const = 0;

private:
  std::vector<std::unique_ptr<CMailBoxEntry>> m_entries;
  std::string m_folder;
};

class CReceivedMailBox : public CMailBox {
public:
  std::unique_ptr<CMailBoxEntry> CreateEntry(int id) const override;
  int GetUnreadCount() const;

protected:
  bool qualifies(const std::string& fileName) const override;
};

class CSentMailBox : public CMailBox {
public:
  std::unique_ptr<CMailBoxEntry> CreateEntry(int id) const override;
  // The box folder and the file name of a new mail from its 14-digit time text.
  void GetNewFileName(const std::string& timeText, std::string& folder, std::string& name) const;

protected:
  bool qualifies(const std::string& fileName) const override;
};

CReceivedMailBox& GetReceivedMailBox();
CSentMailBox& GetSentMailBox();

}  // namespace pim
