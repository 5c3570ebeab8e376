/*
 * Checks a received SIP message against its limits and holds the layer through which the natives
 * reach SIP. GetSipLayer gives the layer last set or, while that is null, one that forwards to the
 * SIP service.
 */
#include "net/wma/sip_messages.h"

#include <atomic>

#include "net/wma/sip_service.h"

namespace {

// Without the VM host's layer (a developer run) the natives reach the SIP service itself.
class ServiceSipLayer : public SipLayer {
 public:
  std::int32_t receiverOpen() override { return SipServiceReceiverOpen(); }
  std::int32_t receiverClose(std::int32_t handle) override { return SipServiceReceiverClose(handle); }
  std::int32_t getMessage(std::int32_t handle, SipMessageReader reader, void* target) override {
    return SipServiceGetMessage(handle, reader, target);
  }
  std::int32_t releaseMessage(std::int32_t handle) override { return SipServiceReleaseMessage(handle); }
  std::int32_t registrationStatus() override { return SipServiceRegistrationStatus(); }
  std::int32_t registerNow() override { return SipServiceRegister(); }
};
ServiceSipLayer standIn;
// Not owned: a layer must stay alive for as long as it can be reached here.
std::atomic<SipLayer*> installed{nullptr};

// An absent text passes only where the least length is 0, so a missing version is accepted and a
// missing vendor is not.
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
    if (!view.contentType.data || view.applicationDataLength < 0 || view.applicationDataLength > 20480)
      return kSipError;
  }
  return 0;
}

void SetSipLayer(SipLayer* layer) { installed = layer; }

SipLayer& GetSipLayer() {
  // Read once, so that the test and the use see the same pointer.
  SipLayer* layer = installed;
  return layer ? *layer : standIn;
}
