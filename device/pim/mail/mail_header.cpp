/*
 * Gives typed access to one mail's header on top of the generic field list. The scalar getters
 * look a field up by id and turn its text into a flag, number or date, with a default when it is
 * absent. The address getters share one path: CollectAddresses splits the right field into streams
 * of counted strings, which are read back and converted to UTF-16 in the caller's buffers. The
 * size functions use the same splitting, so a caller can size its buffers before fetching the
 * texts.
 */
#include "device/pim/mail/mail_header.h"

#include <string>

#include "device/pim/codec/mail_codec.h"
#include "device/pim/codec/mail_date.h"
#include "device/pim/codec/utf16_text.h"
#include "input_streams.h"
#include "output_streams.h"

namespace pim {

namespace {

std::string firstString(CStringListStream& strings) {
  CMemoryInputStream in = CMemoryInputStream::FromOutputStream(strings);
  return in.ReadCountedString();
}

// A null out means that the caller does not want this result.
template <typename T>
void setIf(T* out, T value) {
  if (out) *out = value;
}

}  // namespace

// The inherited Add(id, value) and Parse create their fields through this override and the next
// one, so the fields they make are CMailHeaderField objects.
std::unique_ptr<CMimeHeaderField> CMailHeader::CreateField(int id, const std::string& value) {
  return std::make_unique<CMailHeaderField>(id, value);
}

std::unique_ptr<CMimeHeaderField> CMailHeader::CreateEmptyField() { return std::make_unique<CMailHeaderField>(); }

bool CMailHeader::IsShortMessage() const { return EqualsNoCase(GetValue(kHeaderOmbrelContentType), "sms"); }

std::string CMailHeader::GetSubject() const { return GetValue(kHeaderSubject); }

int CMailHeader::GetPriority() const {
  const std::string value = GetValue(kHeaderPriority);
  if (value == "1") return 1;
  if (value == "3") return 3;
  return 2;
}

bool CMailHeader::IsNoticeRequested() const { return GetValue(kHeaderDispositionNotification) == "1"; }

std::int64_t CMailHeader::GetDate() const {
  const CMimeHeaderField* date = Find(kHeaderDate);
  if (!date) return -1;
  const std::int64_t parsed = ParseMailDate(date->GetValue());
  // A failed parse must be answered before the zone shift: at -540 minutes west, a -1 would
  // otherwise become 32399 and pass for a time.
  return parsed < 0 ? -1 : parsed - 60 * static_cast<std::int64_t>(GetLocalZoneMinutesWest());
}

bool CMailHeader::IsRemainder() const { return EqualsNoCase(GetValue(kHeaderRemainder), "1"); }

int CMailHeader::GetSendStatus() const {
  const std::string value = GetValue(kHeaderSendStatus);
  // Anything but a single digit from 0 to 5 reads as 0, just like an absent field.
  return (value.size() == 1 && value[0] >= '0' && value[0] <= '5') ? value[0] - '0' : 0;
}

// True means that the header changed. A status out of range, or equal to what GetSendStatus
// already reports, leaves it alone, so a malformed value, which reads as 0, is not rewritten by
// setting 0.
bool CMailHeader::SetSendStatus(int status) {
  if (status < 0 || status > 5 || GetSendStatus() == status) return false;
  CMimeHeaderField* field = Find(kHeaderSendStatus);
  if (!field && status == 0) return false;
  if (!field) field = Add(kHeaderSendStatus, std::string());
  field->SetValue(std::to_string(status));
  return true;
}

// True means that the header changed. Without the field, a mode other than 0 adds it as "1"; with
// the field, mode 0 removes it if its value is exactly "1", mode 1 sets it to "1", and other modes
// do nothing.
bool CMailHeader::SetRemainder(int mode) {
  CMimeHeaderField* field = Find(kHeaderRemainder);
  if (!field) {
    if (mode == 0) return false;
    Add(kHeaderRemainder, "1");
    return true;
  }
  const bool isOne = field->GetValue() == "1";
  if (mode == 0) return isOne && Remove(kHeaderRemainder);
  if (mode == 1 && !isOne) {
    field->SetValue("1");
    return true;
  }
  return false;
}

int CMailHeader::CollectAddresses(int kind, CStringListStream& addresses, CStringListStream* names) const {
  // The kind doubles as the header id, so the kind values must stay equal to the ids of their
  // headers.
  int id = kind;
  int options = 0;
  switch (kind) {
    case kAddressFrom: options = CMimeHeaderField::kFirstOnly; break;
    case kAddressTo:
      options = CMimeHeaderField::kTabForEmptyName | (IsShortMessage() ? CMimeHeaderField::kFirstOnly : 0);
      break;
    case kAddressCc:
    case kAddressBcc:
      // A short message gives only its first "To" address and no copies.
      if (IsShortMessage()) return 0;
      options = CMimeHeaderField::kTabForEmptyName;
      break;
    case kAddressReplyTo:
      options = CMimeHeaderField::kFirstOnly;
      // Only an absent "Reply-To" falls back to "From"; one that is present but empty yields no
      // address.
      if (!Find(kHeaderReplyTo)) id = kHeaderFrom;
      break;
    default: return 0;
  }
  const CMimeHeaderField* field = Find(id);
  return field ? field->SplitAddresses(addresses, names, options) : 0;
}

void CMailHeader::GetSenderSizes(int* addressSize, int maxLength, int* nameSize, int nameMaxLength) const {
  // Zeroed first, so that the early return below reports both sizes as 0.
  setIf(addressSize, 0);
  setIf(nameSize, 0);
  CStringListStream addresses(maxLength), names(nameMaxLength);
  if (CollectAddresses(kAddressFrom, addresses, &names) < 1) return;
  const int size = Utf16SizeWithTerminator(firstString(addresses));
  setIf(addressSize, size);
  if (size != 0) setIf(nameSize, Utf16SizeWithTerminator(firstString(names)));
}

void CMailHeader::GetReplyToSize(int* size, int maxLength) const {
  setIf(size, 0);
  CStringListStream addresses(maxLength);
  if (CollectAddresses(kAddressReplyTo, addresses, nullptr) > 0)
    setIf(size, Utf16SizeWithTerminator(firstString(addresses)));
}

bool CMailHeader::GetSender(std::uint16_t* address, int capacity, int maxLength, int* written, std::uint16_t* name,
                            int nameCapacity, int nameMaxLength, int* nameWritten) const {
  setIf(written, 0);
  setIf(nameWritten, 0);
  if (!address || capacity < 1) return false;
  // The name buffer and its capacity must be given together or left out together.
  if ((nameCapacity > 0) != (name != nullptr)) return false;
  std::fill(address, address + capacity, 0);
  CStringListStream addresses(maxLength), names(nameMaxLength);
  // A mail without a sender is a success with an empty address; false is kept for bad arguments
  // and failed conversions.
  if (CollectAddresses(kAddressFrom, addresses, &names) < 1) return true;
  if (!StringToUtf16(firstString(addresses), address, capacity, written)) return false;
  return !name || StringToUtf16(firstString(names), name, nameCapacity, nameWritten);
}

bool CMailHeader::GetReplyTo(std::uint16_t* address, int capacity, int maxLength, int* written) const {
  setIf(written, 0);
  // Asking for nothing, with a null buffer and no capacity, succeeds; a buffer without capacity is
  // an error.
  if (capacity < 1) return address == nullptr;
  if (!address) return false;
  CStringListStream addresses(maxLength);
  if (CollectAddresses(kAddressReplyTo, addresses, nullptr) < 1) return true;
  return StringToUtf16(firstString(addresses), address, capacity, written);
}

void CMailHeader::GetAddressListSizes(int kind, int* byteBudget, int* addressTotal, int maxLength, int* nameTotal,
                                      int nameMaxLength, int* count) const {
  setIf(addressTotal, 0);
  setIf(nameTotal, 0);
  setIf(count, 0);
  if (!byteBudget || *byteBudget < 1) return;
  CStringListStream addresses(maxLength), names(nameMaxLength);
  if (CollectAddresses(kind, addresses, &names) < 1) return;
  CMemoryInputStream addressIn = CMemoryInputStream::FromOutputStream(addresses);
  int counted = 0;
  setIf(addressTotal, SumUtf16ListSizes(addressIn, 0, byteBudget, &counted));
  setIf(count, counted);
  CMemoryInputStream nameIn = CMemoryInputStream::FromOutputStream(names);
  // The budget is applied to the addresses alone. The number that fitted is passed on here, so the
  // name total is taken for the same number of entries.
  if (counted > 0) setIf(nameTotal, SumUtf16ListSizes(nameIn, counted, nullptr, nullptr));
}

bool CMailHeader::GetAddressList(int kind, int expectedCount, std::uint16_t* addresses, int capacity, int maxLength,
                                 int* count, std::uint16_t* names, int nameCapacity, int nameMaxLength,
                                 int* nameCount) const {
  setIf(count, 0);
  setIf(nameCount, 0);
  // Even a list of one empty text takes 2 units, the text's own NUL and the one that ends the
  // list.
  if (capacity < 2) return addresses == nullptr;
  if (!addresses || (nameCapacity > 1) != (names != nullptr)) return false;
  std::fill(addresses, addresses + capacity, 0);
  if (names) std::fill(names, names + nameCapacity, 0);
  CStringListStream addressStream(maxLength), nameStream(nameMaxLength);
  // The count must match all addresses collected for the kind, not just those that fitted a
  // budget. On a mismatch the buffers have already been zeroed.
  if (CollectAddresses(kind, addressStream, &nameStream) != expectedCount) return false;
  CMemoryInputStream addressIn = CMemoryInputStream::FromOutputStream(addressStream);
  int total = 0;
  if (!ReadUtf16List(addressIn, 0, addresses, capacity, &total, count)) return false;
  if (!names) return true;
  CMemoryInputStream nameIn = CMemoryInputStream::FromOutputStream(nameStream);
  return ReadUtf16List(nameIn, 0, names, nameCapacity, &total, nameCount);
}

}  // namespace pim
