// The phrase and voice-script families, the 3D sound field and the real-time MIDI devices
// over the sound-chip library (null sink, real time): linking and its refusals, pitch of
// voice scripts and their time rules, the listener's
// rules (orientation, reverb presets and times, deferred commits, output device), 3D mode
// before and after a load, and the messages a MIDI device takes or refuses.
#include <gtest/gtest.h>

#include <vector>

#include "media/registry/audio3d.h"
#include "media/registry/media_registry.h"
#include "media/registry/sequence_player.h"
#include "media/registry/sound_chip_control.h"
#include "media/soundchip/tests/media_fixtures.h"

using namespace quor;
using media_fixtures::Bytes;

namespace {

Bytes Phrase(int key, int units) {
  Bytes smaf = media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{key, units}}));
  // An MMMG chunk before the CRC makes it a phrase.
  Bytes marker = {'M', 'M', 'M', 'G', 0, 0, 0, 2, 0, 0};
  smaf.insert(smaf.end() - 2, marker.begin(), marker.end());
  std::uint32_t size = static_cast<std::uint32_t>(smaf.size() - 8);
  for (int i = 0; i < 4; ++i) smaf[4 + i] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
  return smaf;
}

class Players : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(mediaInitHandlers(), 0); }
  void TearDown() override { mediaReleaseAllPlayers(); }
  std::int32_t Made(std::int32_t id, const Bytes& data, bool load = true) {
    const MediaHandler* h = mediaFindHandler(id);
    std::int32_t check = h->checkOpen(data.data(), static_cast<std::int32_t>(data.size()));
    std::int32_t info = 1;
    EXPECT_EQ(h->check(check, &info), 0);
    h->checkClose(check);
    std::int32_t player = h->create();
    EXPECT_GT(player, 0);
    EXPECT_EQ(mediaRegisterPlayer(id, player, h), 0);
    EXPECT_EQ(h->setData(player, data.data(), static_cast<std::int32_t>(data.size()), info), 0);
    if (load) {
      EXPECT_EQ(h->load(player), 0);
    }
    return player;
  }
};

}  // namespace

TEST_F(Players, PhrasesAreDetectedAheadOfSequencesAndLinkUnderTheirRules) {
  Bytes a = Phrase(69, 80), b = Phrase(76, 80);
  EXPECT_EQ(mediaDetectType(a.data(), static_cast<std::int32_t>(a.size())), kMediaSmafPhrase);
  const MediaHandler* h = mediaFindHandler(kMediaSmafPhrase);
  const MediaMultiFunctions* multi = h->extension->multi;
  std::int32_t pa = Made(kMediaSmafPhrase, a), pb = Made(kMediaSmafPhrase, b);
  EXPECT_EQ(multi->trackCount(), 4);
  ASSERT_EQ(multi->setSlave(pa, pb), 0);  // a follows b
  EXPECT_EQ(multi->getMaster(pa), pb);
  EXPECT_EQ(multi->setSlave(pa, pb), -1) << "already linked";
  EXPECT_EQ(h->unload(pb), -1) << "a player others follow stays loaded";
  EXPECT_EQ(h->start(pa, 1), -1) << "a follower does not start by itself";
  ASSERT_EQ(h->start(pb, 256), 0);
  EXPECT_EQ(h->getState(pa), kMediaStarted) << "the follower started with its master";
  EXPECT_EQ(multi->resetSlave(pa), -1) << "not while started";
  ASSERT_EQ(h->stop(pb), 0);
  EXPECT_EQ(h->getState(pa), kMediaPrefetched);
  ASSERT_EQ(multi->resetSlave(pa), 0);
  EXPECT_EQ(multi->getMaster(pa), -1);
  EXPECT_EQ(h->unload(pb), 0);
  EXPECT_EQ(h->getState(pb), kMediaDataSet);
  EXPECT_EQ(multi->setPanpot(pa, 128), -1);
  EXPECT_EQ(multi->setPanpot(pa, 10), 0);
  EXPECT_EQ(multi->getPanpot(pa), 10);
}

TEST_F(Players, PhraseTimesRoundToMillisecondsAndLargeTimesSaturate) {
  const MediaHandler* h = mediaFindHandler(kMediaSmafPhrase);
  std::int32_t p = Made(kMediaSmafPhrase, Phrase(69, 80), false);
  std::int32_t high = 0, low = 0;
  ASSERT_EQ(h->setTime(p, 0, 134500), 0);  // without a slot: kept for the load
  ASSERT_EQ(h->getTime(p, &high, &low), 0);
  EXPECT_EQ(low, 135000);
  ASSERT_EQ(h->setTime(p, 0, 135000000), 0);  // 135 s, like any other time
  ASSERT_EQ(h->getTime(p, &high, &low), 0);
  EXPECT_EQ(low, 135000000);
  ASSERT_EQ(h->duration(p, &high, &low), -1) << "unknown until checked into a slot";
}

TEST_F(Players, AVoiceScriptTakesPitchInWholeSemitonesAndOnlyRewindsInTime) {
  std::string text = "HV#aiu";
  Bytes script(text.begin(), text.end());
  EXPECT_EQ(mediaDetectType(script.data(), static_cast<std::int32_t>(script.size())), kMediaVoiceScript);
  const MediaHandler* h = mediaFindHandler(kMediaVoiceScript);
  const auto* pitch = static_cast<const MediaPitchFunctions*>(h->controllers->pitch);
  std::int32_t p = Made(kMediaVoiceScript, script);
  EXPECT_EQ(h->getState(p), kMediaPrefetched);
  std::int32_t low = 0, high = 0;
  EXPECT_EQ(pitch->range(p, &low, &high), 0);
  EXPECT_EQ(low, -12000);
  EXPECT_EQ(high, 12000);
  EXPECT_EQ(pitch->set(p, 12001), -1);
  ASSERT_EQ(pitch->set(p, 7400), 0);
  EXPECT_EQ(pitch->get(p), 7000);
  EXPECT_EQ(h->setTime(p, 0, 1000), -1) << "only a rewind";
  EXPECT_EQ(h->setTime(p, 0, 0), 0);
  EXPECT_EQ(h->duration(p, &high, &low), -1);
  ASSERT_EQ(h->start(p, 1), 0);
  ASSERT_EQ(h->pause(p), 0);
  EXPECT_EQ(h->getTime(p, &high, &low), 0);
  EXPECT_EQ(high, 0);
  EXPECT_GE(low, 0) << "the library's position, unscaled";
  EXPECT_LT(low, 450);
  EXPECT_EQ(h->unload(p), -1) << "a paused script is not unloaded";
  ASSERT_EQ(h->stop(p), 0);
  EXPECT_EQ(h->unload(p), 0);
  EXPECT_EQ(h->getState(p), kMediaDataSet);
}

TEST_F(Players, TheListenerRefusesSkewedOrientationsAndClampsReverbTimes) {
  env3dReset();
  std::int32_t skewed[6] = {0, 0, -1, 0, 1, 1}, upright[6] = {1, 0, 0, 0, 1, 0};
  EXPECT_EQ(env3dSetListenerOrientation(skewed), -1);
  EXPECT_EQ(env3dSetListenerOrientation(upright), 0);
  std::int32_t o[6];
  env3dGetListenerOrientation(o);
  EXPECT_EQ(std::vector<std::int32_t>(o, o + 6), std::vector<std::int32_t>(upright, upright + 6));
  EXPECT_EQ(env3dGetReverbTime(), 0) << "preset 7 is off";
  env3dSetReverbTime(5000);
  EXPECT_EQ(env3dGetReverbTime(), 0) << "nothing stored while off";
  EXPECT_EQ(env3dSetReverbPreset(10), -1);
  ASSERT_EQ(env3dSetReverbPreset(100), 0);
  EXPECT_EQ(env3dGetReverbTime(), 1490) << "preset 100 is reverb type 0";
  struct Case {
    std::int32_t asked, stored;
  } cases[] = {{50, 300}, {40000, 30000}, {2000, 2000}};
  for (const Case& c : cases) {
    env3dSetReverbTime(c.asked);
    EXPECT_EQ(env3dGetReverbTime(), c.stored) << c.asked;
  }
  env3dSetOutputDevice(2);
  EXPECT_EQ(env3dGetOutputDevice(), 0);
  env3dReset();
}

TEST_F(Players, ThreeDModeIsTakenBeforeTheLoadAndDeferredListenerMovesWaitForTheCommit) {
  env3dReset();
  Bytes midi = media_fixtures::Smf({{69, 960}});
  const MediaHandler* h = mediaFindHandler(kMediaMidi);
  auto* modes = static_cast<const MediaExtendedAudioFunctions*>(h->extension->typed->controls[0].functions);
  std::int32_t loaded = Made(kMediaMidi, midi);
  EXPECT_EQ(modes->setMode(loaded, 2), -1) << "no 3D channel for a loaded player";
  std::int32_t fresh = Made(kMediaMidi, midi, false);
  ASSERT_EQ(modes->setMode(fresh, 2), 0);
  EXPECT_EQ(audio3dFreeChannels(), 3);
  ASSERT_EQ(h->load(fresh), 0);
  EXPECT_EQ(sequenceGet3dFlags(fresh), 3);
  audio3dFunctions()->setListenerRelative(fresh, 0);  // placed in the world, so the listener counts
  env3dSetDeferredCommit(true);
  std::int32_t position[3] = {10, 20, 30};
  env3dSetListenerPosition(position);
  EXPECT_EQ(sequenceGet3dBlock(fresh)->word[0], 0) << "nothing sent while deferred";
  env3dSetDeferredCommit(false);  // commits
  soundchip::Audio3DBlock sent{};
  ASSERT_EQ(soundchip::SoftEmu44_control(sequenceGetLibraryHandle(fresh), soundchip::kCtl3dGet, &sent), 0);
  EXPECT_EQ(sent.word[20], 10);
  EXPECT_EQ(sent.word[22], -30) << "z is reversed in the block";
  h->destroy(fresh);
  EXPECT_EQ(audio3dFreeChannels(), 4) << "destroying the player gave its channel back";
  mediaUnregisterPlayer(kMediaMidi, fresh);
  env3dReset();
}

TEST_F(Players, SmafContentTakesTheThreeDChannelsAndEffectsItsInformationAsksFor) {
  env3dReset();
  // "3D" bits 0 to 2: three channels; "FX" bit 0: effects.
  Bytes effects = media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{69, 80}}), 2, 0x02, 5,
                                       "ST:Tune,3D:\x07,FX:\x01,");
  Bytes plain = media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{69, 80}}));
  const MediaHandler* h = mediaFindHandler(kMediaSmaf);
  std::int32_t first = Made(kMediaSmaf, effects);
  EXPECT_EQ(audio3dFreeChannels(), 1);
  EXPECT_EQ(audio3dGetHolder(), kHolderSmafEffects);
  EXPECT_EQ(audio3dClaimHolder(kHolderReverb), 0) << "the environment's reverb waits for the content's effects";
  std::int32_t second = Made(kMediaSmaf, effects);
  EXPECT_EQ(audio3dFreeChannels(), 1) << "too few channels left: the second plays without 3D";
  EXPECT_EQ(sequenceGet3dFlags(second), 0);
  std::int32_t third = Made(kMediaSmaf, plain);
  EXPECT_EQ(sequenceGet3dFlags(third), 0);
  EXPECT_EQ(h->unload(second), 0);
  EXPECT_EQ(audio3dGetHolder(), kHolderSmafEffects) << "the second never held the effects";
  EXPECT_EQ(h->unload(first), 0);
  EXPECT_EQ(audio3dFreeChannels(), 4);
  EXPECT_EQ(audio3dGetHolder(), kHolderNone);
  ASSERT_EQ(h->load(first), 0) << "taken again at the next load";
  EXPECT_EQ(audio3dFreeChannels(), 1);
  h->destroy(first);
  EXPECT_EQ(audio3dFreeChannels(), 4);
  EXPECT_EQ(audio3dGetHolder(), kHolderNone);
  mediaUnregisterPlayer(kMediaSmaf, first);
  env3dReset();
}

TEST_F(Players, SmafAudioIsPlayedByTypeOnlyAndAlwaysRestartsFromItsBeginning) {
  Bytes audio = media_fixtures::SmafAudio(media_fixtures::AdpcmOf(media_fixtures::Sine(500, 300, 8000, 0.5)));
  EXPECT_NE(mediaDetectType(audio.data(), static_cast<std::int32_t>(audio.size())), kMediaSmafAudio);
  const MediaHandler* h = mediaFindHandler(kMediaSmafAudio);
  ASSERT_NE(h, nullptr);
  std::int32_t p = Made(kMediaSmafAudio, audio);
  EXPECT_EQ(h->getState(p), kMediaPrefetched);
  std::int32_t sequence = Made(kMediaMidi, media_fixtures::Smf({{69, 960}}), false);
  EXPECT_EQ(mediaFindHandler(kMediaMidi)->load(sequence), -1) << "audio and sequences never sound together";
  EXPECT_EQ(h->start(p, 256), 0);
  EXPECT_EQ(h->pause(p), 0);
  EXPECT_EQ(h->getState(p), kMediaPaused);
  std::int32_t high = 0, low = 0;
  EXPECT_EQ(h->getTime(p, &high, &low), -1);
  EXPECT_EQ(h->setTime(p, 0, 0), -1);
  EXPECT_EQ(h->restart(p), 0);
  EXPECT_EQ(h->getState(p), kMediaStarted);
  const MediaMultiFunctions* multi = h->extension->multi;
  EXPECT_EQ(multi->trackCount(), 1);
  EXPECT_EQ(multi->setSlave(p, p), -1);
  EXPECT_EQ(multi->setPanpot(p, 10), 0);
  EXPECT_EQ(multi->getPanpot(p), 10);
  EXPECT_EQ(multi->setPanpot(p, 128), -1);
  EXPECT_EQ(h->stop(p), 0);
  EXPECT_EQ(h->unload(p), 0);
  EXPECT_EQ(h->getState(p), kMediaDataSet);
  EXPECT_EQ(mediaFindHandler(kMediaMidi)->load(sequence), 0) << "the library is free again";
}

TEST_F(Players, AMidiDeviceTakesWholeMessagesOnlyWhileOpen) {
  realtimeMidiFillControllers();
  const MediaHandler* h = realtimeMidiHandler();
  const auto* midi = static_cast<const MediaMidiFunctions*>(h->controllers->midi);
  std::int32_t d = h->create();
  ASSERT_GT(d, 0);
  EXPECT_EQ(midi->getChannelVolume(d, 3), 100);
  EXPECT_EQ(midi->shortEvent(d, 0x90, 60, 100), -1) << "closed";
  ASSERT_EQ(h->load(d), 0);
  EXPECT_EQ(midi->setProgram(d, 0, 0x81, 5), 0);
  EXPECT_EQ(midi->setProgram(d, 0, 0x4000, 5), -1);
  const std::uint8_t lone[] = {0x90}, noteAndSysex[] = {0x90, 69, 100, 0xF0, 0x7F, 0x7F, 0x04, 0x01, 0, 0x7F, 0xF7};
  const std::uint8_t noEnd[] = {0xF0, 0x7E, 0x7F}, cut[] = {0x90, 0x40};
  EXPECT_EQ(midi->longEvent(d, lone, 1, 0, 1), -1);
  EXPECT_EQ(midi->longEvent(d, cut, 2, 0, 2), -1);
  EXPECT_EQ(midi->longEvent(d, noEnd, 3, 0, 3), -1);
  EXPECT_EQ(midi->longEvent(d, noteAndSysex, 11, 0, 11), 11);
  EXPECT_EQ(midi->longEvent(d, noteAndSysex, 11, 3, 9), -1) << "past the array";
  EXPECT_EQ(midi->setChannelVolume(d, 2, 90), 0);
  EXPECT_EQ(midi->getChannelVolume(d, 2), 90);
  EXPECT_EQ(midi->getChannelVolume(d, 16), -1);
  EXPECT_EQ(h->unload(d), 0);
  EXPECT_EQ(h->unload(d), -1) << "no open stream";
  EXPECT_EQ(h->destroy(d), 0);
  EXPECT_EQ(h->load(d), -1) << "an unknown device is refused, not fatal";
}
