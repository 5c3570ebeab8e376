// The sequence player family over the sound-chip library (null sink, real time): content
// detection, the state table, media time rounding, suspend and resume of all players,
// single-tone slots, and players destroyed while the mixer renders them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "media/platform/platform_family.h"
#include "media/registry/media_registry.h"
#include "media/registry/sequence_player.h"
#include "media/registry/sound_chip_control.h"
#include "media/soundchip/tests/media_fixtures.h"
#include "vm/native/vm_sound_device.h"

using namespace quor;
using media_fixtures::Bytes;

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class SequencePlayers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(mediaInitHandlers(), 0); }
  void TearDown() override { mediaReleaseAllPlayers(); }
  // A player of the handler with the bytes set and loaded (state 2).
  std::int32_t Loaded(std::int32_t id, const Bytes& data) {
    const MediaHandler* h = mediaFindHandler(id);
    std::int32_t info = Checked(h, data);
    std::int32_t player = h->create();
    EXPECT_GT(player, 0);
    EXPECT_EQ(mediaRegisterPlayer(id, player, h), 0);
    EXPECT_EQ(h->setData(player, data.data(), static_cast<std::int32_t>(data.size()), info), 0);
    EXPECT_EQ(h->load(player), 0);
    EXPECT_EQ(h->getState(player), kMediaPrefetched);
    return player;
  }
  // The content information id of checked bytes.
  static std::int32_t Checked(const MediaHandler* h, const Bytes& data) {
    std::int32_t check = h->checkOpen(data.data(), static_cast<std::int32_t>(data.size()));
    std::int32_t info = 0;
    EXPECT_EQ(h->check(check, &info), 0);
    h->checkClose(check);
    return info;
  }
  static std::int64_t Micros(const MediaHandler* h, std::int32_t player) {
    std::int32_t high = 0, low = 0;
    if (h->getTime(player, &high, &low) < 0) return -1;
    return static_cast<std::int64_t>(high) << 32 | static_cast<std::uint32_t>(low);
  }
};

}  // namespace

TEST_F(SequencePlayers, ContentIsDetectedByItsFirstBytes) {
  struct Case {
    Bytes bytes;
    std::int32_t id;
  };
  Bytes smaf = {'M', 'M', 'M', 'D', 0, 0, 0, 20, 'C', 'N', 'T', 'I', 0, 0, 0, 0};
  for (const Case& c : {Case{media_fixtures::Smf({{60, 10}}), kMediaMidi}, Case{media_fixtures::SineWav(440, 10), kMediaWav},
                        Case{{254, 1, 60, 8}, kMediaToneSequence}, Case{smaf, kMediaSmaf}, Case{{254, 2, 60, 8}, -1},
                        Case{{'M', 'T', 'h'}, -1}, Case{{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, -1}})
    EXPECT_EQ(mediaDetectType(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size())), c.id);
  const std::uint16_t* text = nullptr;
  Bytes midi = media_fixtures::Smf({{60, 10}});
  ASSERT_EQ(mediaDetectMimeType(midi.data(), static_cast<std::int32_t>(midi.size()), &text), 10);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text), 10), u"audio/midi");
}

TEST_F(SequencePlayers, StatesTimesAndRounding) {
  const MediaHandler* h = mediaFindHandler(kMediaMidi);
  std::int32_t p = Loaded(kMediaMidi, media_fixtures::Smf({{60, 960}, {62, 960}}));  // 2000 ms
  std::int32_t high = 0, low = 0;
  ASSERT_EQ(h->duration(p, &high, &low), 0);
  EXPECT_EQ(low, 2000000);
  EXPECT_EQ(h->restart(p), -1);  // not paused
  ASSERT_EQ(h->start(p, 1), 0);
  EXPECT_EQ(h->getState(p), kMediaStarted);
  Sleep(200);
  ASSERT_EQ(h->pause(p), 0);
  EXPECT_EQ(h->getState(p), kMediaPaused);
  std::int64_t paused = Micros(h, p);
  EXPECT_GT(paused, 100000);
  Sleep(100);
  EXPECT_EQ(Micros(h, p), paused);  // a paused player keeps its time
  // Set time rounds to the millisecond, halves up.
  ASSERT_EQ(h->setTime(p, 0, 100400), 0);
  EXPECT_EQ(Micros(h, p), 100000);
  ASSERT_EQ(h->setTime(p, 0, 100500), 0);
  EXPECT_EQ(Micros(h, p), 101000);
  ASSERT_EQ(h->setTime(p, 1, 0), 0);  // beyond the end: clipped to the length
  EXPECT_EQ(Micros(h, p), 2000000);
  ASSERT_EQ(h->restart(p), 0);
  ASSERT_EQ(h->stop(p), 0);
  EXPECT_EQ(h->getState(p), kMediaPrefetched);
  EXPECT_EQ(Micros(h, p), 0);
  ASSERT_EQ(h->unload(p), 0);
  EXPECT_EQ(h->getState(p), kMediaDataSet);
  EXPECT_EQ(h->getState(12345), kMediaUnknownPlayer);
}

TEST_F(SequencePlayers, SuspendClosesEveryStreamOnceAndResumeGoesOn) {
  const MediaHandler* h = mediaFindHandler(kMediaWav);
  std::int32_t p = Loaded(kMediaWav, media_fixtures::SineWav(440, 3000));
  ASSERT_EQ(h->start(p, 1), 0);
  Sleep(300);
  ASSERT_EQ(mediaSuspendAllPlayers(), 0);
  ASSERT_EQ(mediaSuspendAllPlayers(), 0);  // a second suspend does nothing
  EXPECT_EQ(h->getState(p), kMediaStarted);  // kept while the stream is closed
  std::int64_t before = Micros(h, p);
  Sleep(300);
  EXPECT_EQ(Micros(h, p), before);  // nothing plays while suspended
  ASSERT_EQ(mediaResumeAllPlayers(), 0);
  EXPECT_EQ(h->getState(p), kMediaStarted);
  std::int64_t resumed = Micros(h, p);
  EXPECT_GE(resumed, 250000);
  EXPECT_LT(resumed, before + 100000);
  Sleep(200);
  EXPECT_GT(Micros(h, p), resumed);  // playing again
}

TEST_F(SequencePlayers, PlayersDestroyedWhileTheMixerRendersThemLeaveNothingBehind) {
  Bytes midi = media_fixtures::Smf({{60, 240}, {64, 240}, {67, 240}});
  for (int i = 0; i < 12; ++i) {
    std::int32_t p = Loaded(kMediaMidi, midi);
    ASSERT_EQ(mediaFindHandler(kMediaMidi)->start(p, 0), 0);  // endless
    Sleep(i % 3 * 10);
    EXPECT_EQ(mediaUnregisterPlayer(kMediaMidi, p), 0);
    EXPECT_EQ(mediaUnregisterPlayer(kMediaMidi, p), -1);
  }
  for (int i = 0; i < 4; ++i) mediaFindHandler(kMediaWav)->start(Loaded(kMediaWav, media_fixtures::SineWav(440, 500)), 1);
  EXPECT_EQ(mediaRegisteredPlayerCount(), 4);
  EXPECT_EQ(mediaReleaseAllPlayers(), 0);
  EXPECT_EQ(mediaRegisteredPlayerCount(), 0);
  EXPECT_EQ(soundChipSequenceActive(), 0);  // every stream gave the library back
}

TEST_F(SequencePlayers, FourSingleTonesSoundAtOnceAndTheirSlotsComeBack) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(singleToneStart(60 + i, 100, 100), 0);
  EXPECT_EQ(singleToneStart(70, 100, 100), -1);  // a fifth
  EXPECT_EQ(singleToneStart(128, 100, 100), -1);
  Sleep(400);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(singleToneStart(60 + i, 100, 100), 0);
  singleToneStopAll();
  EXPECT_EQ(soundChipSequenceActive(), 0);
}

// Without a media event queue (no VM runs) the hand-over is done at once: taking the
// device (code -1) ends the single tones, and each kind runs its own slot's completion once.
TEST_F(SequencePlayers, TheSoundDeviceHandOverWithoutAVmRunsItsCompletionAtOnce) {
  static std::vector<std::vector<std::int32_t>> runs;
  runs.clear();
  auto record = [](std::int32_t a, std::int32_t b, std::int32_t c) { runs.push_back({a, b, c}); };
  ASSERT_EQ(singleToneStart(60, 5000, 100), 0);
  EXPECT_EQ(mediaSetCompletionCallback(record, 300, 7, 1, 1), 0);
  EXPECT_EQ(mediaSetCompletionCallback(record, 321, 8, 1, 0), 0);
  EXPECT_EQ(mediaPostResourceEvent(-1, 1), 0);
  EXPECT_EQ(runs, (std::vector<std::vector<std::int32_t>>{{300, 7, 1}}));
  EXPECT_EQ(soundChipSequenceActive(), 0) << "the single tone was ended";
  EXPECT_EQ(mediaPostResourceEvent(-1, 1), 0);
  EXPECT_EQ(runs.size(), 1u) << "a completion runs once";
  EXPECT_EQ(mediaPostResourceEvent(-1, 0), 0);
  EXPECT_EQ(runs.back(), (std::vector<std::int32_t>{321, 8, 1}));
  EXPECT_EQ(mediaRunCompletionCallback(0), 0);  // an empty slot: nothing
  EXPECT_EQ(runs.size(), 2u);
}

namespace {

template <typename T>
const T* Typed(const MediaHandler* h, std::int32_t type) {
  const MediaTypedControlList* list = h->extension ? h->extension->typed : nullptr;
  for (std::int32_t i = 0; list && i < list->count; ++i)
    if (list->controls[i].type == type) return static_cast<const T*>(list->controls[i].functions);
  return nullptr;
}

std::int32_t LibraryChannelVolume(std::int32_t player, std::int32_t channel) {
  std::uint8_t query[4] = {1, static_cast<std::uint8_t>(channel), 0, 0};
  return soundchip::SoftEmu44_control(sequenceGetLibraryHandle(player), soundchip::kCtlGetChannelVolume, query);
}

// A text function's count, and its text when it fitted.
std::pair<std::int32_t, std::u16string> Text(std::int32_t (*f)(std::int32_t, std::int32_t, std::uint16_t*, std::int32_t),
                                             std::int32_t event, std::int32_t capacity = 64) {
  std::uint16_t out[64] = {};
  std::int32_t n = f(1, event, out, capacity);
  if (n < 0 || n > capacity) return {n, u""};
  return {n, std::u16string(reinterpret_cast<const char16_t*>(out), static_cast<std::size_t>(n))};
}

}  // namespace

// The SMAF handler's typed controls: kept by the player for its loads, the play end sent
// as the stream's end point, the volumes sent to an open stream at once.
TEST_F(SequencePlayers, SmafPlayersKeepTheirPlayEndAndPartVolumesForTheirLoads) {
  const MediaHandler* h = mediaFindHandler(kMediaSmaf);
  const auto* playEnd = Typed<MediaTypedValueFunctions>(h, kTypePlayEnd);
  const auto* voicePart = Typed<MediaTypedValueFunctions>(h, kTypeVoicePartVolume);
  const auto* channels = Typed<MediaChannelVolumeFunctions>(h, kTypeChannelVolumes);
  ASSERT_TRUE(playEnd && voicePart && channels);
  EXPECT_EQ(Typed<MediaTypedValueFunctions>(mediaFindHandler(kMediaMidi), kTypePlayEnd), nullptr) << "SMAF only";
  Bytes smaf = media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{69, 250}}));  // 1000 ms
  std::int32_t p = Loaded(kMediaSmaf, smaf);
  std::int32_t value = 0;
  EXPECT_EQ(playEnd->get(p, &value), 0);
  EXPECT_EQ(value, -1) << "none until set";
  EXPECT_EQ(voicePart->get(p, &value), 0);
  EXPECT_EQ(value, 127);
  ASSERT_EQ(channels->set(p, 0, 64), 0);
  EXPECT_EQ(LibraryChannelVolume(p, 0), 50) << "the content's 100 scaled by 64 / 127, at once";
  EXPECT_EQ(voicePart->set(p, 80), 0);
  for (auto [channel, volume] : {std::pair{16, 10}, std::pair{-1, 10}, std::pair{3, 128}})
    EXPECT_EQ(channels->set(p, channel, volume), -1);
  EXPECT_EQ(voicePart->set(p, -1), -1);
  EXPECT_EQ(channels->get(p, 16, &value), -1);
  EXPECT_EQ(value, -1);

  // The play end waits for the next load; a time beyond it is refused.
  ASSERT_EQ(playEnd->set(p, 300), 0);
  ASSERT_EQ(h->unload(p), 0);
  ASSERT_EQ(h->load(p), 0);
  EXPECT_EQ(LibraryChannelVolume(p, 0), 50) << "sent again at the load";
  EXPECT_EQ(h->setTime(p, 0, 400000), -1);
  ASSERT_EQ(h->start(p, 1), 0);
  Sleep(150);
  EXPECT_EQ(h->getState(p), kMediaStarted);
  Sleep(450);
  EXPECT_EQ(h->getState(p), kMediaPrefetched) << "ended at its play end, not at 1000 ms";
  EXPECT_EQ(channels->get(p, 0, &value), 0);
  EXPECT_EQ(value, 64);
  EXPECT_EQ(voicePart->get(p, &value), 0);
  EXPECT_EQ(value, 80);

  // Without a stream a volume waits for the load; new content clears the play end.
  ASSERT_EQ(h->unload(p), 0);
  EXPECT_EQ(channels->set(p, 1, 20), 0);
  ASSERT_EQ(h->setData(p, smaf.data(), static_cast<std::int32_t>(smaf.size()), Checked(h, smaf)), 0);
  EXPECT_EQ(playEnd->get(p, &value), 0);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(h->load(p), 0);
  EXPECT_EQ(LibraryChannelVolume(p, 1), 16) << "100 scaled by 20 / 127";
  for (std::int32_t unknown : {12345, 0}) {
    EXPECT_EQ(playEnd->set(unknown, 1), -1);
    EXPECT_EQ(playEnd->get(unknown, &value), -1);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(voicePart->set(unknown, 1), -1);
    EXPECT_EQ(channels->get(unknown, 0, &value), -1);
  }
}

// A user event n comes as event 0x10000 + n, of a type named for the content.
TEST_F(SequencePlayers, SoundChipHandlersNameTheirUserEventsAndGiveTheirNumber) {
  const std::int32_t event = kMediaEventUser + 7;
  struct Case {
    std::int32_t id;
    std::u16string type;
    std::int32_t parameterType, parameter;
  } cases[] = {{kMediaSmaf, u"jp.co.dravol.smaf.User", 1, 7},
               {kMediaSmafPhrase, u"jp.co.dravol.smaf.phrase.User", 1, 7},
               {kMediaVoiceScript, u"jp.co.dravol.hvscript.User", 1, 7},
               {kMediaSmafAudio, u"", 0, -1}};
  for (const Case& c : cases) {
    const MediaEventFunctions* f = mediaFindHandler(c.id)->eventFunctions;
    ASSERT_NE(f, nullptr) << c.id;
    EXPECT_EQ(Text(f->errorCause, event).first, 0) << c.id;
    EXPECT_EQ(Text(f->userType, event).second, c.type) << c.id;
    EXPECT_EQ(f->userParameterType(1, event), c.parameterType) << c.id;
    EXPECT_EQ(f->userParameterInt(1, event), c.parameter) << c.id;
    EXPECT_EQ(Text(f->userParameterString, event).first, -1) << c.id;
  }
  auto tooSmall = Text(mediaFindHandler(kMediaVoiceScript)->eventFunctions->userType, event, 10);
  EXPECT_EQ(tooSmall.first, 26);
  EXPECT_EQ(tooSmall.second, u"") << "given only when there is room";
  for (std::int32_t id : {kMediaMidi, kMediaWav, kMediaToneSequence}) EXPECT_EQ(mediaFindHandler(id)->eventFunctions, nullptr);
}

// Installed, this hand-over is the one the platform's notifiers reach: taking the device
// for the sequencer's media (code -3) ends the single tones before the completion runs.
TEST_F(SequencePlayers, ThePlatformsNotifiersReachTheInstalledHandOver) {
  static std::vector<std::vector<std::int32_t>> runs;
  runs.clear();
  mediaInstallSoundDevice();
  ASSERT_EQ(singleToneStart(62, 5000, 100), 0);
  vmSoundDevice().setCompletion(1, [](std::int32_t a, std::int32_t b, std::int32_t c) { runs.push_back({a, b, c}); },
                                301, 2, 1);
  vmSoundDevice().postResourceEvent(-3, 1);
  EXPECT_EQ(soundChipSequenceActive(), 0) << "the single tone was ended";
  EXPECT_EQ(runs, (std::vector<std::vector<std::int32_t>>{{301, 2, 1}}));
  setVmSoundDevice(nullptr);
}

namespace {

// SMAF with a 6 x 4 picture display, the intro marked from 100 to 300 ms and the title
// in Shift_JIS (one kanji).
Bytes PictureSmaf() {
  Bytes sequence;
  media_fixtures::ShowPicture(sequence, 0, 1, 0, 0, 0);
  media_fixtures::EndGraphics(sequence, 0);
  Bytes track = media_fixtures::SmafGraphicsTrack(6, 4, 0, {media_fixtures::FilledPicture(2, 2, 0x7C00)}, sequence);
  return media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{69, 100}}), 2, 0x02, 5, "ST:\x8b\xc8,",
                              media_fixtures::PhraseItem('I', 25, 75), "", track);
}

std::u16string Text(const MediaMetadataFunctions* f, std::int32_t id, std::int32_t index) {
  std::uint16_t out[64];
  std::int32_t n = f->value(id, index, out, 64);
  return n < 0 ? u"(none)" : std::u16string(out, out + n);
}

constexpr std::int32_t kTitle = 3, kContentsType = 13, kStartIntro = 22, kEndIntro = 23, kStartMelodyA = 16;

}  // namespace

TEST_F(SequencePlayers, ASmafCheckKeepsTheDisplaySizeTheContentTypeAndTheSections) {
  const MediaHandler* h = mediaFindHandler(kMediaSmaf);
  const auto* metadata = static_cast<const MediaMetadataFunctions*>(h->controllers->metadata);
  Bytes smaf = PictureSmaf();
  std::int32_t check = h->checkOpen(smaf.data(), static_cast<std::int32_t>(smaf.size()));
  std::int32_t info = 0;
  ASSERT_EQ(h->check(check, &info), 0);
  std::int32_t width = 0, height = 0;
  h->mediaSize(check, &width, &height);
  EXPECT_EQ(width, 6);
  EXPECT_EQ(height, 4);
  EXPECT_EQ(metadata->count(check), 62);
  EXPECT_EQ(Text(metadata, check, kContentsType), u"50");
  EXPECT_EQ(Text(metadata, check, kTitle), u"(none)") << "a check answers only the content type of the items";
  EXPECT_EQ(Text(metadata, check, kStartIntro), u"100");
  EXPECT_EQ(Text(metadata, check, kEndIntro), u"300");
  EXPECT_EQ(Text(metadata, check, kStartMelodyA), u"(none)");
  h->checkClose(check);

  std::int32_t p = Loaded(kMediaSmaf, smaf);
  EXPECT_EQ(h->includedContents(p), 3) << "content with pictures";
  EXPECT_EQ(Text(metadata, p, kTitle), u"\u66f2") << "Shift_JIS through the handset's converter";
  EXPECT_EQ(Text(metadata, p, kContentsType), u"50");
  EXPECT_EQ(Text(metadata, p, kStartIntro), u"100");
  std::uint16_t small[1];
  EXPECT_EQ(metadata->value(p, kContentsType, small, 1), 2) << "the whole count when it does not fit";

  std::int32_t midi = Loaded(kMediaMidi, media_fixtures::Smf({{60, 10}}));
  EXPECT_EQ(mediaFindHandler(kMediaMidi)->includedContents(midi), 1);
  EXPECT_EQ(mediaFindHandler(kMediaMidi)->controllers->video, nullptr);
}

TEST_F(SequencePlayers, TheVideoFunctionsOfASmafPlayerKeepItsRectangleAndPaintingMode) {
  const MediaHandler* h = mediaFindHandler(kMediaSmaf);
  const auto* video = static_cast<const MediaVideoFunctions*>(h->controllers->video);
  ASSERT_NE(video, nullptr);
  std::int32_t p = Loaded(kMediaSmaf, PictureSmaf());
  EXPECT_EQ(video->scalingMode(p), 0);
  ASSERT_EQ(video->setBounds(p, 10, 20, 6, 4, 512, 512), 0);
  ASSERT_EQ(video->setOffset(p, 2, 1), 0);
  const SequenceDisplay* d = sequenceGetDisplay(p);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ((std::vector<std::int32_t>{d->x, d->y, d->width, d->height, d->offsetX, d->offsetY}),
            (std::vector<std::int32_t>{10, 20, 6, 4, -2, -1}));
  EXPECT_EQ(video->stopUpdate(p), 0);
  EXPECT_EQ(d->mode, 2);
  EXPECT_EQ(video->repaint(p), 0);
  EXPECT_EQ(d->mode, 2) << "a repaint leaves the mode as it was";
  EXPECT_EQ(video->startUpdate(p), 0);
  EXPECT_EQ(d->mode, 0);
  EXPECT_EQ(video->setBounds(12345, 0, 0, 1, 1, 256, 256), -1) << "an unknown player";
}
