/*
 * Feeds raw bytes through the mail reader, calls the accessors of the result, then writes the mail
 * out and reads that output into a second message, so the writer's output passes through the same
 * reader and accessors.
 */
#include "device/pim/mail/fuzz/mail_fuzz_target.h"

#include <string>

#include "device/pim/mail/mail_message.h"

namespace pim {

namespace {

void touchAccessors(const CMailMessage& mail) {
  const CMailHeader& header = mail.GetHeader();
  // The results are dropped; only running the code matters here.
  header.GetDate();
  header.GetPriority();
  header.GetSendStatus();
  for (int kind : {kAddressFrom, kAddressTo, kAddressCc, kAddressBcc, kAddressReplyTo}) {
    CStringListStream addresses(64);
    CStringListStream names(64);
    header.CollectAddresses(kind, addresses, &names);
  }
  for (std::size_t i = 0; i < mail.GetBody().GetCount(); ++i) {
    const CMimePart* part = mail.GetBody().GetPart(i);
    part->GetFileName();
    part->GetCopyrightClass();
    part->GetBodySize();
  }
}

}  // namespace

void RunMailReaderFuzzInput(const std::uint8_t* data, std::size_t size) {
  CMailMessage mail;
  mail.Read(std::string(reinterpret_cast<const char*>(data), size));
  touchAccessors(mail);
  CMailMessage again;
  again.Read(mail.ToBytes());
  touchAccessors(again);
}

}  // namespace pim
