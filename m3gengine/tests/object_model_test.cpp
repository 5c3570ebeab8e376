// Handles, type tags, reference counts, duplicate, references, find and animation
// track bookkeeping.
#include <gtest/gtest.h>

#include <vector>

#include "m3g/m3g_engine.h"
#include "test_hooks.h"

namespace {

class ObjectModel : public ::testing::Test {
 protected:
  void SetUp() override {
    // Lets the engine do any first-use setup before the baselines are taken, so that it is not
    // mistaken for a leak.
    m3gRelease(m3gCreateGroup());
    live_ = m3gLiveObjectCount();
    blocks_ = m3gtest::blocksOut();
  }
  void TearDown() override {
    // Lifted here as well, so a test that stops early with a budget set cannot starve the next
    // one.
    m3gtest::setAllocationBudget(-1);
    EXPECT_EQ(m3gLiveObjectCount(), live_) << "objects left alive";
    EXPECT_EQ(m3gtest::blocksOut(), blocks_) << "memory blocks left";
  }
  std::int32_t live_ = 0;
  std::int64_t blocks_ = 0;
};

// Returns a track with one count, owned by the caller. The keyframes are never set; these tests
// need only the property and the number of components.
M3gHandle track(std::int32_t property, std::int32_t components) {
  std::int32_t error = -1;
  const M3gHandle seq = m3gCreateKeyframeSequence(2, components, M3G_LINEAR, &error);
  const M3gHandle t = m3gCreateAnimationTrack(seq, property, &error);
  m3gRelease(seq);  // the track holds it
  return t;
}

TEST_F(ObjectModel, VersionAndTagsOfEveryCreatedKind) {
  EXPECT_EQ(m3gVersion(), 0x04010400u);
  std::int32_t error = 0;
  const struct {
    M3gHandle handle;
    std::int32_t tag;
  } cases[] = {
      {m3gCreateAnimationController(), 2},
      {m3gCreateCamera(), 6},
      {m3gCreateGroup(), 10},
      {m3gCreateKeyframeSequence(1, 1, M3G_STEP, &error), 12},
      {m3gCreateLight(), 13},
      {m3gCreateVertexBuffer(), 26},
      {m3gCreateWorld(), 27},
      {m3gCreateVertexArray(3, 3, 2, &error), 25},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.handle, 0u);
    EXPECT_EQ(m3gTag(c.handle), c.tag);
    m3gRelease(c.handle);
    // The creating count was the only one, so one release frees the object and its handle stops
    // answering.
    EXPECT_EQ(m3gTag(c.handle), 0) << "a released handle names nothing";
  }
  const M3gHandle uncounted[] = {m3gCreateTransform(), m3gCreateRayIntersection(), m3gCreateLoader()};
  EXPECT_EQ(m3gTag(uncounted[0]), 301);
  EXPECT_EQ(m3gTag(uncounted[1]), 302);
  EXPECT_EQ(m3gTag(uncounted[2]), 28);
  // These three kinds have no reference count; only m3gDestroy ends them, and the caller must call
  // it.
  for (M3gHandle h : uncounted) {
    m3gRelease(h);  // not counted: release leaves it
    EXPECT_NE(m3gTag(h), 0);
    m3gDestroy(h);
    EXPECT_EQ(m3gTag(h), 0);
  }
}

TEST_F(ObjectModel, StaleAndForgedHandlesActAsNone) {
  const M3gHandle g = m3gCreateGroup();
  m3gRelease(g);
  const M3gHandle reused = m3gCreateGroup();  // may take the same slot
  EXPECT_NE(reused, g) << "a new object never answers to an old handle";
  m3gRelease(g);  // stale: no effect, no underflow on the new object
  EXPECT_EQ(m3gTag(reused), 10);
  // The last value is a live handle with one bit flipped. Had a retain reached the real group, its
  // count would be too high after the final release and TearDown would find it alive.
  for (M3gHandle forged : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu, reused ^ 0x00100000u}) {
    EXPECT_EQ(m3gTag(forged), 0);
    m3gRelease(forged);
    m3gRetain(forged);
    EXPECT_EQ(m3gChildCount(forged), 0);
  }
  m3gRelease(reused);
}

TEST_F(ObjectModel, CountsKeepSharedObjectsAliveUntilTheLastHolderLetsGo) {
  const M3gHandle world = m3gCreateWorld();
  const M3gHandle camera = m3gCreateCamera();
  // The camera's count goes from 1 at creation to 2 here and 3 as a child. The test's release
  // leaves 2, removal from the world leaves 1, and clearing the active camera frees it.
  m3gSetActiveCamera(world, camera);
  ASSERT_EQ(m3gAddChild(world, camera), M3G_NO_ERROR);
  m3gRelease(camera);  // world holds it twice (child and active camera)
  EXPECT_EQ(m3gTag(camera), 6);
  ASSERT_EQ(m3gRemoveChild(world, camera), M3G_NO_ERROR);
  EXPECT_EQ(m3gTag(camera), 6);
  m3gSetActiveCamera(world, 0);
  EXPECT_EQ(m3gTag(camera), 0);
  m3gRetain(world);
  m3gRelease(world);
  EXPECT_EQ(m3gTag(world), 27);
  m3gRelease(world);
  EXPECT_EQ(m3gTag(world), 0);
}

TEST_F(ObjectModel, ReleasingADeepGraphFreesEverything) {
  // A chain far deeper than a recursive release could take on a small stack.
  const M3gHandle root = m3gCreateGroup();
  M3gHandle last = root;
  std::vector<M3gHandle> all{root};
  for (int i = 0; i < 20000; ++i) {
    const M3gHandle g = m3gCreateGroup();
    ASSERT_EQ(m3gAddChild(last, g), M3G_NO_ERROR);
    // Dropping the test's count leaves the parent as the only holder, so the whole chain hangs on
    // the root.
    m3gRelease(g);
    last = g;
    all.push_back(g);
  }
  // The extra count splits the chain: releasing the root frees entries 0 to 9999, while entry
  // 10000 and all below it live on until the test lets go.
  const M3gHandle kept = all[10000];
  m3gRetain(kept);
  m3gRelease(root);
  for (std::size_t i = 0; i < 10000; ++i) ASSERT_EQ(m3gTag(all[i]), 0);
  // A child does not hold its parent, so the link has to be cleared when the parent is freed.
  EXPECT_EQ(m3gParent(kept), 0u) << "the freed parent is no longer named";
  EXPECT_EQ(m3gTag(all[19999]), 10);
  m3gRelease(kept);
  EXPECT_EQ(m3gTag(all[19999]), 0);
}

TEST_F(ObjectModel, ReferencesListTracksThenOwnLinks) {
  const M3gHandle world = m3gCreateWorld();
  const M3gHandle camera = m3gCreateCamera();
  const M3gHandle light = m3gCreateLight();
  m3gAddChild(world, light);
  m3gAddChild(world, camera);
  m3gSetActiveCamera(world, camera);
  const M3gHandle t = track(M3G_PROP_TRANSLATION, 3);
  ASSERT_EQ(m3gAddAnimationTrack(world, t), M3G_NO_ERROR);
  // A null list asks only for the number, which sizes the vector: one track, two children and the
  // active camera make 4. The camera is listed twice because it is linked twice.
  ASSERT_EQ(m3gReferences(world, nullptr), 4);
  std::vector<M3gHandle> refs(4);
  // The handles are written without adding counts, so there is nothing to release for them.
  EXPECT_EQ(m3gReferences(world, refs.data()), 4);
  EXPECT_EQ(refs, (std::vector<M3gHandle>{t, light, camera, camera}));
  for (M3gHandle h : {camera, light, t}) m3gRelease(h);
  m3gRelease(world);
}

TEST_F(ObjectModel, FindSearchesTheObjectAndAllItReaches) {
  const M3gHandle world = m3gCreateWorld();
  const M3gHandle group = m3gCreateGroup();
  const M3gHandle light = m3gCreateLight();
  m3gAddChild(world, group);
  m3gAddChild(group, light);
  const M3gHandle t = track(M3G_PROP_INTENSITY, 1);
  m3gAddAnimationTrack(light, t);
  // A borrowed handle: the track holds the sequence, and the test must not release it.
  const M3gHandle seq = m3gKeyframeSequence(t);
  m3gSetUserId(world, 1);
  m3gSetUserId(light, 7);
  m3gSetUserId(seq, 9);
  EXPECT_EQ(m3gFind(world, 1), world);
  EXPECT_EQ(m3gFind(world, 7), light);
  // Reached through group, light and track, so the search follows animation tracks as well as
  // children.
  EXPECT_EQ(m3gFind(world, 9), seq);
  EXPECT_EQ(m3gFind(group, 1), 0u) << "find does not look upward";
  EXPECT_EQ(m3gFind(world, 42), 0u);
  for (M3gHandle h : {t, light, group}) m3gRelease(h);
  m3gRelease(world);
}

TEST_F(ObjectModel, FindEndsOnALoopOfTracks) {
  // A controller animated by a track that refers back to the controller.
  const M3gHandle controller = m3gCreateAnimationController();
  const M3gHandle t = track(M3G_PROP_ALPHA, 1);
  m3gSetController(t, controller);
  const M3gHandle group = m3gCreateGroup();
  m3gAddAnimationTrack(group, t);
  EXPECT_EQ(m3gFind(group, 5), 0u);
  m3gRelease(t);
  m3gRelease(controller);
  m3gRelease(group);
}

TEST_F(ObjectModel, DuplicateCopiesNodesDeeplyAndSharesTheRest) {
  const M3gHandle group = m3gCreateGroup();
  const M3gHandle child = m3gCreateLight();
  m3gAddChild(group, child);
  m3gSetUserId(group, 3);
  m3gSetTranslation(child, 1, 2, 3);
  const M3gHandle t = track(M3G_PROP_ALPHA, 1);
  m3gAddAnimationTrack(group, t);
  const M3gHandle parent = m3gCreateGroup();
  // The group is given a parent so that the copy's lack of one shows the link was dropped, not
  // merely absent from the start.
  m3gAddChild(parent, group);

  // The copy comes with one count for the caller. Its child is a new light with the same
  // translation, held by the copy alone, so childCopy is not released below.
  const M3gHandle copy = m3gDuplicate(group);
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(m3gTag(copy), 10);
  EXPECT_EQ(m3gUserId(copy), 3);
  EXPECT_EQ(m3gParent(copy), 0u) << "a duplicate has no parent";
  ASSERT_EQ(m3gChildCount(copy), 1);
  std::int32_t error = 0;
  const M3gHandle childCopy = m3gChild(copy, 0, &error);
  EXPECT_NE(childCopy, child);
  EXPECT_EQ(m3gParent(childCopy), copy);
  float xyz[3];
  m3gGetTranslation(childCopy, xyz);
  EXPECT_EQ(xyz[2], 3.0f);
  EXPECT_EQ(m3gAnimationTrack(copy, 0, &error), t) << "tracks are shared";
  for (M3gHandle h : {t, child, group, copy}) m3gRelease(h);
  m3gRelease(parent);
}

TEST_F(ObjectModel, AnimationTracksAreCheckedAgainstTheProperty) {
  const M3gHandle light = m3gCreateLight();
  const M3gHandle group = m3gCreateGroup();
  const M3gHandle color = track(M3G_PROP_COLOR, 3);
  // A group does have a translation, but that takes three components, so the refusal below can
  // only come from the width of 2.
  const M3gHandle wrongWidth = track(M3G_PROP_TRANSLATION, 2);
  EXPECT_EQ(m3gAddAnimationTrack(light, color), M3G_NO_ERROR);
  EXPECT_EQ(m3gAddAnimationTrack(light, color), M3G_ILLEGAL_ARGUMENT) << "twice";
  EXPECT_EQ(m3gAddAnimationTrack(group, color), M3G_ILLEGAL_ARGUMENT) << "groups have no colour";
  EXPECT_EQ(m3gAddAnimationTrack(group, wrongWidth), M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gAddAnimationTrack(group, 0), M3G_NULL_ARGUMENT);
  EXPECT_EQ(m3gAnimationTrackCount(light), 1);
  std::int32_t error = 0;
  // With one track, index 0 is the last valid one; a bad index answers 0 and sets the error.
  EXPECT_EQ(m3gAnimationTrack(light, 1, &error), 0u);
  EXPECT_EQ(error, M3G_INDEX_OUT_OF_RANGE);
  m3gRemoveAnimationTrack(light, color);
  EXPECT_EQ(m3gAnimationTrackCount(light), 0);
  for (M3gHandle h : {light, group, color, wrongWidth}) m3gRelease(h);
}

TEST_F(ObjectModel, OutOfMemoryAnswersNoneAndLeaksNothing) {
  // Raising the budget by one each time moves the failure to a later allocation, so every partial
  // state within this range must be undone. The budget is lifted before the checks.
  for (std::int64_t budget = 0; budget < 8; ++budget) {
    m3gtest::setAllocationBudget(budget);
    std::int32_t error = 0;
    const M3gHandle s = m3gCreateKeyframeSequence(4, 3, M3G_LINEAR, &error);
    m3gtest::setAllocationBudget(-1);
    if (s) {
      EXPECT_EQ(error, M3G_NO_ERROR);
      m3gRelease(s);
    } else {
      EXPECT_EQ(error, M3G_OUT_OF_MEMORY) << budget;
    }
  }
  const M3gHandle g = m3gCreateGroup();
  const M3gHandle c = m3gCreateGroup();
  // With no allocation allowed, the child list cannot grow. The child must then be left without a
  // parent, or the two sides of the link would disagree.
  m3gtest::setAllocationBudget(0);
  EXPECT_EQ(m3gAddChild(g, c), M3G_OUT_OF_MEMORY);
  m3gtest::setAllocationBudget(-1);
  EXPECT_EQ(m3gParent(c), 0u);
  m3gRelease(c);
  m3gRelease(g);
}

}  // namespace
