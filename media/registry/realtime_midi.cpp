// Real-time MIDI devices: each device is an event stream of the library (kind 7, no
// data, a synthesiser of its own) that sounds the messages an application sends while
// it is open. The devices are reached through a handler of their own (id 1, "audio/midi")
// that content detection never offers. Records are VM-run data.
//
// Each synthesiser is FluidSynth, in process. An unknown device id is logged and refused (-1)
// rather than ending the VM.
#include <cstdio>

#include "media/registry/media_registry.h"
#include "media/registry/sound_chip_control.h"
#include "media/soundchip/soft_emu.h"
#include "vm/platform/log/emu_log.h"
#include "vm/rom/vm_data_sections.h"

namespace quor {
namespace {

using namespace quor::soundchip;

constexpr std::int32_t kMaxDevices = 16, kChannels = 16;

struct MidiDevice {
  bool used;
  bool open;  // the Java side opened it (kept while suspended)
  std::int32_t handle;  // -1 while closed
  std::int32_t id;
  std::int32_t volume;
  std::int32_t channelVolumes[kChannels];
};

struct DeviceState {
  MidiDevice devices[kMaxDevices];
  std::int32_t lastId;
  MediaControllerTable controllers;
};
VM_BSS DeviceState gDevices;

// An id the native layer never gave out is a fault of the Java side: it is logged and
// refused rather than ending the VM.
MidiDevice* Find(std::int32_t id) {
  bool any = false;
  for (MidiDevice& d : gDevices.devices) {
    any |= d.used;
    if (d.used && d.id == id) return &d;
  }
  EmuLogError(__FILE__, __LINE__, any ? "***(RealtimeMIDIControl) getMIDIDevice() error: device not found\n"
                                      : "***(RealtimeMIDIControl) getMIDIDevice() error: pMIDIDevices == NULL\n");
  return nullptr;
}

bool IsOpen(const MidiDevice* d) { return d && d->handle >= 0; }

std::int32_t Send(MidiDevice& d, std::int32_t status, std::int32_t data1, std::int32_t data2) {
  std::uint8_t message[4] = {static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(data1),
                             static_cast<std::uint8_t>(data2), 0};
  return SoftEmu44_control(d.handle, kCtlShortMessage, message);
}

std::int32_t OpenStream(MidiDevice& d) {
  if (soundChipAcquire(kSoundSequence) < 0) return -1;
  std::int32_t h = SoftEmu42_load(nullptr, 0, kKindEventStream, 1);
  SoftEmuOpenRecord record;
  bool ok = h >= 0 && SoftEmu52_openDefaults(&record) == 0;
  if (ok) {
    record.callback = nullptr;
    record.position = nullptr;
    record.flags = 0x02 << 8;
    std::int32_t volume = d.volume;
    ok = SoftEmu43_open(h, &record) == 0 && SoftEmu44_control(h, kCtlVolume, &volume) == 0 &&
         SoftEmu45_standby(h, 0, 0) == 0 && SoftEmu49_wait(h, 0) == 0 && SoftEmu47_start(h) == 0;
  }
  if (!ok) {
    if (h >= 0) SoftEmu51_unload(h);
    soundChipRelease(kSoundSequence);
    return -1;
  }
  d.handle = h;
  return 0;
}

std::int32_t CloseStream(MidiDevice& d) {
  if (d.handle < 0) return -1;
  std::int32_t state = 0;
  SoftEmu44_control(d.handle, kCtlStreamState, &state);
  if (state == kStreamOpen || state == kStreamReady || state == kStreamPlaying || state == kStreamStopped) {
    SoftEmu48_stop(d.handle);
    SoftEmu50_close(d.handle);
  }
  SoftEmu51_unload(d.handle);
  d.handle = -1;
  soundChipRelease(kSoundSequence);
  return 0;
}

// Operations.

std::int32_t Create() {
  for (MidiDevice& d : gDevices.devices)
    if (!d.used) {
      d = {};
      d.used = true;
      d.handle = -1;
      d.id = gDevices.lastId = gDevices.lastId >= 0x7FFFFFFF ? 1 : gDevices.lastId + 1;
      d.volume = 100;
      for (std::int32_t& v : d.channelVolumes) v = 100;
      return d.id;
    }
  return -1;
}

std::int32_t Destroy(std::int32_t id) {
  MidiDevice* d = Find(id);
  if (!d) return -1;
  if (d->handle >= 0) CloseStream(*d);
  d->used = false;
  return 0;
}

std::int32_t OpenDevice(std::int32_t id) {
  MidiDevice* d = Find(id);
  if (!d || d->handle >= 0 || OpenStream(*d) != 0) return -1;
  d->open = true;
  return 0;
}

std::int32_t CloseDevice(std::int32_t id) {
  MidiDevice* d = Find(id);
  if (!d || CloseStream(*d) != 0) return -1;
  d->open = false;
  return 0;
}

std::int32_t Suspend(std::int32_t id) {
  MidiDevice* d = Find(id);
  if (d && d->open) CloseStream(*d);
  return 0;
}

std::int32_t Resume(std::int32_t id) {
  MidiDevice* d = Find(id);
  if (d && d->open && d->handle < 0) return OpenStream(*d);
  return 0;
}

std::int32_t SetVolume(std::int32_t id, std::int32_t volume) {
  MidiDevice* d = Find(id);
  if (!d || volume < 0 || volume > 127) return -1;
  if (d->handle >= 0) SoftEmu44_control(d->handle, kCtlVolume, &volume);
  d->volume = volume;
  return 0;
}

std::int32_t GetVolume(std::int32_t id) {
  MidiDevice* d = Find(id);
  return d ? d->volume : -1;
}

// MIDI control.

std::int32_t CanQuery(std::int32_t) { return 0; }

std::int32_t GetChannelVolume(std::int32_t id, std::int32_t channel) {
  MidiDevice* d = Find(id);
  return d && channel >= 0 && channel < kChannels ? d->channelVolumes[channel] : -1;
}

std::int32_t SetChannelVolume(std::int32_t id, std::int32_t channel, std::int32_t volume) {
  MidiDevice* d = Find(id);
  if (!IsOpen(d) || channel < 0 || channel >= kChannels || volume < 0 || volume > 127) return -1;
  if (Send(*d, 0xB0 + channel, 7, volume) != 0) return -1;
  d->channelVolumes[channel] = volume;
  return 0;
}

std::int32_t GetProgram(std::int32_t, std::int32_t, std::int32_t*, std::int32_t*) { return -1; }

std::int32_t SetProgram(std::int32_t id, std::int32_t channel, std::int32_t bank, std::int32_t program) {
  MidiDevice* d = Find(id);
  if (!IsOpen(d) || channel < 0 || channel >= kChannels || bank < 0 || bank > 0x3FFF || program < 0 || program > 127)
    return -1;
  bool ok = Send(*d, 0xB0 + channel, 0, bank >> 7 & 0x7F) == 0 && Send(*d, 0xB0 + channel, 32, bank & 0x7F) == 0 &&
            Send(*d, 0xC0 + channel, program, 0) == 0;
  return ok ? 0 : -1;
}

std::int32_t ShortEvent(std::int32_t id, std::int32_t status, std::int32_t data1, std::int32_t data2) {
  MidiDevice* d = Find(id);
  if (!IsOpen(d) || status < 0x80 || status > 0xFF || data1 < 0 || data1 > 127 || data2 < 0 || data2 > 127) return -1;
  return Send(*d, status, data1, data2);
}

// The messages of data[offset, offset + count) in order: channel messages with their data
// bytes and whole system exclusive messages; anything else refuses the rest.
std::int32_t LongEvent(std::int32_t id, const std::uint8_t* data, std::int32_t arrayLength, std::int32_t offset,
                       std::int32_t count) {
  MidiDevice* d = Find(id);
  if (!IsOpen(d) || !data || offset < 0 || count < 0 || offset > arrayLength || count > arrayLength - offset) return -1;
  const std::uint8_t* p = data + offset;
  std::int32_t at = 0;
  while (at < count) {
    std::uint8_t status = p[at];
    if (status < 0x80 || (status > 0xF0)) return -1;
    if (status == 0xF0) {
      std::int32_t end = at + 1;
      while (end < count && p[end] != 0xF7) {
        if (p[end] & 0x80) return -1;
        ++end;
      }
      if (end >= count) return -1;
      SoftEmuSystemExclusive message{p + at, end - at + 1};
      if (SoftEmu44_control(d->handle, kCtlSystemExclusive, &message) != 0) return -1;
      at = end + 1;
      continue;
    }
    std::int32_t size = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
    if (at + size > count) return -1;
    for (std::int32_t i = 1; i < size; ++i)
      if (p[at + i] & 0x80) return -1;
    if (Send(*d, status, p[at + 1], size == 3 ? p[at + 2] : 0) != 0) return -1;
    at += size;
  }
  return count;
}

std::int32_t NoList(std::int32_t, std::int32_t) { return -1; }
std::int32_t NoListFill(std::int32_t, std::int32_t, std::int32_t*, std::int32_t) { return -1; }
std::int32_t NoProgramName(std::int32_t, std::int32_t, std::int32_t, std::uint16_t*, std::int32_t) { return -1; }
std::int32_t NoKeyName(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::uint16_t*, std::int32_t) { return -1; }

const MediaMidiFunctions kMidi = {CanQuery, GetChannelVolume, SetChannelVolume, GetProgram, SetProgram,
                                  ShortEvent, LongEvent, NoList, NoListFill, NoList, NoListFill, NoProgramName,
                                  NoKeyName};

// The handler's fixed answers.
constexpr char16_t kType[] = u"audio/midi";
std::int32_t ContentType(const std::uint16_t** out) {
  *out = reinterpret_cast<const std::uint16_t*>(kType);
  return 10;
}
std::int32_t Probe(const std::uint8_t*, std::int32_t) { return 1; }
std::int32_t CheckOpen(const std::uint8_t*, std::int32_t) { return 0x10000; }
std::int32_t Zero1(std::int32_t) { return 0; }
std::int32_t Check(std::int32_t, std::int32_t*) { return 0; }
std::int32_t ZeroSize(std::int32_t, std::int32_t* a, std::int32_t* b) {
  *a = *b = 0;
  return 0;
}
std::int32_t SetData(std::int32_t, const std::uint8_t*, std::int32_t, std::int32_t) { return 0; }
std::int32_t Start(std::int32_t, std::int32_t) { return 0; }
std::int32_t State(std::int32_t) { return kMediaPrefetched; }
std::int32_t SetTime(std::int32_t, std::int32_t, std::int32_t) { return 0; }
std::int32_t Included(std::int32_t) { return 1; }

// A device has no events of its own and no user classes.
std::int32_t NoText(std::int32_t, std::int32_t, std::uint16_t*, std::int32_t) { return 0; }
std::int32_t NoParameter(std::int32_t, std::int32_t) { return 0; }
const MediaEventFunctions kEvents = {NoText, NoText, NoParameter, NoParameter, NoText};
std::int32_t NoClasses() { return 0; }
std::int32_t NoClass(std::int32_t, std::int32_t*, std::uint16_t*, std::int32_t) { return 0; }
std::int32_t NoValues(std::int32_t, std::int32_t, std::int32_t, const std::int32_t*, std::int32_t) { return -1; }
std::int32_t NoValuesOut(std::int32_t, std::int32_t, std::int32_t, std::int32_t*, std::int32_t) { return -1; }
std::int32_t NoString(std::int32_t, std::int32_t, std::int32_t, const std::uint16_t*, std::int32_t) { return -1; }
std::int32_t NoStringOut(std::int32_t, std::int32_t, std::int32_t, std::uint16_t*, std::int32_t) { return -1; }
const MediaUserFunctions kUser = {NoClasses, NoClass, NoValues, NoValuesOut, NoString, NoStringOut};

const MediaVolumeFunctions kVolume = {SetVolume, GetVolume};
const MediaHandler kHandler = {kMediaRealtimeMidi, ContentType, Probe, CheckOpen, Check, Zero1, ZeroSize, Create,
                               Destroy, SetData, OpenDevice, Start, Zero1, Zero1, Zero1, CloseDevice, State,
                               ZeroSize, SetTime, ZeroSize, Included, Suspend, Resume, &kEvents, &kVolume, &kUser,
                               nullptr, &gDevices.controllers};

}  // namespace

const MediaHandler* realtimeMidiHandler() { return &kHandler; }

void realtimeMidiFillControllers() {
  if (!gDevices.controllers.midi) gDevices.controllers.midi = &kMidi;
}

}  // namespace quor
