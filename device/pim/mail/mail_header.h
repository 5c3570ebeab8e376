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
};

}  // namespace pim
