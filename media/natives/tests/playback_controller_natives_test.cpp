// The playback, typed-control, event and user natives called as the VM calls them, over a
// handler of recording fake tables: the lookups and their extra conditions, the values
// that stand in for failed functions, the typed controls' exceptions, the grown texts,
// the copy-back of user parameters, and the type name an extension controller enters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/natives/media_native_support.h"
#include "media/natives/tests/native_call.h"
#include "media/registry/media_handler.h"

#define MEDIA_NATIVE(cls, name) extern "C" void Java_com_ombrel_media_core_##cls##_##name();
MEDIA_NATIVE(MediaTempoController, nativeGetFuncID)
MEDIA_NATIVE(MediaSpeedController, nativeGetFuncID)
MEDIA_NATIVE(MediaSpeedController, nativeGetMinSpeed)
MEDIA_NATIVE(MediaSpeedController, nativeGetMaxSpeed)
MEDIA_NATIVE(MediaMIDIController, nativeGetBankList)
MEDIA_NATIVE(MediaMIDIController, nativeGetProgramList)
MEDIA_NATIVE(MediaMIDIController, nativeGetProgramName)
MEDIA_NATIVE(MediaMIDIController, nativeGetKeyName)
MEDIA_NATIVE(MediaMetaDataController, nativeGetKey)
MEDIA_NATIVE(MediaCHVolumeController, nativeGetTypeID)
MEDIA_NATIVE(MediaCHVolumeController, nativeGetFuncID)
MEDIA_NATIVE(MediaCHVolumeController, nativeGetCHVolume)
MEDIA_NATIVE(MediaCHVolumeController, nativeSetCHVolume)
MEDIA_NATIVE(MediaHVVolumeController, nativeGetTypeID)
MEDIA_NATIVE(MediaHVVolumeController, nativeGetFuncID)
MEDIA_NATIVE(MediaHVVolumeController, nativeGetHVVolume)
MEDIA_NATIVE(MediaHVVolumeController, nativeSetHVVolume)
MEDIA_NATIVE(MediaMapiPlayEndController, nativeGetTypeID)
MEDIA_NATIVE(MediaMapiPlayEndController, nativeGetFuncID)
MEDIA_NATIVE(MediaMapiPlayEndController, nativeGetPlayEnd)
MEDIA_NATIVE(MediaMapiPlayEndController, nativeSetPlayEnd)
MEDIA_NATIVE(MediaEventController, nativeGetFuncID)
MEDIA_NATIVE(MediaEventController, nativeGetErrorCause)
MEDIA_NATIVE(MediaEventController, nativeGetUserType)
MEDIA_NATIVE(MediaEventController, nativeGetUserParamType)
MEDIA_NATIVE(MediaEventController, nativeGetUserParamInt)
MEDIA_NATIVE(MediaEventController, nativeGetUserParamString)
MEDIA_NATIVE(MediaUserController, nativeGetFuncID)
MEDIA_NATIVE(MediaUserController, nativeSetParam)
MEDIA_NATIVE(MediaUserController, nativeGetParam)
MEDIA_NATIVE(MediaUserController, nativeGetString)
MEDIA_NATIVE(MediaUserController, nativeSetString)
MEDIA_NATIVE(MediaControl, nativeGetUserClassCount)
MEDIA_NATIVE(MediaControl, nativeGetUserClass)
MEDIA_NATIVE(MediaControl, nativeGetControlName)
#undef MEDIA_NATIVE
#define NATIVE(cls, name) &Java_com_ombrel_media_core_##cls##_##name

namespace quor {
namespace {

using test::callStaticNative;
using test::word;

// What the fake functions were called with, and what they answer.
struct Fake {
  std::vector<std::int32_t> calls;  // the arguments of the last call
  std::vector<std::int32_t> capacities;
  std::int32_t result = 0;
  std::int32_t stored = 0;   // what a get function stores
  std::int32_t textLength = 0;
  std::u16string text;       // the characters of the last text call
};
Fake fake;

std::int32_t Text(std::uint16_t* out, std::int32_t capacity) {
  fake.capacities.push_back(capacity);
  if (fake.textLength <= capacity)
    for (std::int32_t i = 0; i < fake.textLength; ++i) out[i] = static_cast<std::uint16_t>('a' + i % 26);
  return fake.result < 0 ? fake.result : fake.textLength;
}

std::int32_t Range(std::int32_t, std::int32_t* minimum, std::int32_t* maximum) {
  *minimum = 25000;
  *maximum = 130000;
  return fake.result;
}
std::int32_t Count(std::int32_t, std::int32_t n) { return n; }
std::int32_t List(std::int32_t, std::int32_t, std::int32_t* out, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) out[i] = 10 + i;
  return fake.result;
}
std::int32_t Set2(std::int32_t p, std::int32_t v) {
  fake.calls = {p, v};
  return fake.result;
}
std::int32_t Get2(std::int32_t p, std::int32_t* v) {
  fake.calls = {p};
  *v = fake.stored;
  return fake.result;
}
std::int32_t Set3(std::int32_t p, std::int32_t c, std::int32_t v) {
  fake.calls = {p, c, v};
  return fake.result;
}
std::int32_t Get3(std::int32_t p, std::int32_t c, std::int32_t* v) {
  fake.calls = {p, c};
  *v = fake.stored;
  return fake.result;
}
std::int32_t EventText(std::int32_t p, std::int32_t e, std::uint16_t* out, std::int32_t capacity) {
  fake.calls = {p, e};
  return Text(out, capacity);
}
std::int32_t EventValue(std::int32_t p, std::int32_t e) { return e - p; }
std::int32_t ClassCount() { return 3; }
std::int32_t UserClass(std::int32_t index, std::int32_t* id, std::uint16_t* out, std::int32_t capacity) {
  *id = 100 + index;
  return Text(out, capacity);
}
std::int32_t SetParameters(std::int32_t a, std::int32_t b, std::int32_t c, const std::int32_t* values, std::int32_t n) {
  fake.calls = {a, b, c};
  fake.calls.insert(fake.calls.end(), values, values + n);
  return fake.result;
}
std::int32_t GetParameters(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t* values, std::int32_t n) {
  fake.calls = {a, b, c, n};
  for (std::int32_t i = 0; i < n; ++i) values[i] = 7 * (i + 1);
  return fake.result;
}
std::int32_t SetString(std::int32_t a, std::int32_t, std::int32_t, const std::uint16_t* chars, std::int32_t n) {
  fake.calls = {a, n};
  fake.text.assign(chars, chars + n);
  return fake.result;
}
std::int32_t GetString(std::int32_t, std::int32_t, std::int32_t, std::uint16_t* out, std::int32_t capacity) {
  return Text(out, capacity);
}

const MediaSpeedFunctions kSpeed = {nullptr, nullptr, Range};
const int kTempo = 0;
const MediaMidiFunctions kMidi = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Count, List, Count, List,
                                  nullptr, nullptr};
const MediaTypedValueFunctions kValue = {Set2, Get2};
const MediaChannelVolumeFunctions kChannels = {Set3, Get3};
const MediaEventFunctions kEvents = {EventText, EventText, EventValue, EventValue, EventText};
const MediaUserFunctions kUser = {ClassCount, UserClass, SetParameters, GetParameters, SetString, GetString};
const MediaTypedControl kTyped[] = {
    {kTypePlayEnd, &kValue}, {kTypeVoicePartVolume, &kValue}, {kTypeChannelVolumes, &kChannels}};
const MediaTypedControlList kTypedList = {3, kTyped};
const MediaExtension kExtension = {nullptr, nullptr, &kTypedList};

MediaControllerTable TempoAlone() {
  MediaControllerTable t;
  t.tempo = &kTempo;
  return t;
}
MediaControllerTable TempoAndSpeed() {
  MediaControllerTable t;
  t.tempo = &kTempo;
  t.speed = &kSpeed;
  t.midi = &kMidi;
  return t;
}
const MediaControllerTable kTempoAlone = TempoAlone(), kTempoAndSpeed = TempoAndSpeed();

MediaHandler Handler(const MediaControllerTable* controllers, bool typed = true) {
  MediaHandler h{};
  h.controllers = controllers;
  h.extension = typed ? &kExtension : nullptr;
  h.eventFunctions = &kEvents;
  h.userFunctions = &kUser;
  return h;
}

// Handlers live where a 32-bit VM word can name them: in the program image.
const MediaHandler kAlone = Handler(&kTempoAlone), kBoth = Handler(&kTempoAndSpeed), kBare = Handler(nullptr, false),
                   kNone{};

std::uint32_t HandlerRef(const MediaHandler* h) { return word(media_natives::HandlerReference(h)); }

template <typename T>
std::uint32_t TableRef(const void* table) {
  return word(media_natives::TableReference<T>(table));
}

class PlaybackControllerNatives : public ::testing::Test {
 protected:
  void SetUp() override {
    test::startVmWithOneThread();
    fake = Fake{};
  }
  static std::string Utf8(const test::NativeOutcome& o) {
    return o.result ? getStringUtf8(fromVmWord<JavaString>(word(o.result))) : "(null)";
  }
  static std::vector<std::int32_t> Ints(const test::NativeOutcome& o) {
    std::vector<std::int32_t> values;
    if (!o.result) return values;
    auto* array = fromVmWord<JavaArray>(word(o.result));
    for (std::int32_t i = 0; i < getIntArrayLength(array); ++i) values.push_back(getIntArrayElement(array, i));
    return values;
  }
  static JavaArray* IntArray(std::vector<std::int32_t> values) {
    return nativeNewIntArray(values.data(), static_cast<std::int32_t>(values.size()));
  }
};

}  // namespace

TEST_F(PlaybackControllerNatives, LookupsFindTheirTablesAndTheTempoNeedsASpeedBesideIt) {
  EXPECT_EQ(callStaticNative(NATIVE(MediaTempoController, nativeGetFuncID), {HandlerRef(&kAlone)}).result, 0);
  EXPECT_EQ(callStaticNative(NATIVE(MediaTempoController, nativeGetFuncID), {HandlerRef(&kBoth)}).result, media_natives::TableReference<MediaTempoFunctions>(&kTempo));
  struct Case {
    void (*lookup)();
    std::uint32_t table;
  } cases[] = {{NATIVE(MediaCHVolumeController, nativeGetFuncID), TableRef<MediaChannelVolumeFunctions>(&kChannels)},
               {NATIVE(MediaHVVolumeController, nativeGetFuncID), TableRef<MediaTypedValueFunctions>(&kValue)},
               {NATIVE(MediaMapiPlayEndController, nativeGetFuncID), TableRef<MediaTypedValueFunctions>(&kValue)},
               {NATIVE(MediaEventController, nativeGetFuncID), TableRef<MediaEventFunctions>(&kEvents)},
               {NATIVE(MediaUserController, nativeGetFuncID), TableRef<MediaUserFunctions>(&kUser)}};
  for (const Case& c : cases) {
    EXPECT_EQ(word(callStaticNative(c.lookup, {HandlerRef(&kBoth)}).result), c.table);
    EXPECT_EQ(callStaticNative(c.lookup, {0}).result, 0) << "no handler";
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(callStaticNative(cases[i].lookup, {HandlerRef(&kBare)}).result, 0) << "no extension";
}

TEST_F(PlaybackControllerNatives, FailedFunctionsGiveTheNormalSpeedNullListsAndNullNames) {
  fake.result = -1;
  EXPECT_EQ(callStaticNative(NATIVE(MediaSpeedController, nativeGetMinSpeed), {TableRef<MediaSpeedFunctions>(&kSpeed), 1}).result, 100000);
  EXPECT_EQ(callStaticNative(NATIVE(MediaSpeedController, nativeGetMaxSpeed), {TableRef<MediaSpeedFunctions>(&kSpeed), 1}).result, 100000);
  fake.result = 0;
  EXPECT_EQ(callStaticNative(NATIVE(MediaSpeedController, nativeGetMinSpeed), {TableRef<MediaSpeedFunctions>(&kSpeed), 1}).result, 25000);
  EXPECT_EQ(callStaticNative(NATIVE(MediaSpeedController, nativeGetMaxSpeed), {TableRef<MediaSpeedFunctions>(&kSpeed), 1}).result, 130000);

  // The fake's bank count is the custom flag: 0 banks give null, not an empty array.
  test::NativeOutcome noBanks = callStaticNative(NATIVE(MediaMIDIController, nativeGetBankList), {TableRef<MediaMidiFunctions>(&kMidi), 1, 0});
  EXPECT_TRUE(noBanks.pushed);
  EXPECT_EQ(noBanks.result, 0);
  EXPECT_EQ(Ints(callStaticNative(NATIVE(MediaMIDIController, nativeGetBankList), {TableRef<MediaMidiFunctions>(&kMidi), 1, 1})),
            (std::vector<std::int32_t>{10}));
  EXPECT_EQ(Ints(callStaticNative(NATIVE(MediaMIDIController, nativeGetProgramList), {TableRef<MediaMidiFunctions>(&kMidi), 1, 3})),
            (std::vector<std::int32_t>{10, 11, 12}));
  fake.result = -1;
  EXPECT_EQ(callStaticNative(NATIVE(MediaMIDIController, nativeGetProgramList), {TableRef<MediaMidiFunctions>(&kMidi), 1, 3}).result, 0)
      << "a failed list gives null";

  struct Case {
    void (*native)();
    std::vector<std::uint32_t> words;
  } nullForNoTable[] = {
      {NATIVE(MediaMIDIController, nativeGetProgramName), {0, 1, 2, 3}},
      {NATIVE(MediaMIDIController, nativeGetKeyName), {0, 1, 2, 3, 4}},
      {NATIVE(MediaMetaDataController, nativeGetKey), {0, 1, 2}},
      {NATIVE(MediaEventController, nativeGetErrorCause), {0, 1, 2}},
      {NATIVE(MediaEventController, nativeGetUserType), {0, 1, 2}},
      {NATIVE(MediaEventController, nativeGetUserParamString), {0, 1, 2}},
      {NATIVE(MediaUserController, nativeGetString), {0, 1, 2, 3}},
  };
  for (const Case& c : nullForNoTable) {
    test::NativeOutcome o = callStaticNative(c.native, c.words);
    EXPECT_TRUE(o.pushed);
    EXPECT_EQ(o.result, 0);
  }
  EXPECT_EQ(callStaticNative(NATIVE(MediaEventController, nativeGetUserParamType), {0, 1, 2}).result, -1);
  EXPECT_EQ(callStaticNative(NATIVE(MediaEventController, nativeGetUserParamInt), {0, 1, 2}).result, -1);
  EXPECT_EQ(callStaticNative(NATIVE(MediaUserController, nativeSetParam), {0, 1, 2, 3, toVmWord(IntArray({1}))}).result, -1);
  EXPECT_EQ(callStaticNative(NATIVE(MediaUserController, nativeSetString), {0, 1, 2, 3, 0}).result, -1)
      << "no table: -1 before the null String is looked at";
}

TEST_F(PlaybackControllerNatives, TypedControlsReturnTheirValueOrRaiseRuntimeException) {
  // Sets answer the value they were given; a refusal raises RuntimeException without a message.
  EXPECT_EQ(callStaticNative(NATIVE(MediaHVVolumeController, nativeSetHVVolume), {TableRef<MediaTypedValueFunctions>(&kValue), 5, 64}).result, 64);
  EXPECT_EQ(fake.calls, (std::vector<std::int32_t>{5, 64}));
  EXPECT_EQ(callStaticNative(NATIVE(MediaMapiPlayEndController, nativeSetPlayEnd), {TableRef<MediaTypedValueFunctions>(&kValue), 5, 700}).result, 700);
  EXPECT_EQ(callStaticNative(NATIVE(MediaCHVolumeController, nativeSetCHVolume), {TableRef<MediaChannelVolumeFunctions>(&kChannels), 5, 3, 90}).result, 90);
  EXPECT_EQ(fake.calls, (std::vector<std::int32_t>{5, 3, 90}));
  fake.stored = 42;
  EXPECT_EQ(callStaticNative(NATIVE(MediaHVVolumeController, nativeGetHVVolume), {TableRef<MediaTypedValueFunctions>(&kValue), 5}).result, 42);
  fake.result = -1;
  for (auto [native, words] : std::vector<std::pair<void (*)(), std::vector<std::uint32_t>>>{
           {NATIVE(MediaHVVolumeController, nativeSetHVVolume), {TableRef<MediaTypedValueFunctions>(&kValue), 5, 64}},
           {NATIVE(MediaHVVolumeController, nativeGetHVVolume), {TableRef<MediaTypedValueFunctions>(&kValue), 5}},
           {NATIVE(MediaMapiPlayEndController, nativeSetPlayEnd), {TableRef<MediaTypedValueFunctions>(&kValue), 5, 700}},
           {NATIVE(MediaCHVolumeController, nativeSetCHVolume), {TableRef<MediaChannelVolumeFunctions>(&kChannels), 5, 3, 90}}}) {
    test::NativeOutcome o = callStaticNative(native, words);
    EXPECT_EQ(o.thrown, "java/lang/RuntimeException");
    EXPECT_EQ(o.message, "(none)");
  }
  // The play end and channel volume gets answer what the function stored, whatever it answered.
  EXPECT_EQ(callStaticNative(NATIVE(MediaMapiPlayEndController, nativeGetPlayEnd), {TableRef<MediaTypedValueFunctions>(&kValue), 5}).result, 42);
  EXPECT_EQ(callStaticNative(NATIVE(MediaCHVolumeController, nativeGetCHVolume), {TableRef<MediaChannelVolumeFunctions>(&kChannels), 5, 9}).result, 42);
  EXPECT_EQ(fake.calls, (std::vector<std::int32_t>{5, 9}));
}

TEST_F(PlaybackControllerNatives, AnExtensionControllerNamesItsTypeOnceItHasAskedForIt) {
  struct Case {
    void (*typeId)();
    std::int32_t type;
    const char* name;
  } cases[] = {{NATIVE(MediaHVVolumeController, nativeGetTypeID), kTypeVoicePartVolume, "HVVolume"},
               {NATIVE(MediaCHVolumeController, nativeGetTypeID), kTypeChannelVolumes, "CHVolume"},
               {NATIVE(MediaMapiPlayEndController, nativeGetTypeID), kTypePlayEnd, "MapiPlayEnd"}};
  auto name = [](const MediaHandler& h, std::int32_t type) {
    return Utf8(callStaticNative(NATIVE(MediaControl, nativeGetControlName), {HandlerRef(&h), word(type)}));
  };
  for (const Case& c : cases) {
    EXPECT_EQ(name(kBoth, c.type), "(null)") << "not asked for yet: " << c.name;
    EXPECT_EQ(callStaticNative(c.typeId).result, c.type);
    EXPECT_EQ(name(kBoth, c.type), c.name);
    EXPECT_EQ(name(kBare, c.type), "(null)") << "a handler that does not list it";
  }
}

TEST_F(PlaybackControllerNatives, EventTextsGrowToTheirLengthAndAnEmptyCauseIsAnEmptyString) {
  fake.textLength = 200;
  EXPECT_EQ(Utf8(callStaticNative(NATIVE(MediaEventController, nativeGetUserType), {TableRef<MediaEventFunctions>(&kEvents), 4, 0x10003})).size(), 200u);
  EXPECT_EQ(fake.capacities, (std::vector<std::int32_t>{128, 200}));
  EXPECT_EQ(fake.calls, (std::vector<std::int32_t>{4, 0x10003}));
  fake.textLength = 0;
  EXPECT_EQ(Utf8(callStaticNative(NATIVE(MediaEventController, nativeGetErrorCause), {TableRef<MediaEventFunctions>(&kEvents), 4, 1})), "");
  fake.result = -1;
  EXPECT_EQ(callStaticNative(NATIVE(MediaEventController, nativeGetUserParamString), {TableRef<MediaEventFunctions>(&kEvents), 4, 1}).result, 0);
  EXPECT_EQ(callStaticNative(NATIVE(MediaEventController, nativeGetUserParamInt), {TableRef<MediaEventFunctions>(&kEvents), 4, 0x10009}).result,
            0x10005);
}

TEST_F(PlaybackControllerNatives, UserParametersGoThroughABufferThatComesBackEvenOnFailure) {
  JavaArray* values = IntArray({1, 2, 3});
  EXPECT_EQ(callStaticNative(NATIVE(MediaUserController, nativeSetParam), {TableRef<MediaUserFunctions>(&kUser), 4, 5, 6, toVmWord(values)}).result, 0);
  EXPECT_EQ(fake.calls, (std::vector<std::int32_t>{4, 5, 6, 1, 2, 3}));
  fake.calls.clear();
  EXPECT_EQ(callStaticNative(NATIVE(MediaUserController, nativeSetParam), {TableRef<MediaUserFunctions>(&kUser), 4, 5, 6, toVmWord(IntArray({}))}).result,
            -1)
      << "an empty array has no buffer";
  EXPECT_TRUE(fake.calls.empty());
  fake.result = -3;
  EXPECT_EQ(callStaticNative(NATIVE(MediaUserController, nativeGetParam), {TableRef<MediaUserFunctions>(&kUser), 4, 5, 6, toVmWord(values)}).result, -3);
  EXPECT_EQ(fake.calls, (std::vector<std::int32_t>{4, 5, 6, 3}));
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(getIntArrayElement(values, i), 7 * (i + 1)) << "copied back";

  fake.result = 0;
  test::NativeOutcome thrown = callStaticNative(NATIVE(MediaUserController, nativeSetString), {TableRef<MediaUserFunctions>(&kUser), 4, 5, 6, 0});
  EXPECT_EQ(thrown.thrown, "java/lang/NullPointerException");
  JavaString* text = newStringFromUtf8("voice", 5);
  EXPECT_EQ(callStaticNative(NATIVE(MediaUserController, nativeSetString), {TableRef<MediaUserFunctions>(&kUser), 4, 5, 6, toVmWord(text)}).result, 0);
  EXPECT_EQ(fake.text, u"voice");
  EXPECT_EQ(fake.calls, (std::vector<std::int32_t>{4, 5}));
}

TEST_F(PlaybackControllerNatives, ATableOfAnotherKindOrAForgedIntIsRefusedWithoutACall) {
  struct Case {
    std::uint32_t table;
    const char* why;
  } cases[] = {{TableRef<MediaChannelVolumeFunctions>(&kChannels), "a table of another type"},
               {HandlerRef(&kBoth), "a handler"},
               {0, "none"},
               {word(static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(&kValue))), "the table's address"},
               {0x7fffffff, "forged"}};
  for (const Case& c : cases) {
    test::NativeOutcome o = callStaticNative(NATIVE(MediaHVVolumeController, nativeSetHVVolume), {c.table, 5, 64});
    EXPECT_EQ(o.thrown, "java/lang/IllegalArgumentException") << c.why;
    EXPECT_EQ(o.message, "not a live media function table") << c.why;
  }
  EXPECT_TRUE(fake.calls.empty());
  test::NativeOutcome forgedHandler = callStaticNative(NATIVE(MediaEventController, nativeGetFuncID), {4096});
  EXPECT_EQ(forgedHandler.thrown, "java/lang/IllegalArgumentException");
  EXPECT_EQ(forgedHandler.message, "not a live media handler");
}

TEST_F(PlaybackControllerNatives, UserClassesAreCountedAndNamedWithTheirIds) {
  EXPECT_EQ(callStaticNative(NATIVE(MediaControl, nativeGetUserClassCount), {HandlerRef(&kBare)}).result, 3);
  EXPECT_EQ(callStaticNative(NATIVE(MediaControl, nativeGetUserClassCount), {HandlerRef(&kNone)}).result, 0);
  fake.textLength = 4;
  JavaArray* id = IntArray({0});
  EXPECT_EQ(Utf8(callStaticNative(NATIVE(MediaControl, nativeGetUserClass), {HandlerRef(&kBare), 2, toVmWord(id)})), "abcd");
  EXPECT_EQ(getIntArrayElement(id, 0), 102);
  EXPECT_EQ(callStaticNative(NATIVE(MediaControl, nativeGetUserClass), {HandlerRef(&kNone), 2, toVmWord(id)}).result, 0);
  fake.result = -1;
  JavaArray* untouched = IntArray({-9});
  EXPECT_EQ(callStaticNative(NATIVE(MediaControl, nativeGetUserClass), {HandlerRef(&kBare), 2, toVmWord(untouched)}).result, 0);
  EXPECT_EQ(getIntArrayElement(untouched, 0), -9) << "a failed class leaves the id alone";
}

}  // namespace quor
