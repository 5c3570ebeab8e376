// A debugger client of the tests' own: it starts vmrun with -debugger, speaks the KDWP
// wire protocol over loopback, and reads the program's class files for what the agent
// leaves to the debugger (methods, lines, locals).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kdwptest {

// Big-endian packet data, written and read.
struct Data {
  std::vector<std::uint8_t> bytes;
  std::size_t at = 0;

  Data& u8(std::uint8_t v);
  Data& u16(std::uint16_t v);
  Data& u32(std::uint32_t v);
  Data& u64(std::uint64_t v);
  Data& str(const std::string& s);
  std::uint8_t r8();
  std::uint16_t r16();
  std::uint32_t r32();
  std::uint64_t r64();
  std::string rstr();
  bool atEnd() const { return at >= bytes.size(); }
  bool overrun = false;
};

struct Packet {
  std::uint32_t id = 0;
  std::uint8_t flags = 0;
  std::uint8_t set = 0, command = 0;  // commands
  std::uint16_t error = 0;            // replies
  Data data;
};

struct Location {
  std::uint8_t tag = 0;
  std::uint32_t classId = 0, method = 0;
  std::uint64_t offset = 0;
};
Location readLocation(Data& d);
void writeLocation(Data& d, const Location& l);

// One vmrun process with the agent listening on a free loopback port.
class VmProcess {
 public:
  explicit VmProcess(const std::vector<std::string>& arguments);
  ~VmProcess();
  std::int32_t port() const { return port_; }
  // Waits for the end; the exit status, -1 for a signal or when it did not end in time.
  int wait(std::chrono::seconds limit);
  std::string output();  // what the run printed to stdout so far (after wait: all)
  void signal(int number);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::int32_t port_ = 0;
  std::string output_;
  int status_ = -2;
};

class Client {
 public:
  ~Client();
  bool connect(std::int32_t port, std::chrono::seconds limit);
  void close();
  bool connected() const { return fd_ >= 0; }

  // Sends the command and waits for its reply; the agent's own packets that come first
  // are queued (console output is collected into console()).
  Packet request(std::uint8_t set, std::uint8_t command, const Data& data = {});
  void sendCommand(std::uint8_t set, std::uint8_t command, const Data& data);
  void sendRaw(const std::vector<std::uint8_t>& bytes);
  // The next packet the agent sends on its own with this set and command.
  Packet awaitCommand(std::uint8_t set, std::uint8_t command);
  // The next packet the agent sends on its own, whatever it is (console data excepted).
  Packet nextCommand();
  // Whether packets of the agent's own wait in the queue (those that came before a reply).
  bool hasQueued() const { return !queued_.empty(); }
  // True once the agent has closed the link (after reading what was left).
  bool awaitClose();
  const std::string& console() const { return console_; }
  // Answers the agent's step question (set 128 command 3): (record id, class, method, offset) -> targets.
  std::function<std::vector<std::int64_t>(std::uint32_t classId, std::uint32_t method, std::uint64_t offset)> stepTargets;

  std::chrono::seconds timeout{30};

 private:
  bool readPacket(Packet* p);
  void take(const Packet& p);

  int fd_ = -1;
  std::uint32_t nextId_ = 1;
  std::deque<Packet> queued_;
  std::string console_;
};

// What a class file tells the debugger.
struct LocalVariable {
  std::uint32_t start = 0, length = 0, slot = 0;
  std::string name, descriptor;
};
struct MethodInfo {
  std::string name, descriptor;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> lines;  // (start pc, line)
  std::vector<LocalVariable> locals;
  std::uint32_t codeLength = 0;

  // The first pc of the line; -1 when the line has no code here.
  std::int64_t pcOfLine(std::uint32_t line) const;
  std::uint32_t lineOfPc(std::uint64_t pc) const;
  const LocalVariable* local(const std::string& name) const;
};
struct ClassInfo {
  std::vector<std::pair<std::string, std::string>> fields;  // name, descriptor, in file order
  std::vector<MethodInfo> methods;                          // in file order

  std::int32_t methodIndex(const std::string& name) const;
  std::int32_t fieldIndex(const std::string& name) const;
};
ClassInfo readClassFile(const std::string& path);

// The line of the source file that carries the marker comment.
std::uint32_t markedLine(const std::string& sourcePath, const std::string& marker);

}  // namespace kdwptest
