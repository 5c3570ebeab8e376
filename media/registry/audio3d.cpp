#include "media/registry/audio3d.h"

#include <algorithm>
#include <iterator>

#include "media/registry/media_registry.h"
#include "media/registry/sequence_player.h"
#include "media/registry/sound_chip_control.h"
#include "vm/platform/Vec3d.h"
#include "vm/rom/vm_data_sections.h"

namespace quor {
namespace {

using soundchip::Audio3DBlock;

constexpr std::int32_t kMaxSources = 32, kChannels = 4;
constexpr std::int32_t kSourceNormal = 0, kSourceIn3d = 2;
constexpr std::int32_t kMaskSource = 0x8FF5, kMaskListenerGroups = 0x7008, kMaskMoving = 0x700A;
constexpr std::int32_t kDefaultReverbTimes[10] = {1490, 1800, 1480, 2910, 1490, 1800, 1490, 1490, 400, 1490};

struct Audio3DSource {
  bool used;
  std::int32_t player;
  std::int32_t mode;
  Vec3i position, velocity;
  std::int32_t rolloff[3];
  bool listenerRelative;
  std::int32_t reverbLevel;
};

struct Environment3DState {
  std::int32_t preset;
  bool deferred;
  Vec3i position, velocity, front, up;
  std::int32_t outputDevice;
  std::int32_t sentReverb[2];  // type and time as last sent
  std::int32_t freeChannels;
  bool reverbEnabled;
  std::int32_t outputSetting;
  std::int32_t holder;
  std::int32_t reverbTimes[10];
  Audio3DSource sources[kMaxSources];
};
VM_BSS Environment3DState gEnv;

Audio3DSource* FindSource(std::int32_t player) {
  for (Audio3DSource& s : gEnv.sources)
    if (s.used && s.player == player) return &s;
  return nullptr;
}

void FreeSource(std::int32_t player) {
  if (Audio3DSource* s = FindSource(player)) s->used = false;
}

// The block's z axis points the other way.
void PutVector(Audio3DBlock& b, std::int32_t word, Vec3i v) {
  b.word[word] = v.x;
  b.word[word + 1] = v.y;
  b.word[word + 2] = -v.z;
}

void PutDefaultListener(Audio3DBlock& b) {
  PutVector(b, 20, {0, 0, 0});
  PutVector(b, 23, {0, 0, -1});
  PutVector(b, 26, {0, 1, 0});
}

void PutListener(Audio3DBlock& b) {
  PutVector(b, 20, gEnv.position);
  PutVector(b, 23, gEnv.front);
  PutVector(b, 26, gEnv.up);
}

// Velocity relative to the listener's unless the source moves with the listener.
void PutVelocity(Audio3DBlock& b, const Audio3DSource& s) {
  if (s.listenerRelative) return PutVector(b, 6, s.velocity);
  PutVector(b, 6, {s.velocity.x - gEnv.velocity.x, s.velocity.y - gEnv.velocity.y, s.velocity.z - gEnv.velocity.z});
}

void Send(const Audio3DSource& s, const Audio3DBlock& b) {
  audio3dMergeBlock(s.player, b);
  audio3dApplyBlock(s.player);
}

void SendSource(const Audio3DSource& s) {
  Audio3DBlock b{};
  b.word[0] = kMaskSource;
  b.word[9] = 1;
  b.word[15] = s.rolloff[1];
  b.word[16] = s.rolloff[0];
  b.word[17] = s.rolloff[2] * 0x10000 / 100 * 50 / 100;
  b.word[soundchip::k3dWordSourceMode] = s.mode == kSourceIn3d ? 1 : s.reverbLevel < 1 ? 2 : 0;
  b.word[29] = 5;
  b.word[30] = 100;
  b.word[soundchip::k3dWordReverbLevel] = s.reverbLevel;
  if (s.mode != kSourceIn3d) {
    PutDefaultListener(b);
    b.word[0] = 0xFFFF;
  } else if (!gEnv.deferred) {
    PutVector(b, 2, s.position);
    PutVelocity(b, s);
    if (s.listenerRelative) PutDefaultListener(b);
    else PutListener(b);
    b.word[0] |= kMaskMoving;
  }
  Send(s, b);
}

// The source of a player, made (and sent once) on first use.
Audio3DSource* Source(std::int32_t player) {
  if (Audio3DSource* s = FindSource(player)) return s;
  for (Audio3DSource& s : gEnv.sources)
    if (!s.used) {
      s = {true, player, kSourceNormal, {0, 0, 0}, {0, 0, 0}, {100, 100000, 100}, true, 0};
      sequenceSetDestroyHook(player, FreeSource);
      Audio3DBlock b{};  // the first block keeps the rolloff distances in their own order
      b.word[0] = kMaskSource;
      b.word[9] = 1;
      b.word[15] = 100;
      b.word[16] = 100000;
      b.word[17] = 100 * 0x10000 / 100 * 50 / 100;
      b.word[soundchip::k3dWordSourceMode] = 2;
      b.word[29] = 5;
      b.word[30] = 100;
      Send(s, b);
      return &s;
    }
  return nullptr;
}

void SendMoving(std::int32_t mask) {
  for (const Audio3DSource& s : gEnv.sources) {
    if (!s.used || s.mode != kSourceIn3d || (mask == kMaskListenerGroups && s.listenerRelative)) continue;
    Audio3DBlock b{};
    b.word[0] = mask;
    PutVector(b, 2, s.position);
    PutVelocity(b, s);
    if (s.listenerRelative) PutDefaultListener(b);
    else PutListener(b);
    Send(s, b);
  }
}

void ListenerChanged() {
  if (!gEnv.deferred) SendMoving(kMaskListenerGroups);
}

std::int32_t ReverbType(std::int32_t preset) {
  if (preset >= 0 && preset <= 6) return preset + 1;
  if (preset == 8 || preset == 9) return preset;
  return 0;  // preset 100
}

// The typed control functions.

std::int32_t IsAvailable(std::int32_t) { return 1; }

void GetVector(Vec3i Audio3DSource::*field, std::int32_t player, std::int32_t* x, std::int32_t* y, std::int32_t* z) {
  if (Audio3DSource* s = Source(player)) *x = (s->*field).x, *y = (s->*field).y, *z = (s->*field).z;
}
void SetVector(Vec3i Audio3DSource::*field, std::int32_t player, std::int32_t x, std::int32_t y, std::int32_t z) {
  if (Audio3DSource* s = Source(player)) {
    s->*field = {x, y, z};
    SendSource(*s);
  }
}
void GetPosition(std::int32_t p, std::int32_t* x, std::int32_t* y, std::int32_t* z) { GetVector(&Audio3DSource::position, p, x, y, z); }
void SetPosition(std::int32_t p, std::int32_t x, std::int32_t y, std::int32_t z) { SetVector(&Audio3DSource::position, p, x, y, z); }
void GetVelocity(std::int32_t p, std::int32_t* x, std::int32_t* y, std::int32_t* z) { GetVector(&Audio3DSource::velocity, p, x, y, z); }
void SetVelocity(std::int32_t p, std::int32_t x, std::int32_t y, std::int32_t z) { SetVector(&Audio3DSource::velocity, p, x, y, z); }

void GetRolloff(std::int32_t player, std::int32_t* a, std::int32_t* b, std::int32_t* c) {
  if (Audio3DSource* s = Source(player)) *a = s->rolloff[0], *b = s->rolloff[1], *c = s->rolloff[2];
}
void SetRolloff(std::int32_t player, std::int32_t a, std::int32_t b, std::int32_t c) {
  if (Audio3DSource* s = Source(player)) {
    s->rolloff[0] = a, s->rolloff[1] = b, s->rolloff[2] = c;
    SendSource(*s);
  }
}

std::int32_t IsListenerRelative(std::int32_t player) {
  Audio3DSource* s = Source(player);
  return s ? s->listenerRelative : 1;
}

void SetListenerRelative(std::int32_t player, std::int32_t flag) {
  Audio3DSource* s = Source(player);
  if (!s) return;
  if ((flag != 0) != s->listenerRelative) {
    auto convert = flag ? vec3dWorldToView : vec3dViewToWorld;
    Vec3i position = s->position, velocity = s->velocity;
    convert(position, gEnv.position, gEnv.front, gEnv.up, &s->position);
    convert(velocity, gEnv.velocity, gEnv.front, gEnv.up, &s->velocity);
  }
  s->listenerRelative = flag != 0;
  SendSource(*s);
}

std::int32_t GetMode(std::int32_t player) {
  Audio3DSource* s = Source(player);
  return s ? s->mode : 0;
}

std::int32_t SetMode(std::int32_t player, std::int32_t mode) {
  Audio3DSource* s = Source(player);
  if (!s) return -1;
  if (mode == s->mode) return 0;
  std::int32_t flags = sequenceGet3dFlags(player);
  bool dataSet = sequenceGetState(player) == kMediaDataSet;
  if (mode != 0) {
    if (flags == 0 && !(dataSet && audio3dTakeChannels(1))) return -1;
    sequenceSet3dFlags(player, flags | 1);
  } else if (flags != 0) {
    if (dataSet) audio3dGiveChannels(1);
    sequenceSet3dFlags(player, flags & ~1);
  }
  s->mode = mode;
  SendSource(*s);
  return 0;
}

std::int32_t GetLevel(std::int32_t player) {
  Audio3DSource* s = Source(player);
  return s ? s->reverbLevel : 0;
}

void SetLevel(std::int32_t player, std::int32_t level) {
  if (Audio3DSource* s = Source(player)) {
    s->reverbLevel = level;
    SendSource(*s);
  }
}

const MediaAudio3dFunctions kAudio3d = {IsAvailable, GetPosition, SetPosition, GetVelocity, SetVelocity,
                                        GetRolloff,  SetRolloff,  IsListenerRelative, SetListenerRelative};
const MediaExtendedAudioFunctions kExtended = {GetMode, SetMode};
const MediaReverbFunctions kReverb = {GetLevel, SetLevel};

}  // namespace

const MediaAudio3dFunctions* audio3dFunctions() { return &kAudio3d; }
const MediaExtendedAudioFunctions* audio3dExtendedFunctions() { return &kExtended; }
const MediaReverbFunctions* audio3dReverbFunctions() { return &kReverb; }

std::int32_t audio3dFreeChannels() { return gEnv.freeChannels; }

std::int32_t audio3dTakeChannels(std::int32_t n) {
  if (gEnv.freeChannels < n) return 0;
  gEnv.freeChannels -= n;
  return 1;
}

void audio3dGiveChannels(std::int32_t n) { gEnv.freeChannels = std::min(kChannels, gEnv.freeChannels + n); }

std::int32_t audio3dClaimHolder(std::int32_t holder) {
  if (gEnv.holder != kHolderNone && gEnv.holder != holder) return 0;
  gEnv.holder = holder;
  return 1;
}

std::int32_t audio3dGetHolder() { return gEnv.holder; }

void audio3dReleaseHolder(std::int32_t holder) {
  if (gEnv.holder == holder) gEnv.holder = kHolderNone;
}

void audio3dApplyReverb() {
  gEnv.reverbEnabled = gEnv.preset != kReverbPresetOff;
  if (gEnv.reverbEnabled) {
    gEnv.sentReverb[0] = ReverbType(gEnv.preset);
    gEnv.sentReverb[1] = gEnv.reverbTimes[gEnv.sentReverb[0]];
  }
  if (!soundChipSequenceActive()) return;
  std::int32_t off = 0, on = 1;
  if (!gEnv.reverbEnabled) {
    soundchip::SoftEmu41_setting(soundchip::kSettingReverb, soundchip::kReverbEnable, &off);
    audio3dReleaseHolder(kHolderReverb);
  } else if (audio3dClaimHolder(kHolderReverb)) {
    soundchip::SoftEmu41_setting(soundchip::kSettingReverb, soundchip::kReverbEnable, &on);
    soundchip::SoftEmu41_setting(soundchip::kSettingReverb, soundchip::kReverbTypeAndTime, gEnv.sentReverb);
    soundchip::SoftEmuReverbRecord record{};
    soundchip::SoftEmu41_setting(soundchip::kSettingReverb, soundchip::kReverbReadRecord, &record);
    record.word[0] = 0x40;
    record.word[7] = gEnv.sentReverb[1];
    soundchip::SoftEmu41_setting(soundchip::kSettingReverb, soundchip::kReverbWriteRecord, &record);
  }
}

void audio3dApplyOutput() {
  if (soundChipSequenceActive()) soundchip::SoftEmu41_setting(soundchip::kSettingOutput, 0, &gEnv.outputSetting);
}

void audio3dMergeBlock(std::int32_t player, const Audio3DBlock& block) {
  Audio3DBlock* target = sequenceGet3dBlock(player);
  if (!target) return;
  soundchip::SoftEmuMerge3dBlock(*target, block);
}

void audio3dApplyBlock(std::int32_t player) {
  Audio3DBlock* block = sequenceGet3dBlock(player);
  std::int32_t handle = sequenceGetLibraryHandle(player);
  if (!block || handle < 0) return;
  soundchip::SoftEmu44_control(handle, soundchip::kCtl3dSet, block);
  soundchip::SoftEmu44_control(handle, soundchip::kCtl3dCommit, nullptr);
  block->word[0] = 0;
}

void env3dReset() {
  gEnv = {};
  gEnv.preset = kReverbPresetOff;
  gEnv.front = {0, 0, -1};
  gEnv.up = {0, 1, 0};
  gEnv.freeChannels = kChannels;
  gEnv.outputSetting = 1;
  std::copy(std::begin(kDefaultReverbTimes), std::end(kDefaultReverbTimes), gEnv.reverbTimes);
}

std::int32_t env3dGetOutputDevice() { return 0; }

void env3dSetOutputDevice(std::int32_t device) {
  if (device < 0 || device > 2) return;
  gEnv.outputDevice = device;
  gEnv.outputSetting = device == 2 ? 2 : 1;
  audio3dApplyOutput();
}

void env3dCommit() { SendMoving(kMaskMoving); }

void env3dSetDeferredCommit(bool deferred) {
  if (gEnv.deferred && !deferred) {
    gEnv.deferred = false;
    env3dCommit();
  }
  gEnv.deferred = deferred;
}

void env3dGetListenerOrientation(std::int32_t out[6]) {
  const Vec3i v[2] = {gEnv.front, gEnv.up};
  for (int i = 0; i < 2; ++i) out[i * 3] = v[i].x, out[i * 3 + 1] = v[i].y, out[i * 3 + 2] = v[i].z;
}

std::int32_t env3dSetListenerOrientation(const std::int32_t o[6]) {
  // Three products of Java ints may pass 64 bits together.
  __int128 dot = __int128{o[0]} * o[3] + __int128{o[1]} * o[4] + __int128{o[2]} * o[5];
  if (dot != 0) return -1;
  gEnv.front = {o[0], o[1], o[2]};
  gEnv.up = {o[3], o[4], o[5]};
  ListenerChanged();
  return 0;
}

void env3dGetListenerPosition(std::int32_t out[3]) { out[0] = gEnv.position.x, out[1] = gEnv.position.y, out[2] = gEnv.position.z; }
void env3dSetListenerPosition(const std::int32_t p[3]) {
  gEnv.position = {p[0], p[1], p[2]};
  ListenerChanged();
}
void env3dGetListenerVelocity(std::int32_t out[3]) { out[0] = gEnv.velocity.x, out[1] = gEnv.velocity.y, out[2] = gEnv.velocity.z; }
void env3dSetListenerVelocity(const std::int32_t v[3]) {
  gEnv.velocity = {v[0], v[1], v[2]};
  ListenerChanged();
}

std::int32_t env3dGetReverbTime() {
  return gEnv.preset == kReverbPresetOff ? 0 : gEnv.reverbTimes[ReverbType(gEnv.preset)];
}

void env3dSetReverbTime(std::int32_t ms) {
  if (gEnv.preset != kReverbPresetOff) gEnv.reverbTimes[ReverbType(gEnv.preset)] = std::clamp(ms, 300, 30000);
  audio3dApplyReverb();
}

std::int32_t env3dGetReverbPreset() { return gEnv.preset; }

std::int32_t env3dSetReverbPreset(std::int32_t preset) {
  if (!((preset >= 0 && preset <= 9) || preset == 100)) return -1;
  if (preset != gEnv.preset) {
    gEnv.preset = preset;
    audio3dApplyReverb();
  }
  return 0;
}

}  // namespace quor
