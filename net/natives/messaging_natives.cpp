// Natives of the messaging connections (com/ombrel/wireless/messaging) and of their event
// thread. A received message is taken into a per-connection slot by nativeReceive and
// handed to Java one part at a time, so each native makes at most one Java object.
#include <optional>
#include <string>

#include "vmhost/dm_notify.h"
#include "net/natives/connection_records.h"
#include "net/natives/net_services.h"
#include "net/wma/rk_wma.h"
#include "vm/native/event_queues.h"

using namespace quor;
using namespace quor::net;

namespace {

// The queue size is a multiple of the event length: 60 ints divide into 20 groups of 3.
constexpr std::int32_t kMessagingQueueInts = 60;
// Both the queue's creation and pushNextEvent take this length, so the two stay in step only
// through this constant.
constexpr std::int32_t kMessagingEventInts = 3;

// Touched on the VM thread only.
std::optional<RkWmaMessage> taken[kWmaConnections];

// Copies a Java byte[] into C++ memory, so the bytes no longer depend on where the array lies. The
// length is passed explicitly, which keeps zero bytes inside the data. A null array gives the same
// empty string as an array of length 0.
std::string bytesArgument(std::uint32_t index) {
  JavaArray* array = arrayParameter(index);
  if (!array) return std::string();
  return std::string(reinterpret_cast<const char*>(getByteArrayData(array)),
                     static_cast<std::size_t>(getByteArrayLength(array)));
}

// The message of (type, byte[] address, byte[] data, String text) arguments from index 1.
RkWmaMessage messageArguments() {
  RkWmaMessage message;
  // Any type other than kWmaMessageBinary is taken as text, so an unknown value from Java never
  // travels further.
  message.type = nativeIntParameter(1) == kWmaMessageBinary ? kWmaMessageBinary : kWmaMessageText;
  message.address = bytesArgument(2);
  std::string data = bytesArgument(3);
  message.binary.assign(data.begin(), data.end());
  JavaString* text = fromVmWord<JavaString>(nativeParameter(4));
  // A null text leaves message.text empty. Otherwise the string stays locked while its characters
  // are copied, because getStringChars yields a bare pointer into it.
  if (text) {
    if (!stringLock(text)) throwByClassName("java/lang/OutOfMemoryError");
    message.text.assign(getStringChars(text), getStringChars(text) + getStringLength(text));
    stringUnlock(text);
  }
  return message;
}

// Gives a pointer into the slot itself, or null for a handle out of range or a slot with no
// message. The pointer holds only until the next receive, open or close on that handle changes the
// slot.
RkWmaMessage* takenOf(std::int32_t handle) {
  if (handle < 0 || handle >= kWmaConnections || !taken[handle]) return nullptr;
  return &*taken[handle];
}

}  // namespace

extern "C" void Java_com_ombrel_wireless_messaging_MessageConnectionImpl_nativeOpen() {
  NetEnsureServices();
  // The check must come before bytesArgument, which would turn a null array into an empty URL.
  if (!arrayParameter(0)) throwByClassName("java/lang/NullPointerException");
  std::string url = bytesArgument(0);
  std::int32_t handle = -1;
  std::int32_t result = RkWmaOpen(url.data(), static_cast<std::int32_t>(url.size()), &handle);
  // A handle number can be given out again, so a new connection starts with an empty slot.
  if (result == RK_WMA_OK && handle >= 0) taken[handle].reset();
  pushIntResult(result == RK_WMA_OK ? handle : result);
}

extern "C" void Java_com_ombrel_wireless_messaging_MessageConnectionImpl_nativeClose() {
  std::int32_t handle = nativeIntParameter(0);
  // The range check protects only the slot array. A handle outside it still goes to RkWmaClose,
  // whose result Java receives.
  if (handle >= 0 && handle < kWmaConnections) taken[handle].reset();
  pushIntResult(RkWmaClose(handle));
}

extern "C" void Java_com_ombrel_wireless_messaging_MessageConnectionImpl_nativeSend() {
  // The message is built from arguments 1 to 4; argument 0 is the connection handle.
  RkWmaMessage message = messageArguments();
  pushIntResult(RkWmaSend(nativeIntParameter(0), message));
}

extern "C" void Java_com_ombrel_wireless_messaging_MessageConnectionImpl_nativeSegments() {
  // Takes the same argument layout as nativeSend, but only asks for the segment count.
  RkWmaMessage message = messageArguments();
  pushIntResult(RkWmaNumberOfSegments(nativeIntParameter(0), message));
}

// The oldest queued message into the connection's taken slot: its type, or the code.
extern "C" void Java_com_ombrel_wireless_messaging_MessageConnectionImpl_nativeReceive() {
  std::int32_t handle = nativeIntParameter(0);
  RkWmaMessage message;
  std::int32_t result = RkWmaReceive(handle, &message);
  // On failure the slot is left alone, so a message taken earlier can still be read.
  if (result != RK_WMA_OK) {
    pushIntResult(result);
    return;
  }
  // Replaces whatever the slot held: the parts of the previous message are gone once a new one is
  // received.
  taken[handle] = std::move(message);
  pushIntResult(taken[handle]->type);
}

extern "C" void Java_com_ombrel_wireless_messaging_MessageConnectionImpl_nativeTakenAddress() {
  RkWmaMessage* message = takenOf(nativeIntParameter(0));
  // A message without an address gives null, just as an empty slot does.
  if (!message || message->address.empty()) {
    pushObjectResult(nullptr);
    return;
  }
  pushObjectResult(nativeNewStringFromUtf8(message->address.data(), static_cast<std::int32_t>(message->address.size())));
}

extern "C" void Java_com_ombrel_wireless_messaging_MessageConnectionImpl_nativeTakenText() {
  RkWmaMessage* message = takenOf(nativeIntParameter(0));
  if (!message) {
    pushObjectResult(nullptr);
    return;
  }
  // The type is not checked here; the caller knows it from the result of nativeReceive. Reading a
  // part does not empty the slot, so parts can be fetched in any order and more than once.
  pushObjectResult(nativeNewStringFromChars(message->text.data(), static_cast<std::int32_t>(message->text.size())));
}

extern "C" void Java_com_ombrel_wireless_messaging_MessageConnectionImpl_nativeTakenData() {
  RkWmaMessage* message = takenOf(nativeIntParameter(0));
  if (!message) {
    pushObjectResult(nullptr);
    return;
  }
  pushObjectResult(nativeNewByteArray(message->binary.data(), static_cast<std::int32_t>(message->binary.size())));
}

// Milliseconds since 1970, or -1 without a time stamp.
extern "C" void Java_com_ombrel_wireless_messaging_MessageConnectionImpl_nativeTakenTimeStamp() {
  RkWmaMessage* message = takenOf(nativeIntParameter(0));
  if (!message || !message->timeStampAvailable) {
    pushLongResult(static_cast<std::int64_t>(-1));
    return;
  }
  // The time stamp is kept as two halves and passed on low half first.
  pushLongResult(message->timeStampLow, message->timeStampHigh);
}

// Starts the services, then makes the queue known twice: by its id to the messaging side, and by
// its pointer to the event thread registry, whose result goes back to Java.
extern "C" void Java_com_ombrel_wireless_messaging_WmaEventThread_initEventQueue() {
  NetEnsureServices();
  omEventQueue* queue = omEventQueue_create(kMessagingQueueInts, kMessagingEventInts, true);
  std::int32_t id = omEventQueue_register(queue);
  omWma_registerQueue(id);
  pushIntResult(omEventThread_registerQueue(queue, kEventClassSecond));
}

extern "C" void Java_com_ombrel_wireless_messaging_WmaEventThread_getNextEvent() {
  pushNextEvent(kMessagingEventInts);
}
