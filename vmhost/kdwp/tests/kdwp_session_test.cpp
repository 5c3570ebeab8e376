// Debugging sessions against the real vmrun over loopback: the handshake, the classes
// and threads, a breakpoint on a line, the frame's locals and an object's fields, a step
// over a line with the targets the client computes, the console through the agent's
// packets and the VM's death; the error replies; packets that lie; a packet fuzzer.
#include <gtest/gtest.h>

#include <algorithm>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "kdwp_client.h"

namespace kdwptest {
namespace {

const std::string kClasses = QUOR_KDWP_CLASSES;
const std::string kSource = std::string(QUOR_KDWP_SOURCES) + "/DebugTarget.java";

std::vector<std::string> suspendedRun(const std::string& program, std::vector<std::string> options) {
  options.insert(options.end(), {"-suspend", "-classpath", kClasses, program});
  return options;
}

struct Session {
  explicit Session(const std::string& program = "DebugTarget", const std::vector<std::string>& options = {})
      : vm(suspendedRun(program, options)) {}
  VmProcess vm;
  Client client;
  std::uint32_t capabilities = 0;
  std::uint32_t mainThread = 0;

  // Connects, handshakes with the minor version and takes the VM-start event.
  void open(std::uint8_t minor) {
    ASSERT_TRUE(client.connect(vm.port(), std::chrono::seconds(60)));
    Packet hello = client.request(128, 1, Data().str("debugger").u8(1).u8(minor));
    ASSERT_EQ(hello.error, 0);
    ASSERT_EQ(hello.data.rstr(), "KVM Reference Debugger Interface");
    capabilities = hello.data.r32();
    Packet start = client.awaitCommand(64, 100);
    EXPECT_EQ(start.data.r8(), 2);  // -suspend: everything waits for the debugger
    EXPECT_EQ(start.data.r32(), 1u);
    EXPECT_EQ(start.data.r8(), 90);
    EXPECT_EQ(start.data.r32(), 0u);
    mainThread = start.data.r32();
  }

  // AllClasses: signature -> class id.
  std::uint32_t classId(const std::string& signature, std::vector<std::string>* all = nullptr) {
    Packet reply = client.request(1, 3);
    std::uint32_t count = reply.data.r32(), found = 0;
    for (std::uint32_t i = 0; i < count && !reply.data.overrun; ++i) {
      reply.data.r8();
      std::uint32_t id = reply.data.r32();
      std::string name = reply.data.rstr();
      reply.data.r32();
      if (all) all->push_back(name);
      if (name == signature) found = id;
    }
    return found;
  }
};

Data breakpointRequest(std::uint8_t policy, const Location& at) {
  Data d;
  d.u8(2).u8(policy).u32(1).u8(7);
  writeLocation(d, at);
  return d;
}

// Reads one tagged value as (tag, 32-bit value); longs are not needed here.
std::pair<std::uint8_t, std::uint32_t> taggedValue(Data& d) {
  std::uint8_t tag = d.r8();
  switch (tag) {
    case 'B': case 'Z': return {tag, d.r8()};
    case 'C': case 'S': return {tag, d.r16()};
    default: return {tag, d.r32()};
  }
}

class DebugSession : public ::testing::TestWithParam<std::uint8_t> {};

// Handshake minor version -> capability word and the first method's index.
struct HandshakeCase {
  std::uint8_t minor;
  std::uint32_t capabilities;
  std::uint32_t indexBase;
};
const HandshakeCase kHandshakes[] = {{1, 0x7FFF, 0}, {2, 0x17FFF, 1}};

TEST(KdwpSession, BreakpointLocalsFieldsStepConsoleAndDeath) {
  for (const HandshakeCase& version : kHandshakes) {
    SCOPED_TRACE("minor version " + std::to_string(version.minor));
    Session s;
    s.open(version.minor);
    EXPECT_EQ(s.capabilities, version.capabilities);
    Client& c = s.client;

    std::vector<std::string> names;
    std::uint32_t target = s.classId("LDebugTarget;", &names);
    ASSERT_NE(target, 0u);
    EXPECT_EQ(target & 1, 0u) << "classes have pointer ids";
    EXPECT_NE(std::find(names.begin(), names.end(), "Ljava/lang/String;"), names.end());
    for (const std::string& n : names) EXPECT_EQ(n.rfind("Lcom/ombrel/", 0), std::string::npos) << n;

    Packet threads = c.request(1, 4);
    ASSERT_EQ(threads.data.r32(), 1u);
    EXPECT_EQ(threads.data.r32(), s.mainThread);
    EXPECT_EQ(c.request(11, 1, Data().u32(s.mainThread)).data.rstr(), "KVM_main");

    ClassInfo info = readClassFile(kClasses + "/DebugTarget.class");
    const MethodInfo& mainInfo = info.methods[static_cast<std::size_t>(info.methodIndex("main"))];
    std::uint32_t mainIndex = static_cast<std::uint32_t>(info.methodIndex("main")) + version.indexBase;
    std::uint32_t breakLine = markedLine(kSource, "// @break"), nextLine = markedLine(kSource, "// @next");
    std::int64_t breakPc = mainInfo.pcOfLine(breakLine);
    ASSERT_GE(breakPc, 0);

    Location at{1, target, mainIndex, static_cast<std::uint64_t>(breakPc)};
    Packet set = c.request(15, 1, breakpointRequest(1, at));
    ASSERT_EQ(set.error, 0);
    std::uint32_t breakpoint = set.data.r32();
    ASSERT_EQ(c.request(15, 1, Data().u8(99).u8(0).u32(0)).error, 0);
    ASSERT_EQ(c.request(1, 9).error, 0);

    Packet hit = c.awaitCommand(64, 100);
    EXPECT_EQ(hit.data.r8(), 1);
    EXPECT_EQ(hit.data.r32(), 1u);
    EXPECT_EQ(hit.data.r8(), 2);
    EXPECT_EQ(hit.data.r32(), breakpoint);
    EXPECT_EQ(hit.data.r32(), s.mainThread);
    Location where = readLocation(hit.data);
    EXPECT_EQ(where.classId, target);
    EXPECT_EQ(where.method, mainIndex);
    EXPECT_EQ(where.offset, static_cast<std::uint64_t>(breakPc));

    Packet frames = c.request(11, 6, Data().u32(s.mainThread).u32(0).u32(0xFFFFFFFF));
    ASSERT_EQ(frames.error, 0);
    ASSERT_GE(frames.data.r32(), 1u);
    EXPECT_EQ(frames.data.r32(), 0u);
    EXPECT_EQ(readLocation(frames.data).offset, static_cast<std::uint64_t>(breakPc));
    Packet count = c.request(11, 7, Data().u32(s.mainThread));
    EXPECT_EQ(count.error, 0);

    const LocalVariable* sum = mainInfo.local("sum");
    const LocalVariable* object = mainInfo.local("target");
    ASSERT_TRUE(sum && object);
    Packet locals = c.request(16, 1, Data().u32(s.mainThread).u32(0).u32(2).u32(sum->slot).u8('I').u32(object->slot).u8('L'));
    ASSERT_EQ(locals.error, 0);
    EXPECT_EQ(locals.data.r32(), 2u);
    EXPECT_EQ(taggedValue(locals.data), std::make_pair(std::uint8_t('I'), 5u));
    auto [objectTag, objectId] = taggedValue(locals.data);
    EXPECT_EQ(objectTag, 'L');
    EXPECT_EQ(objectId & 1, 1u) << "heap objects have odd ids";
    Packet again = c.request(16, 1, Data().u32(s.mainThread).u32(0).u32(1).u32(object->slot).u8('L'));
    again.data.r32();
    EXPECT_EQ(taggedValue(again.data).second, objectId) << "the same object keeps its id";

    Packet fields = c.request(9, 2, Data().u32(objectId).u32(3)
                                       .u32(target).u32(static_cast<std::uint32_t>(info.fieldIndex("count")))
                                       .u32(target).u32(static_cast<std::uint32_t>(info.fieldIndex("label")))
                                       .u32(target).u32(static_cast<std::uint32_t>(info.fieldIndex("values"))));
    ASSERT_EQ(fields.error, 0);
    EXPECT_EQ(fields.data.r32(), 3u);
    EXPECT_EQ(taggedValue(fields.data), std::make_pair(std::uint8_t('I'), 7u));
    auto [labelTag, label] = taggedValue(fields.data);
    auto [valuesTag, values] = taggedValue(fields.data);
    EXPECT_EQ(labelTag, 's');
    EXPECT_EQ(valuesTag, '[');
    EXPECT_EQ(c.request(10, 1, Data().u32(label)).data.rstr(), "seven");
    EXPECT_EQ(c.request(13, 1, Data().u32(values)).data.r32(), 5u);
    Packet tail = c.request(13, 2, Data().u32(values).u32(2).u32(0xFFFFFFFF));
    ASSERT_EQ(tail.error, 0);
    EXPECT_EQ(tail.data.r8(), 'I');
    ASSERT_EQ(tail.data.r32(), 3u);
    EXPECT_EQ(tail.data.r32(), 30u);
    EXPECT_EQ(tail.data.r32(), 40u);
    EXPECT_EQ(tail.data.r32(), 50u);
    Packet type = c.request(9, 1, Data().u32(objectId));
    EXPECT_EQ(type.data.r8(), 1);
    EXPECT_EQ(type.data.r32(), target);

    // Error replies while the thread is stopped: command, data, error code.
    struct ErrorCase {
      const char* what;
      std::uint8_t set, command;
      Data data;
      std::uint16_t error;
    };
    const ErrorCase errors[] = {
        {"an object id never handed out", 9, 1, Data().u32(0x7FFFC001), 20},
        {"VirtualMachine.Version", 1, 1, Data(), 99},
        {"Method.LineTable", 6, 1, Data().u32(target).u32(mainIndex), 99},
        {"vendor command 3", 128, 3, Data(), 99},
        {"an unknown event kind", 15, 1, Data().u8(77).u8(0).u32(0), 102},
        {"a breakpoint without a class", 15, 1, breakpointRequest(0, Location{1, 0, mainIndex, 0}), 103},
        {"a breakpoint past the code", 15, 1, breakpointRequest(0, Location{1, target, mainIndex, 5000}), 103},
        {"an unknown modifier kind", 15, 1, Data().u8(2).u8(0).u32(1).u8(42), 103},
        {"a step for an unknown thread", 15, 1, Data().u8(1).u8(0).u32(1).u8(10).u32(0x12345).u32(1).u32(1), 10},
        {"frames from past the last", 11, 6, Data().u32(s.mainThread).u32(99).u32(0xFFFFFFFF), 503},
        {"frames of an unknown thread", 11, 6, Data().u32(0x4000).u32(0).u32(1), 10},
        {"the frame count of an unknown thread", 11, 7, Data().u32(0x12345), 10},
        {"a frame below the last", 16, 1, Data().u32(s.mainThread).u32(50).u32(0), 30},
        {"a string value of a non-string", 10, 1, Data().u32(objectId), 506},
        {"array values past the end", 13, 2, Data().u32(values).u32(3).u32(5), 508},
        {"array values of a non-array", 13, 2, Data().u32(objectId).u32(0).u32(1), 508},
        {"a field index outside the class", 9, 2, Data().u32(objectId).u32(1).u32(target).u32(99), 25},
        {"an instance field by class", 2, 6, Data().u32(target).u32(1).u32(target).u32(0), 25},
        {"a command read past its end", 11, 1, Data(), 113},
        {"a string length beyond the packet", 15, 1, Data().u8(8).u8(0).u32(1).u8(5).u32(0x7FFFFFFF), 113},
    };
    for (const ErrorCase& e : errors) {
      EXPECT_EQ(c.request(e.set, e.command, e.data).error, e.error) << e.what;
    }

    // Step over the call: the client gives the first pc of the next line as the target.
    c.stepTargets = [&](std::uint32_t classId, std::uint32_t method, std::uint64_t offset) {
      EXPECT_EQ(classId, target);
      EXPECT_EQ(method, mainIndex);
      std::uint32_t line = mainInfo.lineOfPc(offset);
      std::int64_t next = -1;
      for (auto [pc, l] : mainInfo.lines) {
        if (pc > offset && l != line && (next < 0 || pc < next)) next = pc;
      }
      return std::vector<std::int64_t>{next, -1, -1};
    };
    Packet step = c.request(15, 1, Data().u8(1).u8(1).u32(2).u8(1).u32(1).u8(10).u32(s.mainThread).u32(1).u32(1));
    ASSERT_EQ(step.error, 0);
    std::uint32_t stepRequest = step.data.r32();
    ASSERT_EQ(c.request(11, 3, Data().u32(s.mainThread)).error, 0);
    Packet stepped = c.awaitCommand(64, 100);
    EXPECT_EQ(stepped.data.r8(), 1);
    EXPECT_EQ(stepped.data.r32(), 1u);
    EXPECT_EQ(stepped.data.r8(), 1);
    EXPECT_EQ(stepped.data.r32(), stepRequest);
    EXPECT_EQ(stepped.data.r32(), s.mainThread);
    Location landed = readLocation(stepped.data);
    EXPECT_EQ(landed.method, mainIndex) << "a step over does not stop in the called method";
    EXPECT_EQ(mainInfo.lineOfPc(landed.offset), nextLine);
    Packet after = c.request(16, 1, Data().u32(s.mainThread).u32(0).u32(1).u32(sum->slot).u8('I'));
    after.data.r32();
    EXPECT_EQ(taggedValue(after.data), std::make_pair(std::uint8_t('I'), 10u));

    ASSERT_EQ(c.request(1, 9).error, 0);
    Packet death = c.awaitCommand(64, 100);
    EXPECT_EQ(death.data.r8(), 2);
    EXPECT_EQ(death.data.r32(), 1u);
    EXPECT_EQ(death.data.r8(), 99);
    EXPECT_EQ(c.console(), "sum 22\n");
    EXPECT_TRUE(c.awaitClose());
    c.close();
    EXPECT_EQ(s.vm.wait(std::chrono::seconds(60)), 0);
    EXPECT_EQ(s.vm.output().find("sum"), std::string::npos) << "the console went to the debugger";
  }
}

struct Event {
  std::uint8_t kind = 0;
  std::uint32_t request = 0, thread = 0;
  Location location;
  std::uint32_t exception = 0;
  std::string className;
};

// One composite event command: its policy and events.
std::vector<Event> readEvents(Packet& p, std::uint8_t* policy) {
  *policy = p.data.r8();
  std::vector<Event> events(p.data.r32());
  for (Event& e : events) {
    e.kind = p.data.r8();
    e.request = p.data.r32();
    if (e.kind == 99) continue;
    e.thread = p.data.r32();
    if (e.kind == 1 || e.kind == 2 || e.kind == 4) e.location = readLocation(p.data);
    if (e.kind == 4) {
      p.data.r8();
      e.exception = p.data.r32();
      readLocation(p.data);
    }
    if (e.kind == 8) {
      p.data.r8();
      p.data.r32();
      e.className = p.data.rstr();
      p.data.r32();
    }
  }
  return events;
}

std::vector<std::uint32_t> requestsOf(const std::vector<Event>& events) {
  std::vector<std::uint32_t> ids;
  for (const Event& e : events) ids.push_back(e.request);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Breakpoint counts and two breakpoints at one place, an exception filter, class
// prepare by pattern and the hidden system classes.
TEST(KdwpSession, BreakpointCountsExceptionFiltersAndClassPrepare) {
  Session s("EventTarget");
  s.open(2);
  Client& c = s.client;
  std::uint32_t target = s.classId("LEventTarget;");
  std::uint32_t illegalArgument = s.classId("Ljava/lang/IllegalArgumentException;");
  ASSERT_TRUE(target && illegalArgument);
  ClassInfo info = readClassFile(kClasses + "/EventTarget.class");
  std::uint32_t tick = static_cast<std::uint32_t>(info.methodIndex("tick")) + 1;
  std::int64_t tickPc = info.methods[tick - 1].pcOfLine(markedLine(std::string(QUOR_KDWP_SOURCES) + "/EventTarget.java", "// @tick"));
  Location at{1, target, tick, static_cast<std::uint64_t>(tickPc)};

  Data counted;
  counted.u8(2).u8(2).u32(2).u8(1).u32(3).u8(7);
  writeLocation(counted, at);
  std::uint32_t third = c.request(15, 1, counted).data.r32();
  std::uint32_t every = c.request(15, 1, breakpointRequest(2, at)).data.r32();
  Packet exception = c.request(15, 1, Data().u8(4).u8(0).u32(1).u8(8).u32(illegalArgument).u8(1).u8(1));
  ASSERT_EQ(exception.error, 0);
  Packet prepare = c.request(15, 1, Data().u8(8).u8(0).u32(1).u8(5).str("*ater"));
  std::uint32_t later = prepare.data.r32();
  ASSERT_EQ(c.request(15, 1, Data().u8(8).u8(0).u32(0)).error, 0);
  c.request(15, 1, Data().u8(99).u8(0).u32(0));
  c.request(1, 9);

  // Hits 1 to 4 of tick: the counted request fires on the third only, the other on each;
  // the counted one is freed then and the other still fires on the fourth.
  const std::vector<std::vector<std::uint32_t>> hits = {{every}, {every}, {std::min(third, every), std::max(third, every)}, {every}};
  std::vector<std::string> prepared;
  std::vector<Event> exceptions;
  for (std::size_t hit = 0; hit < hits.size();) {
    Packet p = c.awaitCommand(64, 100);
    std::uint8_t policy = 0;
    std::vector<Event> events = readEvents(p, &policy);
    ASSERT_FALSE(events.empty());
    if (events[0].kind == 8) {
      for (const Event& e : events) prepared.push_back(e.className);
      continue;
    }
    ASSERT_EQ(events[0].kind, 2) << "hit " << hit;
    EXPECT_EQ(policy, 2);
    EXPECT_EQ(requestsOf(events), hits[hit]) << "hit " << hit;
    EXPECT_EQ(events[0].location.offset, static_cast<std::uint64_t>(tickPc));
    if (++hit == hits.size()) {
      Packet statics = c.request(2, 6, Data().u32(target).u32(1).u32(target).u32(static_cast<std::uint32_t>(info.fieldIndex("hits"))));
      statics.data.r32();
      EXPECT_EQ(taggedValue(statics.data), std::make_pair(std::uint8_t('I'), 6u));
      ASSERT_EQ(c.request(15, 2, Data().u8(2).u32(every)).error, 0);
    }
    c.request(1, 9);
  }
  // The fifth hit reports nothing; the exceptions, Later's preparation and the end follow.
  for (;;) {
    Packet p = c.awaitCommand(64, 100);
    std::uint8_t policy = 0;
    std::vector<Event> events = readEvents(p, &policy);
    ASSERT_FALSE(events.empty());
    if (events[0].kind == 99) break;
    ASSERT_NE(events[0].kind, 2) << "a cleared breakpoint fired";
    for (const Event& e : events) {
      if (e.kind == 4) exceptions.push_back(e);
      if (e.kind == 8) prepared.push_back(e.className);
      if (e.kind == 8 && e.className == "LLater;") {
        std::vector<std::uint32_t> fired = requestsOf(events);
        EXPECT_NE(std::find(fired.begin(), fired.end(), later), fired.end()) << "the pattern request fired";
      }
    }
  }
  ASSERT_EQ(exceptions.size(), 1u) << "only the subclass of the filter's class";
  EXPECT_EQ(exceptions[0].location.method, static_cast<std::uint32_t>(info.methodIndex("raise")) + 1);
  EXPECT_NE(std::find(prepared.begin(), prepared.end(), "LLater;"), prepared.end());
  for (const std::string& name : prepared) {
    EXPECT_EQ(name.rfind("Lcom/ombrel/", 0), std::string::npos) << name;
    EXPECT_EQ(name.rfind("Lcom/sun/", 0), std::string::npos) << name;
    if (name.rfind("Ljava", 0) == 0) {
      EXPECT_EQ(name.find('$'), std::string::npos) << name;
    }
  }
  EXPECT_EQ(c.console(), "hits 117\n");
  EXPECT_TRUE(c.awaitClose());
  c.close();
  EXPECT_EQ(s.vm.wait(std::chrono::seconds(60)), 0);
}

// Packets that end the link or the run: what is sent, the console text, the exit code.
struct FaultCase {
  const char* what;
  std::vector<std::uint8_t> packet;
  const char* console;
  int exitCode;
};

std::vector<std::uint8_t> command(std::uint8_t set, std::uint8_t cmd) {
  return {0, 0, 0, 11, 0, 0, 0, 77, 0, set, cmd};
}

TEST(KdwpSession, PacketsThatEndTheLinkOrTheRun) {
  const FaultCase cases[] = {
      {"a length field of 10 closes the link; the program goes on", {0, 0, 0, 10, 0, 0, 0, 5, 0, 1, 4}, "sum 22\n", 0},
      {"a length field beyond the limit closes the link", {0x7F, 0, 0, 0, 0, 0, 0, 5, 0, 1, 4}, "sum 22\n", 0},
      {"command set 18", command(18, 1), "Unknown JDWP debugger command set\n", 0},
      {"command set 0", command(0, 1), "Unknown JDWP debugger command set\n", 0},
      {"command set 5 has no table", command(5, 1), "Unknown JDWP command\n", 0},
      {"command set 8 has no commands", command(8, 1), "Unknown JDWP command\n", 0},
      {"a command beyond VirtualMachine's table", command(1, 17), "Unknown JDWP command\n", 0},
  };
  for (const FaultCase& f : cases) {
    SCOPED_TRACE(f.what);
    Session s;
    s.open(2);
    s.client.sendRaw(f.packet);
    EXPECT_TRUE(s.client.awaitClose());
    s.client.close();
    EXPECT_EQ(s.vm.wait(std::chrono::seconds(60)), f.exitCode);
    EXPECT_NE(s.vm.output().find(f.console), std::string::npos) << s.vm.output();
  }
}

// A socket of this machine listens on the loopback port (from /proc/net/tcp).
bool isListening(std::int32_t port) {
  std::ifstream table("/proc/net/tcp");
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", static_cast<unsigned>(port));
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (local == wanted && state == "0A") return true;
  }
  return false;
}

// The host's kill ends a run that waits for its debugger: before anyone connects, and
// while a connected debugger holds the VM at its start.
TEST(KdwpSession, AKillEndsARunThatWaitsForTheDebugger) {
  for (bool connect : {false, true}) {
    SCOPED_TRACE(connect ? "held at the VM start" : "waiting for a connection");
    Session s;
    if (connect) {
      s.open(2);
    } else {
      // Wait for the listening socket without taking the one connection it accepts.
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!isListening(s.vm.port()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ASSERT_TRUE(isListening(s.vm.port()));
    }
    s.vm.signal(SIGTERM);
    EXPECT_EQ(s.vm.wait(std::chrono::seconds(60)), 245);
  }
}

// One heap record (set 200 command 2).
struct HeapRecord {
  std::uint32_t offset = 0, bytes = 0;
  std::string type, package, name;
};

HeapRecord readHeapRecord(Packet& p) {
  HeapRecord r;
  r.offset = p.data.r32();
  r.bytes = p.data.r32();
  r.type = p.data.rstr();
  r.package = p.data.rstr();
  r.name = p.data.rstr();
  p.data.r64();  // the VM's time
  return r;
}

bool isItem(const HeapRecord& r) { return r.type == "INSTANCE" && r.package == "(No_Package_Name)" && r.name == "Item"; }

// Heap reports while the program makes 300 Items and keeps them through a collection: the
// explicit walk opens with its start packet; profiling reports each Item as it is made,
// and the collection's walk, behind a start packet of its own, all 300 again.
TEST(KdwpSession, HeapReportsCountTheProgramsObjects) {
  Session s("HeapTarget", {"-heapsize", "2m"});
  s.open(2);
  Client& c = s.client;

  ASSERT_EQ(c.request(201, 3).error, 0);
  ASSERT_TRUE(c.hasQueued());
  Packet start = c.nextCommand();
  EXPECT_EQ(std::make_pair(start.set, start.command), std::make_pair(std::uint8_t(200), std::uint8_t(3)));
  std::size_t blocks = 0;
  while (c.hasQueued()) {
    Packet p = c.nextCommand();
    ASSERT_EQ(std::make_pair(p.set, p.command), std::make_pair(std::uint8_t(200), std::uint8_t(2)));
    HeapRecord r = readHeapRecord(p);
    EXPECT_NE(r.type, "FREE");
    EXPECT_FALSE(p.data.overrun);
    ++blocks;
  }
  EXPECT_GT(blocks, 0u);

  // Profiling on, twice: the heap's size comes once a run.
  ASSERT_EQ(c.request(201, 1).error, 0);
  Packet info = c.awaitCommand(200, 4);
  EXPECT_EQ(info.data.r32(), 0u);
  EXPECT_EQ(info.data.r32(), 2u * 1024 * 1024);
  ASSERT_EQ(c.request(201, 1).error, 0);
  ASSERT_EQ(c.request(15, 1, Data().u8(99).u8(0).u32(0)).error, 0);
  ASSERT_EQ(c.request(1, 9).error, 0);

  std::size_t made = 0, walked = 0, walks = 0, infos = 0;
  for (;;) {
    Packet p = c.nextCommand();
    if (p.set == 64) {
      p.data.r8();
      p.data.r32();
      if (p.data.r8() == 99) break;
      continue;
    }
    ASSERT_EQ(p.set, 200);
    if (p.command == 4) ++infos;
    if (p.command == 3) ++walks;
    if (p.command == 2 && isItem(readHeapRecord(p))) ++(walks ? walked : made);
  }
  EXPECT_EQ(infos, 0u) << "the heap's size was sent again";
  EXPECT_EQ(walks, 1u) << "one collection, one walk";
  EXPECT_EQ(made, 300u);
  EXPECT_EQ(walked, 300u);
  EXPECT_TRUE(c.awaitClose());
  c.close();
  EXPECT_EQ(s.vm.wait(std::chrono::seconds(60)), 0);
  EXPECT_EQ(c.console(), "kept 300\n");
}

// The debugger holds the VM twice over (the start-up suspension and VirtualMachine.Suspend)
// and then drops the link: every suspension goes with it and the program runs to its end,
// its console back on standard output.
TEST(KdwpSession, ADroppedLinkTakesEverySuspensionWithIt) {
  Session s;
  s.open(2);
  ASSERT_EQ(s.client.request(1, 8).error, 0);
  EXPECT_EQ(s.client.request(11, 12, Data().u32(s.mainThread)).data.r32(), 2u);
  s.client.close();
  EXPECT_EQ(s.vm.wait(std::chrono::seconds(30)), 0);
  EXPECT_NE(s.vm.output().find("sum 22\n"), std::string::npos) << s.vm.output();
}

// A peer that sends a packet's header and part of its data and then stops, keeping the
// link open: once the rest is overdue the link counts as failed and the running program
// goes on to its end, its output back on standard output.
TEST(KdwpSession, APeerStallingInsideAPacketDoesNotStopTheProgram) {
  Session s("TickTarget");
  s.open(2);
  ASSERT_EQ(s.client.request(1, 9).error, 0);  // Resume: the program runs
  std::vector<std::uint8_t> cut = {0, 0, 0, 100, 0, 0, 0, 9, 0, 1, 1};
  cut.resize(11 + 20, 0);  // 20 of the 89 data bytes announced
  s.client.sendRaw(cut);
  EXPECT_EQ(s.vm.wait(std::chrono::seconds(30)), 0) << "the program stopped with the peer";
  EXPECT_NE(s.vm.output().find("tick 20\n"), std::string::npos) << s.vm.output();
  s.client.close();
}

// While one debugger is attached a second connection is refused at once (or closed before
// anything is said); the first goes on undisturbed.
TEST(KdwpSession, ASecondDebuggerIsRefusedWhileOneIsAttached) {
  Session s;
  s.open(2);
  Client second;
  second.timeout = std::chrono::seconds(5);
  bool refused = !second.connect(s.vm.port(), std::chrono::seconds(1)) || second.awaitClose();
  EXPECT_TRUE(refused) << "the second connection was left waiting";
  second.close();
  EXPECT_EQ(s.client.request(11, 1, Data().u32(s.mainThread)).data.rstr(), "KVM_main");
  ASSERT_EQ(s.client.request(1, 9).error, 0);
  EXPECT_TRUE(s.client.awaitClose());
  s.client.close();
  EXPECT_EQ(s.vm.wait(std::chrono::seconds(60)), 0);
  EXPECT_EQ(s.client.console(), "sum 22\n");
}

// Random commands of every implemented set, with real ids among random words and data
// cut anywhere: every one gets a reply and the VM still answers and exits cleanly.
TEST(KdwpSession, FuzzedCommandsAreAnsweredWithoutHarm) {
  Session s;
  s.open(2);
  Client& c = s.client;
  c.stepTargets = [](std::uint32_t, std::uint32_t, std::uint64_t) { return std::vector<std::int64_t>{-1, -1, -1}; };
  std::uint32_t target = s.classId("LDebugTarget;");
  std::uint32_t ids[] = {target, s.mainThread, 0, 1, 2, 0xFFFFFFFF, 0x7FFFFFFF};
  // (set, commands in its table); the exits and resumes are left out.
  const std::vector<std::pair<std::uint8_t, std::uint8_t>> sets = {
      {1, 16}, {2, 11}, {3, 4}, {4, 1}, {6, 3}, {9, 9}, {10, 1}, {11, 12}, {12, 3}, {13, 3}, {14, 1},
      {15, 3}, {16, 3}, {17, 1}, {128, 3}};
  std::mt19937 random(29);
  for (int round = 0; round < 4000; ++round) {
    auto [set, commands] = sets[random() % sets.size()];
    auto cmd = static_cast<std::uint8_t>(1 + random() % commands);
    if ((set == 1 && (cmd == 9 || cmd == 10)) || (set == 11 && cmd == 3) || (set == 128 && cmd == 1)) continue;
    Data d;
    int pieces = static_cast<int>(random() % 12);
    for (int i = 0; i < pieces; ++i) {
      switch (random() % 4) {
        case 0: d.u32(ids[random() % std::size(ids)]); break;
        case 1: d.u32(static_cast<std::uint32_t>(random())); break;
        case 2: d.u8(static_cast<std::uint8_t>(random() % 12)); break;
        default: d.u32(static_cast<std::uint32_t>(random() % 8)); break;
      }
    }
    if (!d.bytes.empty() && random() % 3 == 0) d.bytes.resize(random() % d.bytes.size());
    Packet reply = c.request(set, cmd, d);
    ASSERT_EQ(reply.flags & 0x80, 0x80) << "set " << int(set) << " command " << int(cmd);
  }
  EXPECT_EQ(c.request(11, 1, Data().u32(s.mainThread)).data.rstr(), "KVM_main");
  // Exit leaves the VM at once, without a reply.
  c.sendCommand(1, 10, Data().u32(0));
  EXPECT_TRUE(c.awaitClose());
  c.close();
  EXPECT_EQ(s.vm.wait(std::chrono::seconds(60)), 0);
}

}  // namespace
}  // namespace kdwptest
