#include "net/wma/sip_messages.h"

#include <atomic>

namespace {

SipLayer standIn;
std::atomic<SipLayer*> installed{nullptr};

bool within(const SipText& text, std::int32_t least, std::int32_t most) {
  if (!text.data) return least == 0;
  return text.length >= least && text.length <= most;
}

}  // namespace

std::int32_t SipCheckMessage(const SipMessageView& view) {
  if (!view.nickname.data || !view.hasPushInfo) return kSipError;
  if (!within(view.applicationName, 1, 64) || !within(view.vendor, 1, 64)) return kSipError;
  if (!within(view.version, 0, 32) || !within(view.message, 0, 60) || !within(view.infoUrl, 0, 1024)) return kSipError;
  if (view.applicationData || view.applicationDataLength > 0) {
    if (!view.contentType.data || view.applicationDataLength < 0 || view.applicationDataLength > 20480) return kSipError;
  }
  return 0;
}

void SetSipLayer(SipLayer* layer) { installed = layer; }

SipLayer& GetSipLayer() {
  SipLayer* layer = installed;
  return layer ? *layer : standIn;
}
