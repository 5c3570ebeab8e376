// The header of one mail, with the typed accessors the mail functions read it through.
#pragma once

#include <cstdint>

#include "device/pim/mail/mime_header.h"

namespace pim {

// Kinds of address collection: the header ids, 8 falling back to "From".
enum MailAddressKind : int {
  kAddressFrom = 0,
  kAddressTo = 1,
  kAddressCc = 6,
  kAddressBcc = 7,
  kAddressReplyTo = 8,
};

class CMailHeader : public CMimeHeaderList {
public:
  std::unique_ptr<CMimeHeaderField> CreateField(int id, const std::string& value) override;
  std::unique_ptr<CMimeHeaderField> CreateEmptyField() override;

  virtual bool IsShortMessage() const;
  virtual std::string GetSubject() const;
  // 1, 2 or 3 from "X-Priority"; 2 unless it is exactly "1" or "3".
  virtual int GetPriority() const;
  virtual bool IsNoticeRequested() const;
  // Seconds since 1970 UTC, or -1 when "Date" is absent or does not parse.
  virtual std::int64_t GetDate() const;

  bool IsRemainder() const;
  int GetSendStatus() const;
  bool SetSendStatus(int status);
  bool SetRemainder(int mode);

  // Splits the header of the kind into the streams; the number of addresses.
  int CollectAddresses(int kind, CStringListStream& addresses, CStringListStream* names) const;

  // The addresses for the device functions, in UTF-16 units with a NUL after each text
  // (a list ends with one more); texts are cut to the maximum lengths in bytes first.
  void GetSenderSizes(int* addressSize, int maxLength, int* nameSize, int nameMaxLength) const;
  void GetReplyToSize(int* size, int maxLength) const;
  bool GetSender(std::uint16_t* address, int capacity, int maxLength, int* written, std::uint16_t* name,
                 int nameCapacity, int nameMaxLength, int* nameWritten) const;
  bool GetReplyTo(std::uint16_t* address, int capacity, int maxLength, int* written) const;
  // Sums the addresses in order while each one's bytes stay below the remaining budget.
  void GetAddressListSizes(int kind, int* byteBudget, int* addressTotal, int maxLength, int* nameTotal,
                           int nameMaxLength, int* count) const;
  bool GetAddressList(int kind, int expectedCount, std::uint16_t* addresses, int capacity, int maxLength,
                      int* count, std::uint16_t* names, int nameCapacity, int nameMaxLength,
                      int* nameCount) const;
};

}  // namespace pim
