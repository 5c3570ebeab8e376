// Heap reports to the debugger: names by block kind and class, hidden classes, the
// whole-heap walk behind its start packet, a record per new block while profiling, and
// silence without a debugger.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "vm/memory/heap.h"
#include "vm/memory/heap_report.h"
#include "vm/platform/low_arena.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

// Checks what the heap reporter sends by putting a recording agent in the debugger's place. Tests
// build class records and heap blocks by hand, trigger a report directly, through a whole-heap
// walk or through profiling, and then compare what the agent stored. The agent must be registered
// before anything is reported, and it is removed after each test together with the profiling
// switch, because both are global state.
struct Report {
  std::uint32_t offset, bytes;
  std::string type, package, name;
  bool operator==(const Report&) const = default;
};

// Both callbacks append to packets, which keeps their relative order, while reports holds the
// fields of the object packets alone. Tests set attached and hidden to choose what the reporter is
// told.
class RecordingAgent : public HeapReportAgent {
 public:
  bool debuggerAttached() override { return attached; }
  bool isHiddenClass(const ClassRecord* clazz) override { return clazz == hidden; }
  void objectReport(std::uint32_t offset, std::uint32_t bytes, const char* type, const char* package,
                    const char* name) override {
    packets.push_back("object");
    reports.push_back({offset, bytes, type, package, name});
  }
  void heapDumpStart() override { packets.push_back("start"); }

  bool attached = true;
  const ClassRecord* hidden = nullptr;
  std::vector<Report> reports;
  std::vector<std::string> packets;
};

// The entry records its length and the bytes are copied without a terminating zero. The size comes
// from wordsFor in words, hence the factor of 4.
NameEntry* makeName(const char* text) {
  std::size_t length = std::strlen(text);
  auto* entry = static_cast<NameEntry*>(lowArenaAllocZeroed(NameEntry::wordsFor(length) * 4));
  entry->length = static_cast<std::uint16_t>(length);
  std::memcpy(entry->bytes, text, length);
  return entry;
}

// A null package leaves the zeroed packageName field unset, which is how a class without a package
// is represented here.
ClassRecord* makeClass(const char* package, const char* base) {
  auto* clazz = static_cast<ClassRecord*>(lowArenaAllocZeroed(sizeof(ClassRecord)));
  if (package) clazz->packageName.set(makeName(package));
  clazz->baseName.set(makeName(base));
  return clazz;
}

class HeapReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetVmDataSections();
    test::startFreshHeap(64 * 1024);
    setHeapReportAgent(&agent_);
  }
  void TearDown() override {
    setHeapProfiling(false);
    setHeapReportAgent(nullptr);
  }

  // Earlier reports are cleared first, so exactly one must come from this call. If none arrives,
  // an empty Report is returned and the caller's comparisons fail without indexing an empty
  // vector.
  Report reportOf(std::uint32_t* object, GcType type) {
    agent_.reports.clear();
    reportHeapObject(headerOf(object), headerOf(object)->size(), type);
    EXPECT_EQ(agent_.reports.size(), 1u);
    return agent_.reports.empty() ? Report{} : agent_.reports[0];
  }
  // The block has three data words, and the class is stored after allocation because the reporter
  // takes the names from it.
  std::uint32_t* objectOf(ClassRecord* clazz, GcType type) {
    std::uint32_t* object = allocZeroedObject(3, type);
    reinterpret_cast<JavaObject*>(object)->clazz.set(clazz);
    return object;
  }

  RecordingAgent agent_;
};

TEST_F(HeapReportTest, NamesByKindAndClass) {
  struct Case {
    const char* package;
    const char* base;
    GcType type;
    const char* expectedPackage;
    const char* expectedName;
  };
  // Character and short arrays are reported under java/lang although their class has no package,
  // but boolean arrays are not. An object array gets no package either, even when its element name
  // contains one.
  const Case cases[] = {
      {nullptr, "[C", GCT_ARRAY, "java/lang", "[C"},
      {nullptr, "[S", GCT_ARRAY, "java/lang", "[S"},
      {nullptr, "[Z", GCT_ARRAY, "(No_Package_Name)", "[Z"},
      {nullptr, "Main", GCT_INSTANCE, "(No_Package_Name)", "Main"},
      {"java/util", "Vector", GCT_INSTANCE, "java/util", "Vector"},
      {nullptr, "[Ljava/lang/String;", GCT_OBJECTARRAY, "(No_Package_Name)", "[Ljava/lang/String;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    std::uint32_t* object = objectOf(makeClass(c.package, c.base), c.type);
    Report report = reportOf(object, c.type);
    EXPECT_EQ(report.package, c.expectedPackage);
    EXPECT_EQ(report.name, c.expectedName);
    EXPECT_EQ(report.type, gcTypeName(c.type));
    // Three data words of 4 bytes plus the 4-byte header make 16.
    EXPECT_EQ(report.bytes, 3u * 4 + 4);
    // Offsets are in bytes from the heap start to the block's header, not to its data.
    EXPECT_EQ(report.offset, static_cast<std::uint32_t>(reinterpret_cast<char*>(headerOf(object)) -
                                                        reinterpret_cast<char*>(heapStart())));
  }
}

TEST_F(HeapReportTest, SystemBlocksAndHiddenClasses) {
  Report chunk = reportOf(allocZeroedObject(4, GCT_EXECSTACK), GCT_EXECSTACK);
  // The offset is copied from the report itself, so this compares the other fields only; 20 bytes
  // are four data words and a header.
  EXPECT_EQ(chunk, (Report{chunk.offset, 20, "EXECSTACK", "kvm/system", "EXECSTACK"}));
  ClassRecord* secret = makeClass("com/ombrel/internal", "Secret");
  agent_.hidden = secret;
  // Hiding a class replaces both its package and its name, though the record holds real ones.
  Report hidden = reportOf(objectOf(secret, GCT_INSTANCE), GCT_INSTANCE);
  EXPECT_EQ(hidden.package, "(No_Package_Name)");
  EXPECT_EQ(hidden.name, "UNKNOWN");
  EXPECT_STREQ(gcTypeName(14), "UNKNOWN");
}

TEST_F(HeapReportTest, WholeHeapWalkFollowsItsStartPacket) {
  std::uint32_t* first = allocZeroedObject(2, GCT_NOPOINTERS);
  std::uint32_t* second = objectOf(makeClass(nullptr, "[B"), GCT_ARRAY);
  reportWholeHeap();
  ASSERT_FALSE(agent_.packets.empty());
  EXPECT_EQ(agent_.packets.front(), "start");
  // Together with the check above, one start packet that is also the first means every object
  // packet comes after it.
  EXPECT_EQ(std::count(agent_.packets.begin(), agent_.packets.end(), "start"), 1);
  auto offsetOf = [](std::uint32_t* o) {
    return static_cast<std::uint32_t>(reinterpret_cast<char*>(headerOf(o)) - reinterpret_cast<char*>(heapStart()));
  };
  bool sawFirst = false, sawSecond = false;
  for (const Report& r : agent_.reports) {
    EXPECT_NE(r.type, "FREE");
    // The walk also meets blocks these tests did not make, so each expected block is searched for
    // by offset and the flags accumulate.
    sawFirst |= r.offset == offsetOf(first) && r.type == "NOPOINTERS";
    sawSecond |= r.offset == offsetOf(second) && r.package == "java/lang" && r.name == "[B";
  }
  EXPECT_TRUE(sawFirst);
  EXPECT_TRUE(sawSecond);
}

// Blocks that would come from the allocation run are reported too, each once; Java
// objects are left to their makers.
TEST_F(HeapReportTest, ProfilingReportsEachNewBlockOnce) {
  allocZeroedObject(2, GCT_POINTERLIST);  // the run is in use before profiling starts
  setHeapProfiling(true);
  std::uint32_t* list = allocZeroedObject(2, GCT_POINTERLIST);
  std::uint32_t* monitor = allocZeroedObject(5, GCT_MONITOR);
  allocZeroedObject(3, GCT_INSTANCE);
  ASSERT_EQ(agent_.reports.size(), 2u);
  // Two data words and the header give 12 bytes. The whole record is compared, so the offset must
  // also point at this block's header.
  EXPECT_EQ(agent_.reports[0], (Report{static_cast<std::uint32_t>(reinterpret_cast<char*>(headerOf(list)) -
                                                                    reinterpret_cast<char*>(heapStart())),
                                       12, "POINTERLIST", "kvm/system", "POINTERLIST"}));
  EXPECT_EQ(agent_.reports[1].type, "MONITOR");
  EXPECT_EQ(agent_.reports[1].offset, static_cast<std::uint32_t>(reinterpret_cast<char*>(headerOf(monitor)) -
                                                                  reinterpret_cast<char*>(heapStart())));
  setHeapProfiling(false);
  allocZeroedObject(2, GCT_POINTERLIST);
  // The count stays at two, which shows that switching profiling off takes effect for the very
  // next block.
  EXPECT_EQ(agent_.reports.size(), 2u);
}

TEST_F(HeapReportTest, NothingWithoutADebugger) {
  // The agent stays registered and only denies a debugger, so silence must come from asking it.
  // Checking packets covers the start packet as well as the object reports.
  agent_.attached = false;
  std::uint32_t* object = allocZeroedObject(2, GCT_NOPOINTERS);
  reportHeapObject(headerOf(object), 2, GCT_NOPOINTERS);
  reportWholeHeap();
  EXPECT_TRUE(agent_.packets.empty());
}

}  // namespace
}  // namespace quor
