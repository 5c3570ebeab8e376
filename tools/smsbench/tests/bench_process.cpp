#include "tools/smsbench/tests/bench_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

sockaddr_in loopback(uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(port);
  return sa;
}

int boundUdpSocket(uint16_t* port) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa = loopback(0);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) throw std::runtime_error("udp bind");
  socklen_t size = sizeof sa;
  // Port 0 let the system pick a free port; this call finds out which.
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &size);
  *port = ntohs(sa.sin_port);
  return fd;
}

// Occurrences do not overlap: "aa" is found twice in "aaaa". The needle must not be empty, or the
// search would never advance.
size_t countOf(const std::string& text, const std::string& needle) {
  size_t count = 0;
  for (size_t pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + needle.size())) ++count;
  return count;
}

// High byte first: 300 goes out as 01 2C.
void putU16(Bytes& out, size_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void putText(Bytes& out, const std::string& text) {
  putU16(out, text.size());
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

uint16_t FreeUdpPort() {
  uint16_t port = 0;
  ::close(boundUdpSocket(&port));
  return port;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "smsbench-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern must be writable and afterwards holds
  // the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The overload with an error code reports a failed removal without throwing, which a destructor
  // must not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const {
  std::ofstream(path_ + "/" + name, std::ios::binary) << content;
}

BenchProcess::BenchProcess(const std::vector<std::string>& args, const std::string& workDir)
    : BenchProcess(SMSBENCH_PATH, args, workDir) {}

BenchProcess::BenchProcess(const std::string& programPath, const std::vector<std::string>& args,
                           const std::string& workDir) {
  int in[2], out[2], err[2];
  // Close-on-exec drops the child's original pipe ends at execv, while the dup2 copies on 0, 1 and
  // 2 stay open. Otherwise the program would hold the write end of its own input and never see it
  // end.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (chdir(workDir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    std::string program = programPath;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers inherited
    // from the parent; waitExit then reports 127, or 126 for a failed chdir.
    _exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  input_ = in[1];
  out_.fd = out[0];
  err_.fd = err[0];
  out_.reader = std::thread([this] { readInto(out_); });
  err_.reader = std::thread([this] { readInto(err_); });
}

BenchProcess::~BenchProcess() {
  // A zero limit only checks whether the program has ended. If not, closing its input asks it to
  // finish, and SIGKILL follows after two seconds.
  if (waitExit(0ms) < 0 && !exited_) {
    closeInput();
    if (waitExit(2000ms) < 0) {
      kill(pid_, SIGKILL);
      waitExit(2000ms);
    }
  }
  closeInput();
  // The readers still use the descriptors, so they are joined before these are closed.
  if (out_.reader.joinable()) out_.reader.join();
  if (err_.reader.joinable()) err_.reader.join();
  ::close(out_.fd);
  ::close(err_.fd);
}

void BenchProcess::readInto(Stream& stream) {
  char buffer[4096];
  for (;;) {
    ssize_t got = read(stream.fd, buffer, sizeof buffer);
    // Zero means that the last write end of the pipe has closed; an error ends the reader too.
    if (got <= 0) return;
    std::lock_guard<std::mutex> guard(lock_);
    stream.text.append(buffer, static_cast<size_t>(got));
    changed_.notify_all();
  }
}

void BenchProcess::send(const std::string& input) {
  size_t done = 0;
  while (done < input.size()) {
    // A pipe may take only part of the data, so the rest is written in further rounds.
    ssize_t put = write(input_, input.data() + done, input.size() - done);
    if (put <= 0) return;
    done += static_cast<size_t>(put);
  }
}

void BenchProcess::closeInput() {
  if (input_ >= 0) ::close(input_);
  // Marks the input as closed, so a second call cannot close a descriptor number that has been
  // reused.
  input_ = -1;
}

bool BenchProcess::waitFor(Stream& stream, const std::string& needle, size_t count, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> guard(lock_);
  // The whole text is searched each time, so a needle split over two reads is found, and one that
  // arrived before the call counts.
  return changed_.wait_for(guard, limit, [&] { return countOf(stream.text, needle) >= count; });
}

bool BenchProcess::waitOut(const std::string& needle, std::chrono::milliseconds limit) {
  return waitFor(out_, needle, 1, limit);
}

bool BenchProcess::waitErr(const std::string& needle, std::chrono::milliseconds limit) {
  return waitFor(err_, needle, 1, limit);
}

bool BenchProcess::waitErrCount(const std::string& needle, size_t count, std::chrono::milliseconds limit) {
  return waitFor(err_, needle, count, limit);
}

bool BenchProcess::waitOutCount(const std::string& needle, size_t count, std::chrono::milliseconds limit) {
  return waitFor(out_, needle, count, limit);
}

int BenchProcess::waitExit(std::chrono::milliseconds limit) {
  // The child can be reaped only once, so later calls return the stored status.
  if (exited_) return status_;
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      // Death by a signal is reported as 128 plus its number: SIGKILL, 9, gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      // The output is whole once the readers have seen the pipes close.
      if (out_.reader.joinable()) out_.reader.join();
      if (err_.reader.joinable()) err_.reader.join();
      return status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(5ms);
  }
}

std::string BenchProcess::out() {
  std::lock_guard<std::mutex> guard(lock_);
  return out_.text;
}

std::string BenchProcess::err() {
  std::lock_guard<std::mutex> guard(lock_);
  return err_.text;
}

UdpPeer::UdpPeer() { fd_ = boundUdpSocket(&port_); }

UdpPeer::~UdpPeer() { ::close(fd_); }

bool UdpPeer::sendTo(uint16_t port, const Bytes& datagram) {
  sockaddr_in sa = loopback(port);
  return sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa) ==
         static_cast<ssize_t>(datagram.size());
}

std::optional<Bytes> UdpPeer::receive(std::chrono::milliseconds limit) {
  pollfd fd = {fd_, POLLIN, 0};
  if (poll(&fd, 1, static_cast<int>(limit.count())) != 1) return std::nullopt;
  // Larger than any UDP datagram over IPv4, so nothing is cut off. An empty datagram returns empty
  // Bytes, not nullopt.
  Bytes buffer(70000);
  ssize_t got = recv(fd_, buffer.data(), buffer.size(), 0);
  if (got < 0) return std::nullopt;
  buffer.resize(static_cast<size_t>(got));
  return buffer;
}

// bench is declared after dir, peer and serverPort, and must stay so: members are built in that
// order, and its arguments use all three.
BenchSession::BenchSession(std::vector<std::string> extraArgs)
    : serverPort(FreeUdpPort()),
      bench(
          [&] {
            std::vector<std::string> args = {"-server_port", std::to_string(serverPort), "-client_port",
                                             std::to_string(peer.port())};
            // The extra arguments come last, so a repeated option overrides the one given here.
            args.insert(args.end(), extraArgs.begin(), extraArgs.end());
            return args;
          }(),
          dir.path()) {
  bench.waitOut("\n>");
}

// prompts starts at 1 for the first prompt, so the first command waits for the second. A line over
// 77 characters is read in pieces and gives several prompts; "END" gives none, so the wait runs to
// its limit.
void BenchSession::command(const std::string& line) {
  bench.send(line + "\n");
  bench.waitOutCount("\n>", ++prompts);
}

// Each text follows its 16-bit length, so a destPort of "50" becomes 00 02 35 30. payloadLength is
// written as set, independent of the payload's real size, which follows it.
Bytes DataDatagram::bytes() const {
  Bytes out = {protocol, 0x01, sequence};
  putText(out, destAddress);
  putText(out, destPort);
  putText(out, srcAddress);
  putText(out, srcPort);
  out.insert(out.end(), timeStamp.begin(), timeStamp.end());
  out.push_back(payloadType);
  putU16(out, payloadLength);
  putU16(out, payload.size());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }
