// The television connection's natives called as the VM calls them, over the device
// layer's tuner and reservations in an open project: the queries' exceptions, the count
// of all kinds, a reservation added from an object and read back into one, the record's
// texts kept until the operation ends, the -999 of a record that cannot be filled (with
// nothing sent to the device layer), and the television launch.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "device/handset/television.h"
#include "settings/project_data.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/platform/Psai.h"
#include "media/natives/tests/native_call.h"
#include "vm/tests/vm_test_support.h"

#define TV_NATIVE(name) extern "C" void Java_jp_co_dovra_cldc_nxcl12_io_j2me_television_Protocol_##name();
TV_NATIVE(initializeFieldIndex)
TV_NATIVE(nativeGetState)
TV_NATIVE(nativeActivate)
TV_NATIVE(nativeGetLastCategory)
TV_NATIVE(nativeGetLastChannel)
TV_NATIVE(nativeGetAreaInfo)
TV_NATIVE(nativeGetReserveDataCount)
TV_NATIVE(nativeGetReserveDataMaxCount)
TV_NATIVE(nativeAddReserveData)
TV_NATIVE(nativeRemoveReserveData)
TV_NATIVE(nativeGetReserveData)
TV_NATIVE(nativeSetReserveData)
TV_NATIVE(nativeReservePostProcess)
#undef TV_NATIVE
#define TV(name) &Java_jp_co_dovra_cldc_nxcl12_io_j2me_television_Protocol_##name

namespace quor {
namespace {

std::mutex joinLock;
std::vector<std::pair<std::int32_t, std::int32_t>> joins;

using Outcome = test::NativeOutcome;

class TelevisionNatives : public ::testing::Test {
 protected:
  void SetUp() override {
    test::startVmWithOneThread();
    project_ = CProjectData("tv");
    project_.m_handset.m_ext.m_tvKinds = 5;
    DevSetTvTimeState(1);
    SetCurrentProject(&project_);
    joins.clear();
    DevSetTvPosters(
        [](std::int32_t target, std::int32_t result) -> std::int32_t {
          std::lock_guard<std::mutex> lock(joinLock);
          joins.push_back({target, result});
          return 0;
        },
        [](std::int32_t) -> std::int32_t { return 1; });
    ASSERT_EQ(call(TV(initializeFieldIndex)).result, 5) << "the capability flags";
    baseline_ = PsaiMemoryOutstanding();
  }
  void TearDown() override {
    DevTvWaitForJobs();
    call(TV(nativeReservePostProcess));
    DevSetTvPosters(nullptr, nullptr);
    SetCurrentProject(nullptr);
  }

  Outcome call(void (*native)(), std::vector<std::uint32_t> words = {}) {
    return test::callStaticNative(native, words);
  }
  static std::uint32_t word(std::int32_t value) { return test::word(value); }

  static JavaString* text(const char* utf8) {
    return utf8 ? newStringFromUtf8(utf8, static_cast<std::uint32_t>(std::strlen(utf8))) : nullptr;
  }
  static std::string utf8(void* string) {
    if (!string) return "(null)";
    return getStringUtf8(static_cast<JavaString*>(string));
  }
  static JavaObject* reservation(const char* start, const char* end, const char* title, const char* station) {
    JavaObject* data = allocInstance(getClass("jp/co/dovra/cldc/nxcl12/io/j2me/television/TelevisionReserveDataImpl"));
    setIntFieldByName("_type", "I", data, 1);
    setIntFieldByName("_category", "I", data, 2);
    setIntFieldByName("_channel", "I", data, 20);
    setObjectFieldByName("_startTime", "Ljava/lang/String;", data, text(start));
    setObjectFieldByName("_endTime", "Ljava/lang/String;", data, text(end));
    setObjectFieldByName("_title", "Ljava/lang/String;", data, text(title));
    setObjectFieldByName("_station", "Ljava/lang/String;", data, text(station));
    return data;
  }
  static std::string field(JavaObject* data, const char* name) {
    return utf8(getObjectFieldByName(name, "Ljava/lang/String;", data));
  }
  // The device layer's result for the join target, once its worker ended.
  static std::int32_t joined(std::int32_t target) {
    DevTvWaitForJobs();
    std::lock_guard<std::mutex> lock(joinLock);
    for (const auto& [t, result] : joins)
      if (t == target) return result;
    return -12345;
  }
  static std::size_t joinCount() {
    DevTvWaitForJobs();
    std::lock_guard<std::mutex> lock(joinLock);
    return joins.size();
  }
  void storeReservation(int kind, const char* start, const char* end, const char* title) {
    TVReserve r;
    r.m_kind = kind;
    r.m_channelKind = 3;
    r.m_channel = 27;
    r.m_start = start;
    r.m_end = end;
    r.m_title = title;
    project_.m_status.m_tv.AddReserve(r);
  }
  // Takes all but `room` bytes of the native memory budget; undone by the returned block's free.
  static void* leaveRoom(std::size_t room) {
    return PsaiMemoryAlloc(PSAI_MEMORY_BUDGET - PsaiMemoryOutstanding() - room);
  }

  CProjectData project_;
  std::size_t baseline_ = 0;
};

TEST_F(TelevisionNatives, QueriesRaiseTheTunersErrorsAndTheStateNever) {
  project_.m_status.m_tv.m_recording = 1;
  void (*const raising[])() = {TV(nativeGetLastCategory), TV(nativeGetLastChannel), TV(nativeGetAreaInfo)};
  for (auto native : raising) {
    Outcome o = call(native);
    EXPECT_EQ(o.thrown, "java/io/IOException");
    EXPECT_EQ(o.message, "recording");
    EXPECT_FALSE(o.pushed);
  }
  for (auto native : {TV(nativeGetReserveDataCount), TV(nativeGetReserveDataMaxCount)})
    EXPECT_EQ(call(native, {1}).message, "recording");
  Outcome state = call(TV(nativeGetState), {2});
  EXPECT_EQ(state.thrown, "");
  EXPECT_EQ(state.result, -1) << "no cable bit in the flags 5";
  project_.m_status.m_tv.m_recording = 0;

  // Any other negative answer raises IOException without a message.
  project_.m_status.m_tv.m_channel = -7;
  Outcome channel = call(TV(nativeGetLastChannel));
  EXPECT_EQ(channel.thrown, "java/io/IOException");
  EXPECT_EQ(channel.message, "(none)");
  project_.m_status.m_tv.m_channel = 44;
  EXPECT_EQ(call(TV(nativeGetLastChannel)).result, 44);
  project_.m_status.m_tv.m_prefecture = 13;
  project_.m_status.m_tv.m_area = 2;
  EXPECT_EQ(call(TV(nativeGetAreaInfo)).result, 1302);
}

TEST_F(TelevisionNatives, AKindOtherThanOneOrTwoCountsAllReservations) {
  storeReservation(1, "203001010000", "203001010100", "");
  storeReservation(2, "203001020000", "203001020100", "");
  storeReservation(2, "203001030000", "203001030100", "");
  const std::pair<std::int32_t, std::int32_t> cases[] = {{1, 1}, {2, 2}, {5, 3}, {0, 3}, {-1, 3}};
  for (const auto& [kind, count] : cases) EXPECT_EQ(call(TV(nativeGetReserveDataCount), {word(kind)}).result, count) << kind;
  EXPECT_EQ(call(TV(nativeGetReserveDataMaxCount), {2}).result, 20);
}

TEST_F(TelevisionNatives, AnAddedReservationKeepsItsTextsUntilTheOperationEnds) {
  JavaObject* data = reservation("203001010900", "203001011000", "News", "Tokyo 1");
  EXPECT_EQ(call(TV(nativeAddReserveData), {toVmWord(data), 31}).result, 0) << "the job started";
  EXPECT_EQ(joined(31), 1) << "the new reservation's number";
  EXPECT_GT(PsaiMemoryOutstanding(), baseline_) << "the title and station stay allocated";
  call(TV(nativeReservePostProcess));
  EXPECT_EQ(PsaiMemoryOutstanding(), baseline_);
  ASSERT_EQ(project_.m_status.m_tv.m_reserveCount, 1);
  const TVReserve& stored = project_.m_status.m_tv.m_reserves[0];
  EXPECT_EQ(stored.m_start, "203001010900");
  EXPECT_EQ(stored.m_end, "203001011000");
  EXPECT_EQ(stored.m_title, "News");
  EXPECT_EQ(stored.m_station, "Tokyo 1");
  EXPECT_EQ(stored.m_channelKind, 2);
  EXPECT_EQ(stored.m_channel, 20);

  // Removal matches the number and the times; the record's number comes from the object.
  setIntFieldByName("_number", "I", data, 1);
  EXPECT_EQ(call(TV(nativeRemoveReserveData), {toVmWord(data), 32}).result, 0);
  EXPECT_EQ(joined(32), 0);
  call(TV(nativeReservePostProcess));
  EXPECT_EQ(project_.m_status.m_tv.m_reserveCount, 0);
}

TEST_F(TelevisionNatives, AReservationWithoutTextsIsAddedWithEmptyOnes) {
  JavaObject* data = reservation("203001010900", "203001011000", nullptr, nullptr);
  EXPECT_EQ(call(TV(nativeAddReserveData), {toVmWord(data), 33}).result, 0);
  EXPECT_EQ(joined(33), 1);
  EXPECT_EQ(PsaiMemoryOutstanding(), baseline_) << "nothing to allocate for null texts";
  EXPECT_EQ(project_.m_status.m_tv.m_reserves[0].m_title, "");
}

TEST_F(TelevisionNatives, ARecordThatCannotBeFilledGivesMinus999AndSendsNothing) {
  // No room for the title's 5 units; then room for the title but not the station's 8.
  for (std::size_t room : {std::size_t{8}, std::size_t{12}}) {
    JavaObject* data = reservation("203001010900", "203001011000", "News", "Tokyo 1");
    std::size_t before = PsaiMemoryOutstanding();
    void* filler = leaveRoom(room);
    ASSERT_NE(filler, nullptr);
    EXPECT_EQ(call(TV(nativeAddReserveData), {toVmWord(data), 34}).result, -999) << room;
    EXPECT_EQ(call(TV(nativeRemoveReserveData), {toVmWord(data), 35}).result, -999) << room;
    PsaiMemoryFree(filler);
    EXPECT_EQ(PsaiMemoryOutstanding(), before) << "both texts freed, room " << room;
  }
  EXPECT_EQ(joinCount(), 0u) << "nothing reached the device layer";
  EXPECT_EQ(project_.m_status.m_tv.m_reserveCount, 0);
  EXPECT_FALSE(project_.IsModified());
}

TEST_F(TelevisionNatives, AReadFillsTheObjectAndFreesTheBuffers) {
  storeReservation(2, "203002031415", "203002031615", "Evening film");
  Outcome started = call(TV(nativeGetReserveData), {1, 41});
  EXPECT_EQ(started.result, 0);
  EXPECT_EQ(joined(41), 0);
  EXPECT_GT(PsaiMemoryOutstanding(), baseline_);
  JavaObject* data = allocInstance(getClass("jp/co/dovra/cldc/nxcl12/io/j2me/television/TelevisionReserveDataImpl"));
  ASSERT_TRUE(call(TV(nativeSetReserveData), {toVmWord(data)}).thrown.empty());
  EXPECT_EQ(PsaiMemoryOutstanding(), baseline_);
  EXPECT_EQ(getIntFieldByName("_number", "I", data), 1);
  EXPECT_EQ(getIntFieldByName("_type", "I", data), 2);
  EXPECT_EQ(getIntFieldByName("_category", "I", data), 3);
  EXPECT_EQ(getIntFieldByName("_channel", "I", data), 27);
  EXPECT_EQ(field(data, "_startTime"), "203002031415");
  EXPECT_EQ(field(data, "_endTime"), "203002031615");
  EXPECT_EQ(field(data, "_title"), "Evening film");
  EXPECT_EQ(field(data, "_station"), "") << "a stored empty station reads as an empty String";

  EXPECT_EQ(call(TV(nativeGetReserveData), {2, 42}).result, 0);
  EXPECT_EQ(joined(42), -17) << "no second reservation";
  call(TV(nativeReservePostProcess));
  EXPECT_EQ(PsaiMemoryOutstanding(), baseline_);
}

TEST_F(TelevisionNatives, AReadWithoutMemoryForItsBuffersRaisesOutOfMemoryError) {
  std::size_t before = PsaiMemoryOutstanding();
  void* filler = leaveRoom(100);  // the title's 256 units do not fit
  ASSERT_NE(filler, nullptr);
  Outcome o = call(TV(nativeGetReserveData), {1, 43});
  PsaiMemoryFree(filler);
  EXPECT_EQ(o.thrown, "java/lang/OutOfMemoryError");
  EXPECT_EQ(PsaiMemoryOutstanding(), before);
  EXPECT_EQ(joinCount(), 0u);
}

TEST_F(TelevisionNatives, ActivateSwitchesTheChannelOrRaises) {
  Outcome ok = call(TV(nativeActivate), {2, 20});
  EXPECT_TRUE(ok.thrown.empty()) << ok.thrown;
  EXPECT_FALSE(ok.pushed) << "a void native";
  EXPECT_EQ(project_.m_status.m_tv.m_channelKind, 2);
  EXPECT_EQ(project_.m_status.m_tv.m_channel, 20);
  EXPECT_EQ(call(TV(nativeActivate), {2, 12}).thrown, "java/lang/IllegalArgumentException") << "cable starts at 13";
  project_.m_status.m_tv.m_recording = 1;
  Outcome recording = call(TV(nativeActivate), {1, 5});
  EXPECT_EQ(recording.thrown, "java/io/IOException");
  EXPECT_EQ(recording.message, "recording");
  EXPECT_EQ(project_.m_status.m_tv.m_channel, 20);
}

}  // namespace
}  // namespace quor
