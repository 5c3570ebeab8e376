#include "device/pim/mail/mail_header.h"

#include <string>

#include "device/pim/codec/mail_codec.h"
#include "device/pim/codec/mail_date.h"

namespace pim {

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
    return parsed < 0 ? -1 : parsed - 60 * static_cast<std::int64_t>(GetLocalZoneMinutesWest());
}

bool CMailHeader::IsRemainder() const { return EqualsNoCase(GetValue(kHeaderRemainder), "1"); }

int CMailHeader::GetSendStatus() const {
    const std::string value = GetValue(kHeaderSendStatus);
    return (value.size() == 1 && value[0] >= '0' && value[0] <= '5') ? value[0] - '0' : 0;
}

bool CMailHeader::SetSendStatus(int status) {
    if (status < 0 || status > 5 || GetSendStatus() == status) return false;
    CMimeHeaderField* field = Find(kHeaderSendStatus);
    if (!field && status == 0) return false;
    if (!field) field = Add(kHeaderSendStatus, std::string());
    field->SetValue(std::to_string(status));
    return true;
}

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
    int id = kind;
    int options = 0;
    switch (kind) {
        case kAddressFrom: options = CMimeHeaderField::kFirstOnly; break;
        case kAddressTo:
            options = CMimeHeaderField::kTabForEmptyName | (IsShortMessage() ? CMimeHeaderField::kFirstOnly : 0);
            break;
        case kAddressCc:
        case kAddressBcc:
            if (IsShortMessage()) return 0;
            options = CMimeHeaderField::kTabForEmptyName;
            break;
        case kAddressReplyTo:
            options = CMimeHeaderField::kFirstOnly;
            if (!Find(kHeaderReplyTo)) id = kHeaderFrom;
            break;
        default: return 0;
    }
    const CMimeHeaderField* field = Find(id);
    return field ? field->SplitAddresses(addresses, names, options) : 0;
}

}  // namespace pim
