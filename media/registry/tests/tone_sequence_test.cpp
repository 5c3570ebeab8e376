// Tone sequences: validation, durations in ticks, blocks, repeat and seek.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "media/registry/tone_sequence.h"

using namespace quor;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The sequence reads the bytes in place: they are kept for the test's whole run.
ToneSequence* Make(const Bytes& b, std::int32_t tick = 2000) {
  static std::vector<Bytes> kept;
  kept.push_back(b);
  return omToneSeq_create(kept.back().data(), static_cast<std::int32_t>(b.size()), tick, std::malloc, std::free);
}

std::vector<ToneNote> Notes(ToneSequence* s) {
  std::vector<ToneNote> out;
  ToneNote n;
  while (omToneSeq_nextNote(s, &n) == 1) out.push_back(n);
  return out;
}

}  // namespace

TEST(ToneSequence, HeaderAndValidation) {
  EXPECT_EQ(omToneSeq_checkHeader(Bytes{254, 1, 60, 8}.data(), 4), 0);
  EXPECT_EQ(omToneSeq_checkHeader(Bytes{254, 2, 60, 8}.data(), 4), -1);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  for (const Case& c : {Case{"tempo 4", {254, 1, 253, 4, 60, 8}}, Case{"resolution 0", {254, 1, 252, 0, 60, 8}},
                        Case{"plays a later block", {254, 1, 249, 0, 251, 0, 60, 8, 250, 0}},
                        Case{"block plays itself", {254, 1, 251, 0, 249, 0, 250, 0, 60, 8}},
                        Case{"undefined block", {254, 1, 60, 8, 249, 3}}, Case{"duration 0", {254, 1, 60, 0}},
                        Case{"volume 101", {254, 1, 248, 101, 60, 8}}, Case{"cut event", {254, 1, 60, 8, 62}},
                        Case{"no body", {254, 1, 253, 30}},
                        Case{"a note longer than a signed 32-bit µs count", {254, 1, 253, 5, 252, 1, 247, 127, 60, 127}},
                        Case{"wrong block end", {254, 1, 251, 0, 60, 8, 250, 1, 60, 8}}}) {
    ToneSequence* s = Make(c.bytes);
    EXPECT_EQ(s, nullptr) << c.name;
    if (s) omToneSeq_destroy(s);
  }
}

TEST(ToneSequence, DefaultsRepeatBlocksAndVolume) {
  // Default tempo and resolution: duration 16 is 500000 µs, 250 ticks of 2000 µs.
  ToneSequence* s = Make({254, 1, 69, 16});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(omToneSeq_getDuration(s), 500000);
  EXPECT_EQ(omToneSeq_getTempo(s), 120);
  std::vector<ToneNote> notes = Notes(s);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].ticks, 250);
  EXPECT_EQ(notes[0].volume, 100);
  omToneSeq_destroy(s);
  // A block of two notes played twice, a repeat ×3 and a volume change.
  s = Make({254, 1, 251, 1, 60, 8, 62, 8, 250, 1, 249, 1, 248, 40, 247, 3, 64, 8, 249, 1, 255, 8});
  ASSERT_NE(s, nullptr);
  notes = Notes(s);
  ASSERT_EQ(notes.size(), 6u);
  EXPECT_EQ(notes[0].note, 60);
  EXPECT_EQ(notes[1].note, 62);
  EXPECT_EQ(notes[2].note, 64);
  EXPECT_EQ(notes[2].ticks, 3 * 125);
  EXPECT_EQ(notes[2].volume, 40);
  EXPECT_EQ(notes[3].note, 60);
  EXPECT_EQ(notes[3].volume, 40);
  EXPECT_EQ(notes[5].note, 255);
  EXPECT_EQ(notes[5].volume, 0);
  EXPECT_EQ(omToneSeq_getNoteCount(s), 6);
  omToneSeq_destroy(s);
}

TEST(ToneSequence, SeekingIntoANoteYieldsItsRestAsSilence) {
  ToneSequence* s = Make({254, 1, 60, 16, 62, 16});
  ASSERT_NE(s, nullptr);
  omToneSeq_seek(s, 600000);  // 100 ms into the second note
  ToneNote n;
  ASSERT_EQ(omToneSeq_nextNote(s, &n), 1);
  EXPECT_EQ(n.note, 255);
  EXPECT_EQ(n.ticks, 200);
  EXPECT_EQ(n.volume, 0);
  EXPECT_EQ(omToneSeq_nextNote(s, &n), 0);
  omToneSeq_destroy(s);
}

namespace {

// Block 0 holds `inner` (nothing, or a note), block k plays block k-1 twice for k = 1 to
// depth, and the body plays block `depth` and then a note: each level doubles the walk.
Bytes NestedBlocks(int depth, const Bytes& inner) {
  Bytes b{254, 1, 251, 0};
  b.insert(b.end(), inner.begin(), inner.end());
  b.insert(b.end(), {250, 0});
  for (int k = 1; k <= depth; ++k) {
    auto n = static_cast<std::uint8_t>(k);
    b.insert(b.end(), {251, n, 249, static_cast<std::uint8_t>(n - 1), 249, static_cast<std::uint8_t>(n - 1), 250, n});
  }
  b.insert(b.end(), {249, static_cast<std::uint8_t>(depth), 69, 8});
  return b;
}

// Runs `work` in a child process: false when it has not finished within `seconds` (the
// child is killed), so that a walk that never ends fails here by name.
bool FinishesWithin(int seconds, const std::function<void()>& work) {
  pid_t child = fork();
  if (child == 0) {
    work();
    _exit(0);
  }
  for (int waited = 0; waited < seconds * 100; ++waited) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return false;
}

}  // namespace

// However deep blocks nest, a sequence is judged in time that grows with its bytes, not
// with the walk its blocks ask for: one whose walk is too long is refused.
TEST(ToneSequence, NestedBlocksAreJudgedInTimeLinearInTheirBytes) {
  struct Case {
    int depth;
    Bytes inner;
    bool accepted;
    std::int32_t notes;
  };
  for (const Case& c : {Case{10, {}, true, 1}, Case{40, {}, false, 0}, Case{127 - 1, {}, false, 0},
                        Case{10, {60, 8}, true, 1025}, Case{16, {60, 1}, true, (1 << 16) + 1},
                        Case{40, {60, 8}, false, 0}}) {
    Bytes bytes = NestedBlocks(c.depth, c.inner);
    SCOPED_TRACE("depth " + std::to_string(c.depth) + (c.inner.empty() ? " without notes" : " with a note"));
    EXPECT_TRUE(FinishesWithin(5, [&] {
      ToneSequence* s = Make(bytes);
      if ((s != nullptr) != c.accepted) _exit(2);
      if (s && (omToneSeq_getNoteCount(s) != c.notes || static_cast<std::int32_t>(Notes(s).size()) != c.notes)) _exit(3);
      if (s) omToneSeq_destroy(s);
    }));
  }
}
