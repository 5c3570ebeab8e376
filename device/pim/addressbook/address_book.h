// The handset's address book: its entries, the checks on their texts, the searches, and
// the address file (CSV, one entry per line, the line number being the entry's id).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CInputStream;
class COutputStream;
class CStringListStream;

namespace pim {

constexpr int kAddressColumnCount = 15;
constexpr int kBadKanaText = -302;
constexpr int kBadPhoneNumber = -303;
constexpr int kBadPhotoFileName = -307;

// 0 or the negative code of the check.
int ValidateKanaText(const std::string& kana);
int ValidatePhoneNumber(const std::string& number);
int ValidatePhotoFileName(const std::string& name);
// Reads up to 15 fields of one line and checks its phone numbers, kana and photo name.
int ValidateAddressLine(CInputStream& in);

// Kana row keys: the half-width katakana of a syllabary row, 'A' or '*'.
bool KanaBelongsToRow(unsigned char firstKanaByte, unsigned char key);

class CAddressBookEntry {
public:
  explicit CAddressBookEntry(int id = 0) : m_id(id) {}
  virtual ~CAddressBookEntry() = default;

  void ReadFromCsv(CInputStream& in);
  void WriteAsCsv(COutputStream& out, int phoneColumns, int mailColumns) const;

  int AddPhoneNumber(const std::string& number);
  void AddMailAddress(const std::string& address) { m_mailAddresses.push_back(address); }
  void WritePhoneNumbers(int count, CStringListStream& out) const;
  void WriteMailAddresses(int count, CStringListStream& out) const;
  int GetNameSize() const;
  int GetKanaSize() const;
  int GetPhoneListSize(int count) const;
  int GetMailListSize(int count) const;

  bool IsInKanaRow(unsigned char key) const;
  // Compared by their digits only.
  bool HasPhoneNumber(const std::string& number) const;
  bool HasMailAddress(const std::string& address) const;
  bool IsInGroup(int group) const;
  bool IsSecret() const { return m_secret == "1"; }
  bool IsEmpty() const { return m_name.empty() && m_kana.empty() && m_phoneNumbers.empty() && m_mailAddresses.empty(); }

  int m_id;
  std::string m_name;
  std::string m_kana;
  std::vector<std::string> m_phoneNumbers;
  std::vector<std::string> m_mailAddresses;
  std::string m_photo;
  std::string m_accuracy;
  std::string m_geodeticDatum;
  std::string m_latitude;
  std::string m_longitude;
  std::string m_group;
  std::string m_secret;

private:
  void setColumn(int column, const std::string& text);
};

class CAddressBook {
public:
  CAddressBook() = default;
  CAddressBook(const CAddressBook&) = delete;
  CAddressBook& operator=(const CAddressBook&) = delete;
  virtual ~CAddressBook() = default;

  std::size_t GetCount() const { return m_entries.size(); }
  void Clear();
  CAddressBookEntry* FindById(int id) const;
  bool RemoveById(int id);
  void Replace(std::unique_ptr<CAddressBookEntry> entry);
  int GetFirstFreeId() const;
  // The ids of the entries that are not secret, ascending or descending; at most maximum.
  int ListIds(bool ascending, int maximum, int* ids) const;
  void ListByGroup(int group, std::vector<CAddressBookEntry*>& out) const;
  void ListByKanaRow(unsigned char key, std::vector<CAddressBookEntry*>& out) const;
  CAddressBookEntry* FindByPhoneNumber(const std::string& number) const;
  CAddressBookEntry* FindByMailAddress(const std::string& address) const;
  bool IsChanged() const { return m_changed; }

  // Loads the file's lines (at most maximumLines) into an empty book; 0, or the code of
  // the first line that fails a check (the lines before it stay loaded).
  int Load(CInputStream& in, int maximumLines);
  // Every entry on the record of its id, unused ids as empty records; answers the number
  // of records written (the highest id). A record may hold line breaks in quoted fields.
  int Save(COutputStream& out, int phoneColumns, int mailColumns);
  // Saves through a scratch file renamed over the address file; false when that fails.
  bool SaveToFile(const std::string& path, int phoneColumns, int mailColumns);

private:
  std::vector<std::unique_ptr<CAddressBookEntry>> m_entries;
  bool m_changed = false;
};

}  // namespace pim
