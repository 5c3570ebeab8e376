// The tests' debugger client (see kdwp_client.h).
#include "kdwp_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kdwptest {

// Lets tests run a VM as a child process, talk KDWP to it over loopback, and work out expected
// lines, pcs and indices from class files and sources. VmProcess chooses the port, starts the VM
// and collects its standard output. Client sends numbered commands and, while it waits for a
// packet, hands the agent's own commands to take, which collects, answers or queues them. Data
// serves as the buffer for both building and reading packets, with a cursor and an overrun flag
// that stays set.
Data& Data::u8(std::uint8_t v) {
  bytes.push_back(v);
  return *this;
}
Data& Data::u16(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v >> 8)).u8(static_cast<std::uint8_t>(v)); }
Data& Data::u32(std::uint32_t v) { return u16(static_cast<std::uint16_t>(v >> 16)).u16(static_cast<std::uint16_t>(v)); }
Data& Data::u64(std::uint64_t v) { return u32(static_cast<std::uint32_t>(v >> 32)).u32(static_cast<std::uint32_t>(v)); }
Data& Data::str(const std::string& s) {
  u32(static_cast<std::uint32_t>(s.size()));
  bytes.insert(bytes.end(), s.begin(), s.end());
  return *this;
}
std::uint8_t Data::r8() {
  // Missing bytes read as 0, one at a time, so a wider read keeps what was there: r32 with only 12
  // 34 left gives 0x12340000 and sets overrun.
  if (at >= bytes.size()) {
    overrun = true;
    return 0;
  }
  return bytes[at++];
}
std::uint16_t Data::r16() {
  // The high byte is read in its own statement because the operands of | have no fixed evaluation
  // order; the wider reads do the same.
  std::uint16_t high = r8();
  return static_cast<std::uint16_t>((high << 8) | r8());
}
std::uint32_t Data::r32() {
  std::uint32_t high = r16();
  return (high << 16) | r16();
}
std::uint64_t Data::r64() {
  std::uint64_t high = r32();
  return (high << 32) | r32();
}
std::string Data::rstr() {
  std::uint32_t n = r32();
  // The min keeps the subtraction from wrapping if the cursor stands past the end. On failure the
  // four length bytes stay consumed.
  if (n > bytes.size() - std::min(at, bytes.size())) {
    overrun = true;
    return {};
  }
  std::string s(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
  at += n;
  return s;
}

Location readLocation(Data& d) {
  Location l;
  l.tag = d.r8();
  l.classId = d.r32();
  l.method = d.r32();
  l.offset = d.r64();
  return l;
}

void writeLocation(Data& d, const Location& l) { d.u8(l.tag).u32(l.classId).u32(l.method).u64(l.offset); }

// ---- the VM process ----

namespace {

std::int32_t freePort() {
  // The address is zeroed, so the bind asks for port 0 and the kernel picks a free one, which
  // getsockname then reports. The socket is closed again so the VM can listen there.
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

}  // namespace

VmProcess::VmProcess(const std::vector<std::string>& arguments) {
  port_ = freePort();
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe");
  pid_ = ::fork();
  // In the child, the pipe becomes standard output before the VM replaces the process. Should
  // execv return, _exit ends the child with 126 without running exit handlers inherited from the
  // test.
  if (pid_ == 0) {
    ::dup2(pipeFds[1], 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    std::vector<std::string> args = {QUOR_VMRUN, "-debugger", "-port", std::to_string(port_)};
    args.insert(args.end(), arguments.begin(), arguments.end());
    // argv points into the strings of args, which must therefore not change or go away before
    // execv. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(126);
  }
  ::close(pipeFds[1]);
  // The parent has dropped its write end, so the pipe can reach end of file once the child is
  // gone. Reads are made non-blocking so that output() can be called while the VM runs.
  out_ = pipeFds[0];
  ::fcntl(out_, F_SETFL, O_NONBLOCK);
}

VmProcess::~VmProcess() {
  // A status of -2 means the child has not been reaped. After reaping, its pid may belong to
  // another process, so no signal is sent then.
  if (status_ == -2 && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) ::close(out_);
}

void VmProcess::signal(int number) {
  if (pid_ > 0 && status_ == -2) ::kill(pid_, number);
}

std::string VmProcess::output() {
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(out_, buffer, sizeof buffer);
    // Stops alike at end of file, on an error and when nothing is waiting. The result is
    // everything collected since the start, not just the new part.
    if (n <= 0) break;
    output_.append(buffer, static_cast<std::size_t>(n));
  }
  return output_;
}

int VmProcess::wait(std::chrono::seconds limit) {
  // The first outcome is remembered, since a child can be reaped only once. -1 stands both for a
  // VM killed at the limit and for one ended by a signal.
  if (status_ != -2) return status_;
  auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    // The pipe is drained while waiting, because a VM blocked on a full pipe would never exit.
    output();
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      status_ = -1;
      return status_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Picks up what the VM wrote between the last drain and its exit.
  output();
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return status_;
}

// ---- the client ----

Client::~Client() { close(); }

void Client::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool Client::connect(std::int32_t port, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // The VM may not be listening yet, so refused attempts are repeated every 20 ms until the limit,
  // each on a new socket.
  while (std::chrono::steady_clock::now() < deadline) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      fd_ = s;
      return true;
    }
    ::close(s);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void Client::sendRaw(const std::vector<std::uint8_t>& bytes) {
  if (fd_ < 0) return;
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the test. A failed send is not reported; it shows up later when no reply comes.
    ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void Client::sendCommand(std::uint8_t set, std::uint8_t command, const Data& data) {
  Data packet;
  // The length includes the 11 header bytes, so 4 bytes of data give 15. Each command uses up one
  // id.
  packet.u32(static_cast<std::uint32_t>(11 + data.bytes.size())).u32(nextId_++).u8(0).u8(set).u8(command);
  packet.bytes.insert(packet.bytes.end(), data.bytes.begin(), data.bytes.end());
  sendRaw(packet.bytes);
}

bool Client::readPacket(Packet* p) {
  // One deadline covers header and data, so a peer sending byte by byte cannot stretch the wait.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  auto readAll = [&](std::uint8_t* to, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd pf{fd_, POLLIN, 0};
      if (::poll(&pf, 1, static_cast<int>(left.count())) <= 0) return false;
      ssize_t got = ::recv(fd_, to + done, n - done, 0);
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  };
  if (fd_ < 0) return false;
  std::uint8_t head[11];
  if (!readAll(head, 11)) return false;
  Data h;
  h.bytes.assign(head, head + 11);
  std::uint32_t length = h.r32();
  p->id = h.r32();
  p->flags = h.r8();
  p->set = h.r8();
  p->command = h.r8();
  // Filled for commands too, but it means something only in a reply: bytes 1 and 0xF7 are error
  // 503.
  p->error = static_cast<std::uint16_t>((p->set << 8) | p->command);
  // Checked before the subtraction below, which would wrap to a huge size.
  if (length < 11) return false;
  p->data.bytes.resize(length - 11);
  p->data.at = 0;
  return readAll(p->data.bytes.data(), p->data.bytes.size());
}

// The agent's own packets: console output is collected, step questions answered, the rest queued.
void Client::take(const Packet& p) {
  // Reading moves the cursor, so this and the next branch work on a copy of the data.
  if (p.set == 200 && p.command == 1) {
    Data d = p.data;
    console_.push_back(static_cast<char>(d.r32()));
    return;
  }
  // Without a stepTargets callback the question is queued like other commands. The answer repeats
  // the record number first and then lists the targets as 64-bit offsets. Sending it uses an id,
  // even in the middle of a request.
  if (p.set == 128 && p.command == 3 && stepTargets) {
    Data d = p.data;
    std::uint32_t record = d.r32();
    std::uint32_t classId = d.r32();
    std::uint32_t method = d.r32();
    std::uint64_t offset = d.r64();
    std::vector<std::int64_t> targets = stepTargets(classId, method, offset);
    Data answer;
    answer.u32(record);
    for (std::int64_t t : targets) answer.u64(static_cast<std::uint64_t>(t));
    sendCommand(128, 2, answer);
    return;
  }
  queued_.push_back(p);
}

Packet Client::request(std::uint8_t set, std::uint8_t command, const Data& data) {
  // The id must be noted before sendCommand advances it. Replies with another id are dropped,
  // while the agent's commands go to take and are not lost. The timeout starts afresh for each
  // packet read.
  std::uint32_t id = nextId_;
  sendCommand(set, command, data);
  for (;;) {
    Packet p;
    if (!readPacket(&p)) throw std::runtime_error("no reply to " + std::to_string(set) + "/" + std::to_string(command));
    if ((p.flags & 0x80) && p.id == id) return p;
    if (!(p.flags & 0x80)) take(p);
  }
}

Packet Client::awaitCommand(std::uint8_t set, std::uint8_t command) {
  for (;;) {
    // The packet may have arrived while a request was waiting, so the queue is searched before the
    // socket. Packets that do not match keep their order for later calls.
    for (auto it = queued_.begin(); it != queued_.end(); ++it) {
      if (it->set == set && it->command == command) {
        // Copied before the erase, which invalidates the iterator.
        Packet p = *it;
        queued_.erase(it);
        return p;
      }
    }
    Packet p;
    if (!readPacket(&p)) throw std::runtime_error("no packet " + std::to_string(set) + "/" + std::to_string(command));
    if (!(p.flags & 0x80)) take(p);
  }
}

Packet Client::nextCommand() {
  while (queued_.empty()) {
    Packet p;
    if (!readPacket(&p)) throw std::runtime_error("no packet from the agent");
    if (!(p.flags & 0x80)) take(p);
  }
  Packet p = queued_.front();
  queued_.pop_front();
  return p;
}

bool Client::awaitClose() {
  Packet p;
  // readPacket fails on a timeout as well as on a close. The recv below tells them apart: 0 means
  // the peer closed, while an open but silent connection gives -1.
  while (readPacket(&p)) {
    if (!(p.flags & 0x80)) take(p);
  }
  char byte;
  return fd_ >= 0 && ::recv(fd_, &byte, 1, MSG_DONTWAIT) == 0;
}

// ---- class files ----

namespace {

struct Reader {
  std::vector<std::uint8_t> b;
  std::size_t at = 0;
  // Reads past the end give 0, and the test also holds when a skipped length has moved the cursor
  // beyond the buffer.
  std::uint8_t u1() { return at < b.size() ? b[at++] : 0; }
  std::uint16_t u2() {
    std::uint16_t h = u1();
    return static_cast<std::uint16_t>((h << 8) | u1());
  }
  std::uint32_t u4() {
    std::uint32_t h = u2();
    return (h << 16) | u2();
  }
};

}  // namespace

ClassInfo readClassFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Reader r;
  r.b.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The magic number and the two version fields are skipped unchecked.
  r.u4();
  r.u2();
  r.u2();
  std::uint16_t poolCount = r.u2();
  std::vector<std::string> utf8(poolCount);
  // Constant pool entries are numbered from 1. Only the text of UTF-8 entries is kept, so names
  // resolve by index; the others are just stepped over.
  for (std::uint16_t i = 1; i < poolCount; ++i) {
    std::uint8_t tag = r.u1();
    switch (tag) {
      case 1: {
        std::uint16_t n = r.u2();
        utf8[i].assign(r.b.begin() + static_cast<std::ptrdiff_t>(r.at), r.b.begin() + static_cast<std::ptrdiff_t>(r.at + n));
        r.at += n;
        break;
      }
      case 7: case 8: r.u2(); break;
      case 3: case 4: case 9: case 10: case 11: case 12: r.u4(); break;
      // Long and double constants take two pool numbers: after one at 5 the next entry is 7.
      // Without the extra step every later name would be off by one.
      case 5: case 6: r.u4(); r.u4(); ++i; break;
      default: throw std::runtime_error("pool tag");
    }
  }
  r.u2();
  r.u2();
  r.u2();
  std::uint16_t interfaces = r.u2();
  for (std::uint16_t i = 0; i < interfaces; ++i) r.u2();
  ClassInfo info;
  auto skipAttributes = [&] {
    std::uint16_t n = r.u2();
    for (std::uint16_t i = 0; i < n; ++i) {
      r.u2();
      // Since C++17 the right side is evaluated first, so the length's own four bytes are consumed
      // before the cursor jumps over the contents.
      r.at += r.u4();
    }
  };
  std::uint16_t fields = r.u2();
  for (std::uint16_t i = 0; i < fields; ++i) {
    r.u2();
    std::string name = utf8[r.u2()];
    std::string type = utf8[r.u2()];
    info.fields.emplace_back(name, type);
    skipAttributes();
  }
  std::uint16_t methods = r.u2();
  for (std::uint16_t i = 0; i < methods; ++i) {
    MethodInfo m;
    r.u2();
    m.name = utf8[r.u2()];
    m.descriptor = utf8[r.u2()];
    std::uint16_t attributes = r.u2();
    for (std::uint16_t a = 0; a < attributes; ++a) {
      std::string name = utf8[r.u2()];
      std::uint32_t length = r.u4();
      // Fixed before parsing, so unknown attributes and unread remainders are skipped by jumping
      // to the end; the nested attributes use innerEnd likewise.
      std::size_t end = r.at + length;
      if (name == "Code") {
        r.u2();
        r.u2();
        m.codeLength = r.u4();
        r.at += m.codeLength;
        // Skips the exception table at 8 bytes an entry: two entries move the cursor 16 bytes.
        r.at += 8u * r.u2();
        std::uint16_t inner = r.u2();
        for (std::uint16_t k = 0; k < inner; ++k) {
          std::string innerName = utf8[r.u2()];
          std::uint32_t innerLength = r.u4();
          std::size_t innerEnd = r.at + innerLength;
          if (innerName == "LineNumberTable") {
            std::uint16_t n = r.u2();
            for (std::uint16_t j = 0; j < n; ++j) {
              std::uint32_t pc = r.u2();
              m.lines.emplace_back(pc, r.u2());
            }
          } else if (innerName == "LocalVariableTable") {
            std::uint16_t n = r.u2();
            for (std::uint16_t j = 0; j < n; ++j) {
              LocalVariable v;
              v.start = r.u2();
              v.length = r.u2();
              v.name = utf8[r.u2()];
              v.descriptor = utf8[r.u2()];
              v.slot = r.u2();
              m.locals.push_back(v);
            }
          }
          r.at = innerEnd;
        }
      }
      r.at = end;
    }
    info.methods.push_back(m);
  }
  return info;
}

std::int64_t MethodInfo::pcOfLine(std::uint32_t line) const {
  std::int64_t best = -1;
  for (auto [pc, l] : lines) {
    if (l == line && (best < 0 || pc < best)) best = pc;
  }
  return best;
}

std::uint32_t MethodInfo::lineOfPc(std::uint64_t pc) const {
  std::uint32_t bestPc = 0, line = 0;
  for (auto [start, l] : lines) {
    if (start <= pc && start >= bestPc) {
      bestPc = start;
      line = l;
    }
  }
  return line;
}

const LocalVariable* MethodInfo::local(const std::string& name) const {
  for (const LocalVariable& v : locals) {
    // The first variable of that name wins, even if the name is used again in another scope. The
    // pointer is valid only while locals stays unchanged.
    if (v.name == name) return &v;
  }
  return nullptr;
}

std::int32_t ClassInfo::methodIndex(const std::string& name) const {
  for (std::size_t i = 0; i < methods.size(); ++i) {
    // Counts from 0 in class file order, without the agent's index base. Overloads share a name,
    // so the first one is returned.
    if (methods[i].name == name) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t ClassInfo::fieldIndex(const std::string& name) const {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].first == name) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::uint32_t markedLine(const std::string& sourcePath, const std::string& marker) {
  std::ifstream in(sourcePath);
  std::string text;
  // Lines count from 1, which leaves 0 to mean that the marker was not found or the source could
  // not be read.
  for (std::uint32_t line = 1; std::getline(in, text); ++line) {
    if (text.find(marker) != std::string::npos) return line;
  }
  return 0;
}

}  // namespace kdwptest
