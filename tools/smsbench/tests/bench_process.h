// Runs the real smsbench program with its console on pipes, and a scripted UDP
// peer on 127.0.0.1 that plays the emulator's side.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

inline constexpr auto kWaitLimit = std::chrono::milliseconds(5000);

// A UDP port on 127.0.0.1 that was free a moment ago.
uint16_t FreeUdpPort();

// A fresh directory for description files, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  void write(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};

class BenchProcess {
 public:
  BenchProcess(const std::vector<std::string>& args, const std::string& workDir);
  // Another program (a path) under the same watch, such as vmrun running a test MIDlet.
  BenchProcess(const std::string& program, const std::vector<std::string>& args, const std::string& workDir);
  ~BenchProcess();

  void send(const std::string& input);
  void closeInput();
  // Waits until stdout or stderr holds needle (counting from the start of the run).
  bool waitOut(const std::string& needle, std::chrono::milliseconds limit = kWaitLimit);
  bool waitErr(const std::string& needle, std::chrono::milliseconds limit = kWaitLimit);
  // Waits until the program has the count-th occurrence of needle on stderr.
  bool waitErrCount(const std::string& needle, size_t count, std::chrono::milliseconds limit = kWaitLimit);
  bool waitOutCount(const std::string& needle, size_t count, std::chrono::milliseconds limit = kWaitLimit);
  // The exit status, or -1 when the program did not end in time.
  int waitExit(std::chrono::milliseconds limit = kWaitLimit);
  std::string out();
  std::string err();
  int pid() const { return pid_; }

 private:
  struct Stream {
    int fd = -1;
    std::string text;
    std::thread reader;
  };
  void readInto(Stream& stream);
  bool waitFor(Stream& stream, const std::string& needle, size_t count, std::chrono::milliseconds limit);

  int pid_ = -1;
  int input_ = -1;
  bool exited_ = false;
  int status_ = -1;
  std::mutex lock_;
  std::condition_variable changed_;
  Stream out_;
  Stream err_;
};

class UdpPeer {
 public:
  UdpPeer();
  ~UdpPeer();
  uint16_t port() const { return port_; }
  bool sendTo(uint16_t port, const Bytes& datagram);
  // The next datagram, or nothing when none came within limit.
  std::optional<Bytes> receive(std::chrono::milliseconds limit = kWaitLimit);

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// smsbench on a free server port, talking to a fresh peer; waits for the first prompt.
struct BenchSession {
  explicit BenchSession(std::vector<std::string> extraArgs = {});
  TempDir dir;
  UdpPeer peer;
  uint16_t serverPort;
  BenchProcess bench;
  // Runs one console command and waits for the prompt after it.
  void command(const std::string& line);
  size_t prompts = 1;
};

// Test-side builder of data datagrams.
struct DataDatagram {
  uint8_t protocol = 0;
  uint8_t sequence = 0;
  std::string destAddress, destPort, srcAddress, srcPort;
  Bytes timeStamp = Bytes(8, 0);
  uint8_t payloadType = 0;
  uint16_t payloadLength = 0;
  Bytes payload;
  Bytes bytes() const;
};

std::string Text(const Bytes& bytes);
Bytes BytesOf(const std::string& text);
