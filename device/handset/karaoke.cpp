// The karaoke microphone and voice-recognition languages (see karaoke.h).
#include "device/handset/karaoke.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "device/pim/csvdata/csv_tables.h"
#include "interp/charset/string_conversion.h"
#include "settings/project_data.h"
#include "vm/platform/RkPorting.h"
#include "vmhost/platform_notify.h"

namespace quor {

namespace {

constexpr int kSlots = 20;

struct TimeSlot {
  std::uint32_t high = 0, low = 0;
  bool inUse = false;
};

struct Microphone {
  std::atomic<bool> on{true};
  std::atomic<std::int32_t> volume{0}, echo{0};
  std::atomic<bool> stopped{true};
  std::atomic<std::int32_t> index{0};
  // Each scan's number; a stop or a new start makes the running scan's thread stale. The
  // thread writes into the application's arrays only under the lock and only while its
  // scan is current, so once a stop returns its arrays are the application's again.
  std::mutex scanMutex;
  std::uint32_t scan = 0;
  std::mutex slotMutex;
  TimeSlot slots[kSlots];
};
Microphone mic;

std::atomic<DevMicEventPoster> poster{&DmNxclNotifyMicControlEvent};

// Takes a free time-stamp slot, stamped now; -1 when all are in use.
std::int32_t takeSlot() {
  std::lock_guard<std::mutex> lock(mic.slotMutex);
  for (std::int32_t i = 0; i < kSlots; ++i) {
    if (mic.slots[i].inUse) continue;
    mic.slots[i].inUse = true;
    RkTimeGetCurrent(&mic.slots[i].high, &mic.slots[i].low);
    return i;
  }
  return -1;
}

// 0 posted, -1 refused.
std::int32_t postEvent(std::int32_t event) { return poster.load()(event, takeSlot()) == 1 ? 0 : -1; }

std::int32_t setLevel(std::atomic<std::int32_t>& level, std::int32_t value, std::int32_t event) {
  if (level == value) return 1;
  level = value;
  return postEvent(event);
}

const CProjectData* project() { return GetCurrentProject(); }

bool scanIsCurrent(std::uint32_t scan) {
  std::lock_guard<std::mutex> lock(mic.scanMutex);
  return mic.scan == scan;
}

void scanThread(std::uint32_t scan, std::int32_t* pitch, std::int32_t pitchCount, std::int32_t* level,
                std::int32_t levelCount, std::int32_t interval) {
  const CProjectData* p = project();
  std::unique_ptr<pim::CKaraokeTable> rows = p ? pim::LoadKaraokeFile(p->GetPath(kPathKaraoke)) : nullptr;
  if (!rows) {
    std::lock_guard<std::mutex> lock(mic.scanMutex);
    if (mic.scan == scan) mic.stopped = true;
    return;
  }
  for (std::int32_t i = 0; i < pitchCount && i < levelCount; ++i) {
    {
      std::lock_guard<std::mutex> lock(mic.scanMutex);
      if (mic.scan != scan) return;
      const pim::CKaraokeRow* row = rows->GetRow(static_cast<std::size_t>(i));
      pitch[i] = row ? row->pitch : 0;
      level[i] = row ? row->level : 0;
      mic.index = i + 1;
    }
    for (std::int32_t waited = 0; waited < interval && scanIsCurrent(scan); waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, interval - waited)));
  }
  {
    std::lock_guard<std::mutex> lock(mic.scanMutex);
    if (mic.scan != scan) return;
    mic.stopped = true;
  }
  postEvent(504);
}

}  // namespace

void DevSetMicEventPoster(DevMicEventPoster p) { poster = p ? p : &DmNxclNotifyMicControlEvent; }

void DevMicReset() {
  RkNxclMicStopPitchScan();
  mic.on = true;
  mic.volume = mic.echo = 0;
  mic.index = 0;
  std::lock_guard<std::mutex> lock(mic.slotMutex);
  for (TimeSlot& slot : mic.slots) slot = TimeSlot{};
}

std::int32_t RkNxclMicSwitch(bool on) {
  if (mic.on == on) return 1;
  mic.on = on;
  return postEvent(on ? 506 : 505);
}

std::int32_t RkNxclMicGetMaxVolume() { return project() ? project()->m_status.m_device.m_micMaxVolume : -1; }
std::int32_t RkNxclMicGetVolume() { return mic.volume; }
std::int32_t RkNxclMicSetVolume(std::int32_t volume) { return setLevel(mic.volume, volume, 500); }
std::int32_t RkNxclMicGetMaxEchoLevel() { return project() ? project()->m_status.m_device.m_micMaxEcho : -1; }
std::int32_t RkNxclMicGetEchoLevel() { return mic.echo; }
std::int32_t RkNxclMicSetEchoLevel(std::int32_t level) { return setLevel(mic.echo, level, 501); }
std::int32_t RkNxclMicGetScanInterval() { return project() ? project()->m_status.m_device.m_pitchInterval : 500; }

std::int32_t RkNxclMicStartPitchScan(std::int32_t* pitch, std::int32_t pitchCount, std::int32_t* level,
                                     std::int32_t levelCount) {
  std::int32_t interval = std::max(RkNxclMicGetScanInterval(), 1);
  {
    std::lock_guard<std::mutex> lock(mic.scanMutex);
    if (!mic.stopped) return 1;
    if (!pitch || !level || pitchCount < 0 || levelCount < 0) return -1;
    std::uint32_t scan = ++mic.scan;
    mic.stopped = false;
    mic.index = 0;
    try {
      std::thread(scanThread, scan, pitch, pitchCount, level, levelCount, interval).detach();
    } catch (...) {
      ++mic.scan;
      mic.stopped = true;
      return -1;
    }
  }
  return postEvent(502);
}

std::int32_t RkNxclMicStopPitchScan() {
  {
    std::lock_guard<std::mutex> lock(mic.scanMutex);
    if (mic.stopped) return 1;
    ++mic.scan;
    mic.stopped = true;
  }
  return postEvent(503);
}

std::int32_t RkNxclPitchScanGetCurrentIndex() { return mic.index; }

std::int32_t RkNxclMicGetTime(std::int32_t slot, std::int32_t* high, std::int32_t* low) {
  if (slot < 0 || slot >= kSlots) return -1;
  std::lock_guard<std::mutex> lock(mic.slotMutex);
  if (high) *high = static_cast<std::int32_t>(mic.slots[slot].high);
  if (low) *low = static_cast<std::int32_t>(mic.slots[slot].low);
  mic.slots[slot].inUse = false;
  return 0;
}

std::u16string DevGetLanguageList() {
  const CProjectData* p = project();
  std::string setting = p ? p->m_handset.m_ext.m_recognitionLanguages : "Japanese|English";
  auto widen = [](const std::string& text) { return std::u16string(text.begin(), text.end()); };
  if (setting.empty()) return widen("error: languages not found.");
  if (setting.size() > 48) return widen("error: too many languages are set.");
  std::u16string list;
  for (char c : setting) list.push_back(c == '|' ? u'\0' : static_cast<char16_t>(static_cast<unsigned char>(c)));
  list.push_back(u'\0');
  list.push_back(u'\0');
  return list;
}

std::int32_t DevVoiceRecogFindLanguage(const std::uint16_t* name, std::int32_t length) {
  if (!name || length < 0) return 0;
  char sjis[50] = {};
  int written = 0;
  utf16ToSjis(name, length, reinterpret_cast<std::uint8_t*>(sjis), 49, &written, nullptr, 0);
  std::string wanted(sjis, static_cast<std::size_t>(written));
  const CProjectData* p = project();
  bool on = p && p->m_handset.m_optionPack.IsOn(OptionPack::kVoiceRecognition);
  std::string list = on ? p->m_handset.m_ext.m_recognitionLanguages : "false";
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = list.find('|', start);
    if (list.substr(start, bar == std::string::npos ? std::string::npos : bar - start) == wanted) return 1;
    if (bar == std::string::npos) return 0;
    start = bar + 1;
  }
}

}  // namespace quor
