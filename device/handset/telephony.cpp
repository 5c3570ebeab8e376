// Telephony and phone-device events (see telephony.h).
#include "device/handset/telephony.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/handset/handset_state.h"
#include "interp/charset/string_conversion.h"
#include "settings/project_data.h"
#include "vm/platform/RkPorting.h"
#include "vm/support/vm_printf.h"
#include "vmhost/host_notices.h"

namespace quor {

namespace {

using Text = std::vector<std::uint16_t>;

// A status-settings text (Shift_JIS) as UTF-16, at most `units` units.
Text eventText(const std::string& sjis, int units) {
  // Sized to the limit so that the converter can write in place, then shrunk to the units written,
  // because copyText takes size() as the text's length.
  Text text(static_cast<std::size_t>(units));
  int written = 0;
  sjisToUtf16(reinterpret_cast<const std::uint8_t*>(sjis.data()), static_cast<int>(sjis.size()), text.data(), units,
              &written, nullptr, nullptr, 0);
  text.resize(static_cast<std::size_t>(written));
  return text;
}

// Points into the current project's settings; null without a project, which the callers turn into
// empty texts.
const EventInfo* eventInfo() {
  CProjectData* p = GetCurrentProject();
  return p ? &p->m_status.m_event : nullptr;
}

// Copies at most n units and zero-fills the rest; the copy count.
std::int32_t copyText(const Text& text, std::uint16_t* out, std::int32_t n) {
  // out must have room for n units: 3 units with n 256 copy 3, zero the other 253 and return 3. A
  // text that fills all n units leaves no terminating zero.
  std::int32_t count = std::min<std::int32_t>(n, static_cast<std::int32_t>(text.size()));
  std::copy_n(text.begin(), count, out);
  std::fill(out + count, out + n, 0);
  return count;
}

// Settings 0 to 6 become types 1 to 7. Anything else, such as the -1 passed without a project,
// becomes 0.
std::int32_t nxclMailType(std::int32_t setting) { return setting >= 0 && setting <= 6 ? setting + 1 : 0; }
std::int32_t cvclMailType(std::int32_t setting) {
  // The order is not a plain offset: setting 1 gives 103 and setting 4 gives 102.
  static constexpr std::int32_t kTypes[] = {101, 103, 104, 105, 102};
  return setting >= 0 && setting <= 4 ? kTypes[setting] : 0;
}

struct MailArrival {
  Text name, address;
  std::int32_t type;
};

struct Alarm {
  std::int32_t id;
  // Set by the first successful fetch; a later fetch of the same alarm then fails.
  bool read;
  Text text;
};

// The first class library's telephony.
struct NxclTelephony {
  std::mutex mutex;  // the texts and records; the flags are words of their own
  Text callName, callNumber;
  bool hasAlarm = false;
  Alarm alarm{};
  std::int32_t alarmCounter = 0;
  std::map<std::int32_t, MailArrival> mails;  // by the id posted with 301
  std::int32_t nextMailId = 1;
  std::atomic<std::int32_t> blockingType{-1};
  std::atomic<bool> eventsEnabled{false};
  // timeoutRunning stays true until the detached timeout thread is about to end; clearing
  // callPending asks that thread to finish early.
  std::atomic<bool> timeoutRunning{false}, callPending{false};
  std::atomic<std::int32_t> timeoutMs{9999};
};
NxclTelephony nxcl;

struct CvclTelephony {
  std::mutex mutex;
  Text callName, callNumber, mailName, mailAddress, alarmText;
  std::int32_t mailType = 0;
  std::atomic<bool> eventsEnabled{false};
  std::atomic<std::int32_t> blockingType{-1};
  // True from the start of the call-state thread until a 321 is posted or the state is reset.
  std::atomic<bool> callActive{false};
  // The call-state thread: cancelled through its condition.
  std::mutex threadMutex;
  std::condition_variable wake;
  // Guarded by threadMutex, like the thread object itself.
  bool cancel = false;
  std::thread thread;
  std::atomic<std::int32_t> callStateMs{2000};
};
CvclTelephony cvcl;

void callTimeoutThread(std::int32_t blocking) {
  auto start = std::chrono::steady_clock::now();
  // Polls, so a cleared callPending is noticed after the current 20 ms sleep. The limit is read
  // again each round and a new value also applies to a timeout already running.
  while (nxcl.callPending) {
    auto elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed > std::chrono::milliseconds(nxcl.timeoutMs.load())) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  nxcl.callPending = false;
  // Posted whether the time ran out or the wait was cut short, with the blocking value the timeout
  // was started with.
  DevPostNxclPlatformEvent(321, 0, blocking);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // Cleared last, so a caller waiting in stopCallTimeout goes on only after the 321 has been
  // posted.
  nxcl.timeoutRunning = false;
}

// Blocks until the timeout thread has posted its 321. Called on that thread itself, it would wait
// forever.
void stopCallTimeout() {
  if (!nxcl.timeoutRunning) return;
  nxcl.callPending = false;
  while (nxcl.timeoutRunning) std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

void startCallTimeout(std::int32_t blocking) {
  // Both flags are set before the thread starts: otherwise its loop could end at once, or a
  // stopCallTimeout right after could miss it.
  nxcl.callPending = true;
  nxcl.timeoutRunning = true;
  std::thread(callTimeoutThread, blocking).detach();
}

// Takes no lock; the caller holds the mutex that guards the two texts. The limits 256 and 64 match
// the buffer sizes the calling-info getters fill.
void storeCall(Text& name, Text& number, const EventInfo* info) {
  name = info ? eventText(info->m_callerName, 256) : Text();
  number = info ? eventText(info->m_callerNumber, 64) : Text();
}

std::int32_t nxclScheduleAlarm() {
  const EventInfo* info = eventInfo();
  std::int32_t id;
  {
    std::lock_guard<std::mutex> lock(nxcl.mutex);
    // There is room for one alarm only, so a new one replaces an unread one and the loss is
    // reported on the console.
    if (nxcl.hasAlarm && !nxcl.alarm.read) consolePrintf("[NxclPhoneDevice]: lost schedule alarm info.\n");
    id = ++nxcl.alarmCounter;
    nxcl.alarm = {id, false, info ? eventText(info->m_alarmText, 256) : Text()};
    nxcl.hasAlarm = true;
  }
  // Posted once the record is stored, so the receiver can fetch it by this id, and outside the
  // lock, since PhoneDevicePost may wait for the timeout thread.
  return PhoneDevicePost(302, id);
}

std::int32_t nxclMailArrival() {
  const EventInfo* info = eventInfo();
  std::int32_t id;
  {
    std::lock_guard<std::mutex> lock(nxcl.mutex);
    id = nxcl.nextMailId++;
    if (nxcl.nextMailId <= 0) nxcl.nextMailId = 1;
    // Unlike the alarm, each mail keeps a record of its own until it is fetched or
    // PhoneDeviceReset clears the map.
    nxcl.mails[id] = {info ? eventText(info->m_mailSenderName, 256) : Text(),
                      info ? eventText(info->m_mailAddress, 256) : Text(), nxclMailType(info ? info->m_mailKind : -1)};
  }
  return PhoneDevicePost(301, id);
}

std::int32_t nxclTrigger(char letter) {
  switch (letter) {
    case 'B': return PhoneDevicePost(390, 0);
    case 'E': return nxclScheduleAlarm();
    case 'F': return DevToggleFold();
    case 'M': return DevMemoryCardChangeByUser();
    case 'O': return DevSpeakerSwitchByUser();
    case 'P': return DevDataUpdateByUser();
    case 'Q': {
      {
        std::lock_guard<std::mutex> lock(nxcl.mutex);
        // The texts are taken over when the event is triggered; later changes to the settings do
        // not alter the call being reported.
        storeCall(nxcl.callName, nxcl.callNumber, eventInfo());
      }
      return PhoneDevicePost(300, 0);
    }
    case 'R': {
      {
        std::lock_guard<std::mutex> lock(nxcl.mutex);
        nxcl.callName.clear();
        nxcl.callNumber.clear();
      }
      // Ends a running timeout first, so its 321 goes out before the 303.
      stopCallTimeout();
      return PhoneDevicePost(303, 0);
    }
    case 'S': return DevNewArrivalByUser();
    case 'W': return nxclMailArrival();
    default: return 0;
  }
}

void stopCallState() {
  std::thread ended;
  {
    std::lock_guard<std::mutex> lock(cvcl.threadMutex);
    if (!cvcl.thread.joinable()) return;
    cvcl.cancel = true;
    // Moved out under the lock but joined after it: callStateThread needs threadMutex to wake from
    // its wait, so joining while holding it would deadlock.
    ended = std::move(cvcl.thread);
  }
  cvcl.wake.notify_all();
  ended.join();
  // If the thread had already run out and posted its own 321, callActive is false by now and this
  // post is dropped.
  CvclTelephonyPost(321, 0);
}

void callStateThread() {
  cvcl.callActive = true;
  std::unique_lock<std::mutex> lock(cvcl.threadMutex);
  // The predicate ignores spurious wake-ups and also catches a cancel set before the wait began.
  if (cvcl.wake.wait_for(lock, std::chrono::milliseconds(cvcl.callStateMs.load()), [] { return cvcl.cancel; }))
    return;  // stopped: the stopper posts the end
  // Released before posting, so a stop or start on another thread is not held up by the post.
  lock.unlock();
  CvclTelephonyPost(321, 0);
}

void startCallState() {
  std::lock_guard<std::mutex> lock(cvcl.threadMutex);
  // Assigning to a std::thread that is still joinable ends the program, so the old one is let go
  // first.
  if (cvcl.thread.joinable()) cvcl.thread.detach();  // ended by itself
  // An earlier stop leaves this true, which would end the new thread's wait at once.
  cvcl.cancel = false;
  cvcl.thread = std::thread(callStateThread);
}

std::int32_t cvclTrigger(char letter) {
  const EventInfo* info = eventInfo();
  switch (letter) {
    case 'A':
    case 'E': {
      {
        std::lock_guard<std::mutex> lock(cvcl.mutex);
        cvcl.alarmText = info ? eventText(info->m_alarmText, 256) : Text();
      }
      return CvclTelephonyPost(302, 0);
    }
    case 'F': {
      // The 330 event carries the fold state from before the change, not the new one.
      std::int32_t before = DevGetFoldState();
      DevSetFoldState(before ? 0 : 1);
      return CvclTelephonyPost(330, before);
    }
    case 'H':
    case 'R':
      stopCallState();
      return CvclTelephonyPost(303, 0);
    case 'M':
    case 'W': {
      {
        // One slot holds the latest mail, so a new arrival overwrites the previous one; this is
        // why 301 is posted here without an id.
        std::lock_guard<std::mutex> lock(cvcl.mutex);
        cvcl.mailName = info ? eventText(info->m_mailSenderName, 256) : Text();
        cvcl.mailAddress = info ? eventText(info->m_mailAddress, 256) : Text();
        cvcl.mailType = cvclMailType(info ? info->m_cvclMailKind : -1);
      }
      return CvclTelephonyPost(301, 0);
    }
    case 'O':
      // State 1 becomes 0 and any other state 1; no event is posted from here.
      DevSetSpeakerState(DevGetSpeakerState() == 1 ? 0 : 1);
      return 0;
    case 'Q':
    case 'V': {
      {
        std::lock_guard<std::mutex> lock(cvcl.mutex);
        storeCall(cvcl.callName, cvcl.callNumber, info);
      }
      return CvclTelephonyPost(300, 0);
    }
    default: return 0;
  }
}

}  // namespace

void PhoneDeviceInit(std::int32_t value) {
  nxcl.alarmCounter = 0;
  // Values 0, 1 and 2 become -3, -2 and -1; anything else also becomes -1.
  nxcl.blockingType = value >= 0 && value <= 2 ? value - 3 : -1;
}

void PhoneDeviceReset() {
  {
    std::lock_guard<std::mutex> lock(nxcl.mutex);
    nxcl.hasAlarm = false;
    nxcl.alarmCounter = 0;
    nxcl.mails.clear();
    nxcl.callName.clear();
    nxcl.callNumber.clear();
  }
  nxcl.blockingType = -1;
  // Called after the mutex is released, because it can wait. eventsEnabled is not changed by the
  // reset.
  stopCallTimeout();
}

void PhoneDeviceEnableEvents(bool on) {
  nxcl.eventsEnabled = on;
  // Runs for on and off alike; the 321 of a timeout still running is posted before this returns.
  stopCallTimeout();
}

void TelephonySetCallEventsEnabled(bool on) { cvcl.eventsEnabled = on; }

void CvclTelephonyInit(std::int32_t value) {
  cvcl.blockingType = value >= 0 && value <= 2 ? value - 3 : -1;
  cvcl.eventsEnabled = false;
  cvcl.callActive = false;
}

void CvclTelephonyReset() {
  // Must come before eventsEnabled is cleared: CvclTelephonyPost drops the 321 of a running call
  // once events are off.
  stopCallState();
  cvcl.eventsEnabled = false;
  cvcl.callActive = false;
}

void PhoneDeviceSetCallTimeoutForTest(std::int32_t ms) { nxcl.timeoutMs = ms; }
void CvclTelephonySetCallStateTimeForTest(std::int32_t ms) { cvcl.callStateMs = ms; }

std::int32_t PhoneDeviceTriggerEvent(char letter) {
  // Application kind 1 gets the first library's events, every other kind the second's.
  return NAppGetApplicationKind() == 1 ? nxclTrigger(letter) : cvclTrigger(letter);
}

std::int32_t PhoneDevicePost(std::int32_t type, std::int32_t value) {
  // An earlier event's timeout is ended here, so its 321 comes before the new event.
  stopCallTimeout();
  bool enabled = nxcl.eventsEnabled;
  // With events off the event is still posted, but with blocking 0 and without a timeout to
  // follow.
  std::int32_t blocking = enabled ? nxcl.blockingType.load() : 0;
  std::int32_t result = DevPostNxclPlatformEvent(type, value, blocking);
  bool rings = type == 300 || type == 301 || type == 302 || type == 390;
  // Started after the post, so the 321 cannot overtake its event. Type 303 is not among the
  // ringing types and starts none.
  if (enabled && rings && !nxcl.timeoutRunning) startCallTimeout(blocking);
  return result;
}

std::int32_t CvclTelephonyPost(std::int32_t type, std::int32_t value) {
  bool enabled = cvcl.eventsEnabled;
  if (type >= 300 && type <= 302) {
    // 1 tells the caller that nothing was posted. Here, unlike in PhoneDevicePost, events that are
    // off hold the post back.
    if (!enabled) return 1;
    stopCallState();
    std::int32_t result = DevPostCvclPlatformEvent(type, value, cvcl.blockingType);
    if (!cvcl.callActive) startCallState();
    return result;
  }
  if (type == 303) return enabled ? DevPostCvclPlatformEvent(303, 0, 0) : 1;
  // Fold changes go out even while events are off.
  if (type == 330) return DevPostCvclPlatformEvent(330, value, 0);
  if (type == 321) {
    // The exchange lets only one caller see true, so a stop and a thread running out at the same
    // moment post a single 321 between them.
    if (!enabled || !cvcl.callActive.exchange(false)) return 1;
    return DevPostCvclPlatformEvent(321, 0, 0);
  }
  return DevPostCvclPlatformEvent(type, value, 0);
}

std::int32_t RkNxclTelephonyGetCallingInfo(std::uint16_t* name, std::int32_t* nameLength, std::uint16_t* number,
                                           std::int32_t* numberLength) {
  std::lock_guard<std::mutex> lock(nxcl.mutex);
  // Each output may be null. A given name buffer must hold 256 units and a given number buffer 64,
  // as the unused rest is zeroed.
  std::int32_t names = name ? copyText(nxcl.callName, name, 256) : 0;
  std::int32_t numbers = number ? copyText(nxcl.callNumber, number, 64) : 0;
  if (nameLength) *nameLength = names;
  if (numberLength) *numberLength = numbers;
  return 0;
}

std::int32_t RkNxclTelephonyGetReceivedInfo(std::int32_t record, std::uint16_t* name, std::int32_t* nameLength,
                                            std::uint16_t* address, std::int32_t* addressLength, std::int32_t* type) {
  std::lock_guard<std::mutex> lock(nxcl.mutex);
  auto it = nxcl.mails.find(record);
  if (it == nxcl.mails.end()) return -1;  // an id never posted, or fetched already
  std::int32_t names = name ? copyText(it->second.name, name, 256) : 0;
  std::int32_t addresses = address ? copyText(it->second.address, address, 256) : 0;
  if (nameLength) *nameLength = names;
  if (addressLength) *addressLength = addresses;
  if (type) *type = it->second.type;
  // A mail can be fetched once, even if some outputs were null. The record goes last because the
  // copies above still read it.
  nxcl.mails.erase(it);
  return 0;
}

std::int32_t RkNxclTelephonyGetScheduledAlarmInfo(std::int32_t id, std::uint16_t* text, std::int32_t* length) {
  if (!text || !length) {
    nxc_printf("[Telephony]: illegal argument.\n");
    if (length) *length = 0;
    return -1;
  }
  std::lock_guard<std::mutex> lock(nxcl.mutex);
  // Only the latest alarm, asked for by its own id and not yet read, is handed out.
  if (nxcl.hasAlarm && nxcl.alarm.id == id && !nxcl.alarm.read) {
    *length = copyText(nxcl.alarm.text, text, 256);
    nxcl.alarm.read = true;
    return 0;
  }
  nxc_printf("[Telephony]: info may be lost.\n");
  *length = 0;
  return -1;
}

std::int32_t RkCvclTelephonyGetCallingInfo(std::uint16_t* name, std::int32_t* nameLength, std::uint16_t* number,
                                           std::int32_t* numberLength) {
  if (!name || !nameLength || !number || !numberLength) {
    nxc_printf("RkCvclTelephonyGetCallingInfo(): illegal argument.\n");
    return -1;
  }
  std::lock_guard<std::mutex> lock(cvcl.mutex);
  std::int32_t names = copyText(cvcl.callName, name, 256);
  std::int32_t numbers = copyText(cvcl.callNumber, number, 64);
  // For an empty text the buffer is zeroed, but its length stays as the caller set it.
  if (names) *nameLength = names;
  if (numbers) *numberLength = numbers;
  return 0;
}

std::int32_t RkCvclTelephonyGetReceivedInfo(std::int32_t, std::uint16_t* name, std::int32_t* nameLength,
                                            std::uint16_t* address, std::int32_t* addressLength, std::int32_t* type) {
  if (!name || !nameLength || !address || !addressLength) {
    nxc_printf("RkCvclTelephonyGetReceivedInfo(): illegal argument.\n");
    return -1;
  }
  // The record number is ignored, as there is one slot. Reading does not empty it, so the same
  // mail can be fetched again.
  std::lock_guard<std::mutex> lock(cvcl.mutex);
  *nameLength = copyText(cvcl.mailName, name, 256);
  *addressLength = copyText(cvcl.mailAddress, address, 256);
  if (type) *type = cvcl.mailType;
  return 0;
}

std::int32_t RkCvclTelephonyGetScheduledAlarmInfo(std::int32_t, std::uint16_t* text, std::int32_t* length) {
  if (!text) {
    nxc_printf("RkCvclTelephonyGetScheduledAlarmInfo(): illegal argument.\n");
    return -1;
  }
  std::lock_guard<std::mutex> lock(cvcl.mutex);
  // The text stays stored after the read; the next alarm trigger replaces it.
  std::int32_t count = copyText(cvcl.alarmText, text, 256);
  if (length) *length = count;
  return 0;
}

}  // namespace quor
