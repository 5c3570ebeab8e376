// What the event, push and history views ask of the handset side. Each starts as a
// stand-in (a small local state, no application manager) until the device emulation and
// the application manager install their own.
#pragma once

#include <cstdint>
#include <functional>

struct EventViewServices {
  std::function<void(char code)> triggerEvent;  // PhoneDeviceTriggerEvent
  std::function<void(bool on)> setNewArrivalCall;
  std::function<void(bool on)> setNewArrivalMail;
  std::function<int()> newArrivalState;  // bit 0 call, bit 1 mail
  std::function<int()> foldState;        // 0 open
  std::function<int()> memoryCardState;  // above 0: inserted
  std::function<void()> memoryCardChangeByUser;
  std::function<int()> speakerState;     // 1 internal
  std::function<int()> applicationKind;  // 1: declares a supported MIDqlet-API
  std::function<void(int layout)> setWantedLayout;
  std::function<void()> imeUpdateClientRect;
};
// The services in force; tests and the handset side replace members.
EventViewServices& GetEventViewServices();
void ResetEventViewServices();

// The application manager's push event record: the MIDlet-Name and MIDlet-Vendor in UTF-8.
struct NAppPushEventRecord {
  char name[256];
  std::int32_t nameLength;
  char vendor[256];
  std::int32_t vendorLength;
};

struct PushLaunchServices {
  std::function<NAppPushEventRecord*()> getEventRecord;  // cleared by the call; null: none
  // Shift_JIS to UTF-8 into out (at most size bytes); the byte count.
  std::function<int(const char* sjis, char* out, int size)> convertTextToUtf8;
  std::function<int(NAppPushEventRecord*)> isApplicationInstalled;  // negative: not installed
  std::function<int()> checkApplication;                            // -2: not installed
  std::function<void(NAppPushEventRecord*)> postEvent;
};
PushLaunchServices& GetPushLaunchServices();
void ResetPushLaunchServices();
