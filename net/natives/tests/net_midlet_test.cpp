// Test MIDlets in the real vmrun exchange bytes with peers on loopback that the test
// starts: a TCP echo server (and one that resets), a client of the MIDlet's server
// socket, a UDP echo peer, a pseudo-terminal behind COM1, and the real smsbench.
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/smsbench/tests/bench_process.h"

#include <zlib.h>

namespace {

const std::chrono::milliseconds kRunLimit(60000);

// A host socket on 127.0.0.1 at a free port, with a receive limit so a silent MIDlet
// cannot hang the test.
int loopbackSocket(int type, std::uint16_t* port) {
  // Close-on-exec: a vmrun child that kept the socket would hold a closed listener open.
  int s = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  *port = ntohs(address.sin_port);
  timeval limit{30, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return s;
}

std::vector<std::string> midletArgs(const std::string& midlet, const std::vector<std::string>& extra = {},
                                    const std::vector<std::string>& options = {}) {
  std::vector<std::string> args = options;
  args.insert(args.end(), {"-heapsize", "2m", "-classpath", QUOR_NET_MIDLET_CLASSES, midlet});
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Runs the MIDlet to its end and checks that each line appears in its output, in order.
void expectLines(BenchProcess& run, const std::vector<std::string>& lines) {
  EXPECT_EQ(run.waitExit(kRunLimit), 0) << run.out() << run.err();
  std::string out = run.out();
  std::size_t at = 0;
  for (const std::string& line : lines) {
    std::size_t found = out.find(line + "\n", at);
    EXPECT_NE(found, std::string::npos) << "missing \"" << line << "\" in:\n" << out << run.err();
    if (found != std::string::npos) at = found + line.size();
  }
}

}  // namespace

TEST(NetMidlets, TcpEchoHalfCloseResetAndRefusal) {
  std::uint16_t port = 0;
  int listener = loopbackSocket(SOCK_STREAM, &port);
  listen(listener, 4);
  std::thread peer([listener] {
    int echo = accept(listener, nullptr, nullptr);
    char buffer[256];
    ssize_t n;
    while (echo >= 0 && (n = recv(echo, buffer, sizeof buffer, 0)) > 0) send(echo, buffer, static_cast<size_t>(n), 0);
    close(echo);
    int resetting = accept(listener, nullptr, nullptr);
    recv(resetting, buffer, sizeof buffer, 0);
    close(listener);  // the next connect is refused
    linger hard{1, 0};
    setsockopt(resetting, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(resetting);
  });
  TempDir dir;
  BenchProcess run(VMRUN_PATH, midletArgs("TcpEchoMidlet", {std::to_string(port)}), dir.path());
  expectLines(run, {"delay 0", "peer 127.0.0.1:true", "local port true", "echo hello, peer", "after half-close -1",
                    "after reset IOException", "refused: javax.microedition.io.ConnectionNotFoundException"});
  shutdown(listener, SHUT_RDWR);
  peer.join();
}

// A port is one to five decimal digits up to 65535, for sockets, secure sockets and
// datagrams alike; anything else is an IllegalArgumentException before any connection is
// tried. The highest port is taken: nothing listens there on loopback, so the stream
// connections are refused, while a datagram connection opens without a peer.
TEST(NetMidlets, EveryConnectionKindChecksItsPortAlike) {
  const std::string kIllegal = "java.lang.IllegalArgumentException";
  const std::string kRefused = "javax.microedition.io.ConnectionNotFoundException";
  struct Kind {
    std::string prefix, highestPort;
  };
  const Kind kinds[] = {{"socket://127.0.0.1:", kRefused}, {"ssl://127.0.0.1:", kRefused},
                        {"datagram://127.0.0.1:", "opened"}, {"sms://:", "opened"}, {"sms://+5550000:", "opened"}};
  std::vector<std::string> urls, lines;
  for (const Kind& kind : kinds) {
    for (const char* port : {"65536", "123456", "6a", "-1", "", "+80"}) {
      urls.push_back(kind.prefix + port);
      lines.push_back(urls.back() + ": " + kIllegal);
    }
    urls.push_back(kind.prefix + "65535");
    lines.push_back(urls.back() + ": " + kind.highestPort);
  }
  TempDir dir;
  BenchProcess run(VMRUN_PATH, midletArgs("ConnectionPortsMidlet", urls), dir.path());
  expectLines(run, lines);
}

// Arguments no connection can serve are refused with the exception the APIs name and a
// message that says why, not with a failure of some other kind.
TEST(NetMidlets, RefusedArgumentsNameTheirFault) {
  TempDir dir;
  BenchProcess run(VMRUN_PATH, midletArgs("RefusedArgumentsMidlet"), dir.path());
  expectLines(run, {"long host: java.lang.IllegalArgumentException Host name longer than 255 characters",
                    "datagram address: java.lang.IllegalArgumentException Invalid port: 99999",
                    "long sms: java.lang.IllegalArgumentException Message too long for an SMS of at most three segments"});
}

// Whether the machine has a network interface besides loopback that is up, with an IPv4
// address: other machines can reach it then.
bool hasNetworkAddress() {
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return false;
  bool found = false;
  for (const ifaddrs* i = interfaces; i; i = i->ifa_next)
    found = found || (i->ifa_addr && i->ifa_addr->sa_family == AF_INET && (i->ifa_flags & IFF_UP) &&
                      !(i->ifa_flags & IFF_LOOPBACK));
  freeifaddrs(interfaces);
  return found;
}

// The server socket listens on every interface, and its local address is one by which
// a client reaches it: on a machine with a network, not loopback (where Debian's host name
// points) nor the "any" address it is bound to.
TEST(NetMidlets, ServerSocketAcceptsATestClientAtTheAddressItAnswers) {
  TempDir dir;
  BenchProcess run(VMRUN_PATH, midletArgs("ServerSocketMidlet"), dir.path());
  ASSERT_TRUE(run.waitOut("listening ", kRunLimit)) << run.err();
  ASSERT_TRUE(run.waitOut("\n", kRunLimit));
  std::string out = run.out();
  int port = std::atoi(out.c_str() + out.find("listening ") + 10);
  ASSERT_GT(port, 0) << out;
  const std::size_t at = out.find(" at ", out.find("listening "));
  ASSERT_NE(at, std::string::npos) << out;
  const std::string address = out.substr(at + 4, out.find('\n', at) - at - 4);
  in_addr answered{};
  ASSERT_EQ(inet_pton(AF_INET, address.c_str(), &answered), 1) << out;
  EXPECT_NE(ntohl(answered.s_addr), INADDR_ANY) << out;
  if (hasNetworkAddress()) {
    EXPECT_NE(ntohl(answered.s_addr) >> 24, 127u) << out;
  }
  std::uint16_t unused = 0;
  int client = loopbackSocket(SOCK_STREAM, &unused);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr = answered;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  ASSERT_EQ(send(client, "ping", 4, 0), 4);
  std::string answer;
  char buffer[16];
  ssize_t n;
  while ((n = recv(client, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<size_t>(n));
  close(client);
  EXPECT_EQ(answer, "pong");
  expectLines(run, {"accepted 127.0.0.1", "request ping", "closed"});
}

TEST(NetMidlets, UdpEchoUpToTheMaximumLength) {
  std::uint16_t port = 0;
  int peerSocket = loopbackSocket(SOCK_DGRAM, &port);
  std::thread peer([peerSocket] {
    std::vector<char> buffer(70000);
    for (int i = 0; i < 5; ++i) {
      sockaddr_in from{};
      socklen_t size = sizeof from;
      ssize_t n = recvfrom(peerSocket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
      if (n < 0) return;
      sendto(peerSocket, buffer.data(), static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), size);
    }
  });
  TempDir dir;
  BenchProcess run(VMRUN_PATH, midletArgs("UdpEchoMidlet", {std::to_string(port)}), dir.path());
  expectLines(run, {"nominal equals maximum true", "local port true", "datagram 1 echoed from true",
                    "datagram 1400 echoed from true", "datagram 8192 echoed from true",
                    "datagram maximum echoed from true", "data 12345678 ok", "host 127.0.0.1 accepted",
                    "host no-such-host.invalid refused", "host 127.0.0.1 accepted",
                    "unresolved connection datagram datagram://no-such-host.invalid:9",
                    "unresolved send IOException"});
  shutdown(peerSocket, SHUT_RDWR);
  peer.join();
  close(peerSocket);
}

// The port names come from midp20_setting.ini beside the program, so the run uses a copy
// of vmrun in a folder of its own whose settings map COM1 to the pseudo-terminal.
TEST(NetMidlets, CommConnectionOverAPseudoTerminal) {
  int master = -1, slave = -1;
  char name[128] = {};
  // A machine without pseudo-terminals (a bare root, some containers) cannot run this.
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
    GTEST_SKIP() << "no pseudo-terminal from /dev/ptmx: " << std::strerror(errno);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  // The slave stays open here too, so that reading the master waits instead of failing
  // before the MIDlet has opened the port.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  TempDir dir;
  std::filesystem::copy_file(VMRUN_PATH, dir.path() + "/vmrun");
  std::filesystem::permissions(dir.path() + "/vmrun", std::filesystem::perms::owner_all);
  std::ofstream(dir.path() + "/midp20_setting.ini")
      << "[midp20CommConnection]\nComPort1Num=COM1\nComPort1Device=" << name << "\n";
  std::thread modem([master] {
    std::string command;
    char c;
    while (command.find('\r') == std::string::npos && read(master, &c, 1) == 1) command += c;
    if (command == "AT\r") write(master, "OK\r\n", 4);
  });
  BenchProcess run(dir.path() + "/vmrun", midletArgs("CommMidlet"), dir.path());
  expectLines(run, {"baud 19200", "answer OK", "COM9 javax.microedition.io.ConnectionNotFoundException"});
  close(master);
  modem.join();
  close(slave);
}

// Messages the MIDlet sends to its own server port come back through smsbench's loopback
// mode and reach its MessageListener; then smsbench broadcasts a CBS message to it.
TEST(NetMidlets, SmsAndCbsWithTheTestServer) {
  TempDir dir;
  dir.write("cbs.txt",
            "DestAddress:\nDestPort:7000\nSrcAddress:\nSrcPort:\nTimeStamp:00 00 01 8C 6A 4E 3C 00\n"
            "PayloadType:0\nPayloadLength:5\nPayloadDataLength:5\nPayload:E8 32 9B FD 06\n");
  std::uint16_t serverPort = FreeUdpPort();
  std::uint16_t clientPort = FreeUdpPort();
  BenchProcess bench({"-server_port", std::to_string(serverPort), "-client_port", std::to_string(clientPort)},
                     dir.path());
  ASSERT_TRUE(bench.waitOut("\n>"));
  bench.send("RX LOOPBACK\n");
  ASSERT_TRUE(bench.waitOutCount("\n>", 2));
  BenchProcess run(VMRUN_PATH,
                   midletArgs("SmsMidlet", {},
                              {"-wma_client_port", std::to_string(clientPort), "-wma_server_port",
                               std::to_string(serverPort), "-wma_server_name", "127.0.0.1"}),
                   dir.path());
  ASSERT_TRUE(run.waitOut("cbs ready", kRunLimit)) << run.out() << run.err();
  bench.send("TX CBS cbs.txt\n");
  expectLines(run, {"segments 1", "text 15 hello {handset} from sms://+12345678:5000 time",
                    "text 2 non-ascii from sms://+12345678:5000 time", "binary 3 255 from sms://+12345678:5000 time",
                    "reserved port refused", "cbs ready", "text 5 hello from null no time"});
  bench.send("END\n");
  bench.waitExit();
}

namespace {

std::string zlibOf(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), 6);
  out.resize(size);
  return out;
}

// The sum the Java side prints: sum = sum * 31 + byte, as a Java int in hexadecimal.
std::string javaSum(const std::string& data) {
  std::uint32_t sum = 0;
  for (unsigned char c : data) sum = sum * 31 + c;
  char text[16];
  std::snprintf(text, sizeof text, "%x", sum);
  return text;
}

}  // namespace

// An application's protocol class behind its own scheme through the host's registry, and
// InflateInputStream over zlib resources written here: whole, cut short, and corrupted.
TEST(NetMidlets, ProtocolRegistryAndInflater) {
  std::string data;
  for (int i = 0; i < 300000; ++i) data += static_cast<char>((i * 7) ^ (i >> 5));
  std::string packed = zlibOf(data);
  std::string broken = packed;
  for (std::size_t i = 40; i < 60; ++i) broken[i] = static_cast<char>(~broken[i]);
  TempDir dir;
  dir.write("data.z", packed);
  dir.write("truncated.z", packed.substr(0, packed.size() / 2));
  dir.write("broken.z", broken);
  BenchProcess run(VMRUN_PATH,
                   {"-heapsize", "2m", "-classpath", std::string(QUOR_NET_MIDLET_CLASSES) + ":" + dir.path(),
                    "ConnectionSupportMain"},
                   dir.path());
  expectLines(run, {"register true", "again false", "lookup QuorTestProtocol", "opened hello", "nosuch not found",
                    "/data.z 300000 bytes sum " + javaSum(data) + " then -1",
                    "/truncated.z IOException Unexpected end of the compressed data",
                    "/broken.z IOException Bad compressed data (-3)"});
}

// The test kit's socket protocol carries a socket to an echo peer, and its exit ends the
// run with code 0 although a thread still sleeps and the main method would have thrown.
TEST(NetMidlets, TestKitSocketProtocolAndExit) {
  std::uint16_t port = 0;
  int listener = loopbackSocket(SOCK_STREAM, &port);
  listen(listener, 1);
  std::thread peer([listener] {
    int echo = accept(listener, nullptr, nullptr);
    char buffer[16];
    ssize_t n;
    while (echo >= 0 && (n = recv(echo, buffer, sizeof buffer, 0)) > 0) send(echo, buffer, static_cast<size_t>(n), 0);
    close(echo);
  });
  TempDir dir;
  BenchProcess run(VMRUN_PATH, midletArgs("TestKitExitMain", {std::to_string(port)}), dir.path());
  expectLines(run, {"registered true", "echo kit", "exiting"});
  EXPECT_EQ(run.out().find("exit returned"), std::string::npos) << run.out() << run.err();
  EXPECT_EQ(run.err().find("exit returned"), std::string::npos) << run.err();
  EXPECT_EQ(run.out().find("sleeper woke"), std::string::npos);
  shutdown(listener, SHUT_RDWR);
  peer.join();
  close(listener);
}

namespace {

// The test's SIP server: one UDP socket on loopback; requests of the handset that arrive
// while it waits for an answer are kept for later.
struct SipPeer {
  int socket = -1;
  std::uint16_t port = 0;
  sockaddr_in handset{};
  std::vector<std::string> requests;

  SipPeer() { socket = loopbackSocket(SOCK_DGRAM, &port); }
  ~SipPeer() { close(socket); }

  std::string receive() {
    std::vector<char> buffer(70000);
    socklen_t size = sizeof handset;
    ssize_t n = recvfrom(socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&handset), &size);
    return n < 0 ? std::string() : std::string(buffer.data(), static_cast<size_t>(n));
  }
  void send(const std::string& text) {
    sendto(socket, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&handset), sizeof handset);
  }
  // The handset's next request (kept or new).
  std::string request() {
    if (!requests.empty()) {
      std::string first = requests.front();
      requests.erase(requests.begin());
      return first;
    }
    return receive();
  }
  // Sends a request and answers the status line of the handset's response.
  std::string exchange(const std::string& text) {
    send(text);
    for (;;) {
      std::string got = receive();
      if (got.empty()) return "no answer";
      if (got.rfind("SIP/2.0 ", 0) == 0) return got;
      requests.push_back(got);
    }
  }
};

std::string headerLine(const std::string& message, const std::string& name) {
  std::size_t at = message.find("\r\n" + name + ": ");
  if (at == std::string::npos) return {};
  std::size_t end = message.find("\r\n", at + 2);
  return message.substr(at + 2, end - at - 2);
}

std::string sipResponse(const std::string& request, const std::string& status) {
  return "SIP/2.0 " + status + "\r\n" + headerLine(request, "Via") + "\r\n" + headerLine(request, "From") + "\r\n" +
         headerLine(request, "To") + ";tag=srv\r\n" + headerLine(request, "Call-ID") + "\r\n" +
         headerLine(request, "CSeq") + "\r\nContent-Length: 0\r\n\r\n";
}

std::string sipRequest(const std::string& method, const std::string& from, const std::string& headers,
                       const std::string& body, int cseq, long contentLength = -1) {
  return method + " sip:handset@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1;branch=z9hG4bK" +
         std::to_string(cseq) + "\r\nFrom: " + from + ";tag=a" + std::to_string(cseq) +
         "\r\nTo: <sip:handset@127.0.0.1>\r\nCall-ID: m" + std::to_string(cseq) + "@test\r\nCSeq: " +
         std::to_string(cseq) + " " + method + "\r\n" + headers + "Content-Length: " +
         std::to_string(contentLength < 0 ? static_cast<long>(body.size()) : contentLength) + "\r\n\r\n" + body;
}

const std::string kPush = "X-Push-App-Name: Chat\r\nX-Push-Vendor: Acme\r\n";

}  // namespace

// The SIP service against the test's SIP server: registration (accepted, then refused),
// messages for the application with and without data, messages that break the limits,
// a datagram whose length field lies, other methods, a stranger, and a closed receiver.
TEST(NetMidlets, SipRegistrationAndMessagesWithATestServer) {
  SipPeer peer;
  struct MessageCase {
    std::string from, headers, body, answer;
    long contentLength;
  };
  const std::vector<MessageCase> cases = {
      {"\"Alice\" <sip:alice@127.0.0.1>",
       kPush + "X-Push-Version: 1.0\r\nX-Push-Message: Lunch?\r\nX-Push-Info-URL: http://example.com/\r\n"
               "Content-Type: text/plain\r\n",
       "hello", "SIP/2.0 200 OK", -1},
      {"<sip:bob@127.0.0.1>", kPush, "", "SIP/2.0 200 OK", -1},
      {"Carol <sip:carol@127.0.0.1>", "X-Push-App-Name: " + std::string(65, 'n') + "\r\nX-Push-Vendor: Acme\r\n", "",
       "SIP/2.0 200 OK", -1},
      {"\"" + std::string(25, 'd') + "\" <sip:d@127.0.0.1>", kPush, "", "SIP/2.0 200 OK", -1},
      {"\"" + std::string(24, 'e') + "\" <sip:e@127.0.0.1>", kPush + "c: application/octet-stream\r\n", "\x01\x02",
       "SIP/2.0 200 OK", -1},
      {"<sip:liar@127.0.0.1>", kPush + "Content-Type: text/plain\r\n", "short", "SIP/2.0 400 Bad Request", 500},
  };
  TempDir dir;
  BenchProcess run(VMRUN_PATH,
                   midletArgs("SipMidlet", {"5"}, {"-sip_server_name", "127.0.0.1", "-sip_server_port",
                                                   std::to_string(peer.port)}),
                   dir.path());
  std::string first = peer.request();
  ASSERT_EQ(first.rfind("REGISTER sip:127.0.0.1:" + std::to_string(peer.port) + " SIP/2.0\r\n", 0), 0u) << first;
  std::string contact = "Contact: <sip:handset@127.0.0.1:" + std::to_string(ntohs(peer.handset.sin_port)) + ">";
  EXPECT_EQ(headerLine(first, "Contact"), contact);
  EXPECT_EQ(headerLine(first, "CSeq"), "CSeq: 1 REGISTER");
  EXPECT_EQ(headerLine(first, "Expires"), "Expires: 3600");
  peer.send(sipResponse(first, "200 OK"));
  ASSERT_TRUE(run.waitOut("ready\n", kRunLimit)) << run.out() << run.err();

  // A stranger on another address is not heard: had its message been taken, it would be
  // the first the MIDlet prints.
  int cseq = 1;
  int stranger = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in other{};
  other.sin_family = AF_INET;
  other.sin_addr.s_addr = htonl(0x7F000002);
  ASSERT_EQ(bind(stranger, reinterpret_cast<sockaddr*>(&other), sizeof other), 0);
  std::string sneaky = sipRequest("MESSAGE", "<sip:eve@127.0.0.2>", kPush, "", ++cseq);
  sendto(stranger, sneaky.data(), sneaky.size(), 0, reinterpret_cast<sockaddr*>(&peer.handset), sizeof peer.handset);
  close(stranger);

  for (const MessageCase& c : cases) {
    std::string answer = peer.exchange(sipRequest("MESSAGE", c.from, c.headers, c.body, ++cseq, c.contentLength));
    EXPECT_EQ(answer.substr(0, answer.find("\r\n")), c.answer) << c.from;
    EXPECT_EQ(headerLine(answer, "Call-ID"), "Call-ID: m" + std::to_string(cseq) + "@test") << answer;
    EXPECT_EQ(headerLine(answer, "CSeq"), "CSeq: " + std::to_string(cseq) + " MESSAGE") << answer;
    EXPECT_NE(headerLine(answer, "To").find(";tag="), std::string::npos) << answer;
  }
  std::string options = peer.exchange(sipRequest("OPTIONS", "<sip:x@127.0.0.1>", "", "", ++cseq));
  EXPECT_EQ(options.substr(0, options.find("\r\n")), "SIP/2.0 200 OK");
  EXPECT_EQ(headerLine(options, "Allow"), "Allow: MESSAGE, OPTIONS");
  std::string invite = peer.exchange(sipRequest("INVITE", "<sip:x@127.0.0.1>", "", "", ++cseq));
  EXPECT_EQ(invite.substr(0, invite.find("\r\n")), "SIP/2.0 405 Method Not Allowed");

  ASSERT_TRUE(run.waitOut("closed\n", kRunLimit)) << run.out() << run.err();
  std::string late = peer.exchange(sipRequest("MESSAGE", "<sip:bob@127.0.0.1>", kPush, "", ++cseq));
  EXPECT_EQ(late.substr(0, late.find("\r\n")), "SIP/2.0 480 Temporarily Unavailable");
  std::string second = peer.request();
  EXPECT_EQ(headerLine(second, "CSeq"), "CSeq: 2 REGISTER");
  EXPECT_EQ(headerLine(second, "Call-ID"), headerLine(first, "Call-ID"));
  peer.send(sipResponse(second, "403 Forbidden"));

  expectLines(run, {"status 0", "register 0", "registration changed 2", "status 2", "second open -1", "ready",
                    "message Alice | Chat | Acme | 1.0 | Lunch? | http://example.com/ | text/plain | hello",
                    "message bob | Chat | Acme | null | null | null | null | no data", "refused -20000",
                    "refused -20000",
                    "message " + std::string(24, 'e') + " | Chat | Acme | null | null | null | "
                    "application/octet-stream | \x01\x02",
                    "closed", "register 0", "registration changed 0", "status 0"});
  EXPECT_EQ(run.out().find("eve"), std::string::npos) << run.out();
}

// Without the device emulation's OBEX session every server step is refused at once (no
// step waits for a completion that cannot come).
TEST(NetMidlets, ObexServerStepsWithoutASession) {
  TempDir dir;
  BenchProcess run(VMRUN_PATH, midletArgs("ObexServerMain"), dir.path());
  expectLines(run, {"step 0 refused: The OBEX session cannot take the request",
                    "step 1 refused: The OBEX session cannot take the request",
                    "step 2 refused: The OBEX session cannot take the request"});
}
