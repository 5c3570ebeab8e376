// Serial ports over pseudo-terminal pairs: the port's device is the slave, the test
// drives the master.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "settings/file_functions.h"
#include "net/socket/rk_comm.h"
#include "net_test_support.h"

using nettest::Event;

namespace {

// Owns the master side of one pair. An empty slave name means that no pair was made, and failure
// then tells why.
struct Pty {
  int master = -1;
  std::string slave;
  std::string failure;  // why no pair could be had
  Pty() {
    int slaveFd = -1;
    char name[128] = {};
    if (openpty(&master, &slaveFd, name, nullptr, nullptr) != 0) {
      failure = std::string("no pseudo-terminal from /dev/ptmx: ") + std::strerror(errno);
    } else {
      slave = name;
      termios raw{};
      // Raw mode lets bytes pass unchanged. Otherwise the terminal would echo the master's bytes
      // back to it and hold input such as "abc" until a line end came.
      tcgetattr(slaveFd, &raw);
      cfmakeraw(&raw);
      tcsetattr(slaveFd, TCSANOW, &raw);
      // Keep the pair alive without holding the slave open.
      close(slaveFd);
    }
  }
  ~Pty() { close(master); }
  // Reads exactly count bytes from the master within ten seconds.
  std::string read(std::size_t count) {
    std::string out;
    while (out.size() < count) {
      pollfd ready{master, POLLIN, 0};
      // A timeout or an error ends the loop with what has come so far, so the caller's comparison
      // fails instead of the test hanging.
      if (poll(&ready, 1, 10000) <= 0) break;
      char buffer[256];
      // Never asks for more than is still missing, so bytes beyond count stay in the terminal for
      // the next read.
      ssize_t n = ::read(master, buffer, std::min(sizeof buffer, count - out.size()));
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  // ASSERT_EQ returns from the function it stands in, so a short write marks the test as failed
  // but the caller goes on.
  void write(const std::string& bytes) { ASSERT_EQ(::write(master, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
};

class SerialPorts : public nettest::NetTest {
 protected:
  // A skip returns before the folder is made, and TearDown takes the empty folder name as the sign
  // that there is nothing to undo.
  void SetUp() override {
    NetTest::SetUp();
    // A machine without pseudo-terminals (a bare root, some containers) cannot run these.
    if (first.slave.empty()) GTEST_SKIP() << first.failure;
    if (second.slave.empty()) GTEST_SKIP() << second.failure;
    // mkdtemp writes the final name over the X characters, so this must be an array that can be
    // changed.
    char pattern[] = "/tmp/quor_serial_XXXXXX";
    folder = mkdtemp(pattern);
    // The first port gets a name and a device of its own. The second gets only a name, which is
    // the device path itself. The settings are in place before the connection resource is
    // initialized.
    writeSettings("[midp20CommConnection]\nComPort1Num=COM1\nComPort1Device=" + first.slave +
                  "\nComPort2Num=" + second.slave + "\n");
    ASSERT_EQ(CommConnectionResourceInitialize(), 0);
  }
  void TearDown() override {
    if (!folder.empty()) {  // not skipped
      CommConnectionResourceFinalize();
      SetProgramFolder("");
      // The settings file has to go first, since rmdir removes only an empty folder.
      std::remove((folder + "/midp20_setting.ini").c_str());
      rmdir(folder.c_str());
    }
    NetTest::TearDown();
  }
  void writeSettings(const std::string& text) {
    // Replaces the whole file. The stream is a temporary that closes at the end of this statement,
    // so the text is on disk before the program folder is set.
    std::ofstream(folder + "/midp20_setting.ini") << text;
    SetProgramFolder(folder + "/");
  }
  std::int32_t openConnected() {
    // Uses EXPECT because ASSERT cannot stand in a function that returns a value. The result 0 of
    // the connect only says that it was started; the event tells how it ended.
    std::int32_t handle = RkCommOpen("COM1");
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(RkCommConnect(handle), 0);
    EXPECT_EQ(events().take("comm", handle), (Event{"comm", handle, RK_COMM_EVENT_CONNECT, 0, 0}));
    return handle;
  }
  // Both pairs are made with the fixture, before SetUp looks at them, and closed after TearDown,
  // so the slaves outlast the ports that use them.
  Pty first, second;
  std::string folder;
};

}  // namespace

TEST_F(SerialPorts, WriteReadAndBlockingReadOverAPseudoTerminal) {
  std::int32_t h = openConnected();
  ASSERT_EQ(RkCommWrite(h, "0123456789", 10), 0);
  EXPECT_EQ(events().take("comm", h), (Event{"comm", h, RK_COMM_EVENT_WRITE, 10, 0}));
  EXPECT_EQ(first.read(10), "0123456789");

  // With RX blocking on (the default) a read completes when the rest arrives later.
  char buffer[16] = {};
  // The call returns at once and the bytes arrive later, so the buffer must stay valid until the
  // read event.
  ASSERT_EQ(RkCommRead(h, buffer, 6), 0);
  first.write("abc");
  // Only 3 of the 6 bytes are there, so no event may come yet. The next 3 complete the read.
  EXPECT_FALSE(events().arrivesWithin("comm", h, std::chrono::milliseconds(600)));
  first.write("def");
  EXPECT_EQ(events().take("comm", h), (Event{"comm", h, RK_COMM_EVENT_READ, 6, 0}));
  EXPECT_EQ(std::string(buffer, 6), "abcdef");

  first.write("wxyz");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits until all four bytes are in the port's queue; a read without blocking could otherwise
  // finish with fewer.
  while (RkCommAvailable(h) < 4 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(RkCommAvailable(h), 4);
  ASSERT_EQ(RkCommSetParam(h, RK_COMM_PARAM_RXBLOCKING, 0), 0);
  // Asks for 16 bytes but completes with the 4 that are queued, since blocking is off now.
  ASSERT_EQ(RkCommRead(h, buffer, 16), 0);
  EXPECT_EQ(events().take("comm", h), (Event{"comm", h, RK_COMM_EVENT_READ, 4, 0}));
  // Without RX blocking an empty queue gives a read of 0.
  ASSERT_EQ(RkCommRead(h, buffer, 16), 0);
  EXPECT_EQ(events().take("comm", h), (Event{"comm", h, RK_COMM_EVENT_READ, 0, 0}));

  // The baud rate of a connected port changes at once.
  ASSERT_EQ(RkCommSetParam(h, RK_COMM_PARAM_BAUDRATE, 9600), 0);
  termios line{};
  // Both sides of a pseudo-terminal share one set of line settings, so the master shows the speed
  // that the port set on the slave.
  ASSERT_EQ(tcgetattr(first.master, &line), 0);
  EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B9600));

  ASSERT_EQ(RkCommDisconnect(h), 0);
  EXPECT_EQ(events().take("comm", h), (Event{"comm", h, RK_COMM_EVENT_DISCONNECT, 0, 0}));
  EXPECT_EQ(RkCommRead(h, buffer, 1), -1);  // the task threads have ended
  EXPECT_EQ(RkCommClose(h), 0);
  EXPECT_EQ(RkCommClose(h), -1);

  // A new open finds every parameter at its default again.
  h = RkCommOpen("COM1");
  ASSERT_EQ(h, 0);
  std::int32_t value = 0;
  // The first open had set 9600 and turned blocking off; neither value may last beyond the close.
  ASSERT_EQ(RkCommGetParam(h, RK_COMM_PARAM_BAUDRATE, &value), 0);
  EXPECT_EQ(value, 57600);
  ASSERT_EQ(RkCommGetParam(h, RK_COMM_PARAM_RXBLOCKING, &value), 0);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(RkCommClose(h), 0);
}

TEST_F(SerialPorts, NamesParametersAndExclusiveOpen) {
  EXPECT_EQ(RkCommOpen("com1"), -1);  // names compare case-sensitively
  EXPECT_EQ(RkCommOpen(nullptr), -1);
  std::int32_t h = RkCommOpen("COM1");
  ASSERT_EQ(h, 0);
  // The port is still held by h, so a second open is refused.
  EXPECT_EQ(RkCommOpen("COM1"), -1);
  struct Row {
    std::int32_t code, value, result;
  };
  // A known parameter with a bad value gives -2, an unknown code such as 50 gives -1. Parity shows
  // the edge: 2 is taken and 3 is not. The port is not connected here, so parameters can be set
  // before a connect.
  const Row rows[] = {{RK_COMM_PARAM_BITSPERCHAR, 6, -2}, {RK_COMM_PARAM_STOPBITS, 0, -2},
                      {RK_COMM_PARAM_PARITY, 3, -2},      {RK_COMM_PARAM_TIMEOUT, 2, -2},
                      {RK_COMM_PARAM_BAUDRATE, 0, -2},    {50, 1, -1},
                      {RK_COMM_PARAM_BITSPERCHAR, 7, 0},  {RK_COMM_PARAM_PARITY, 2, 0},
                      {RK_COMM_PARAM_EXTRA_WRITE_TIMEOUT, 500, 0}};
  for (const Row& row : rows) EXPECT_EQ(RkCommSetParam(h, row.code, row.value), row.result) << row.code;
  std::int32_t value = 0;
  EXPECT_EQ(RkCommGetParam(h, 50, &value), -1);
  EXPECT_EQ(RkCommGetParam(h, RK_COMM_PARAM_EXTRA_WRITE_TIMEOUT, &value), 0);
  EXPECT_EQ(value, 500);

  // The second port is named by its device path.
  std::int32_t second = RkCommOpen(this->second.slave.c_str());
  ASSERT_EQ(second, 1);
  ASSERT_EQ(RkCommConnect(second), 0);
  EXPECT_EQ(events().take("comm", second), (Event{"comm", second, RK_COMM_EVENT_CONNECT, 0, 0}));
  ASSERT_EQ(RkCommWrite(second, "hi", 2), 0);
  EXPECT_EQ(events().take("comm", second), (Event{"comm", second, RK_COMM_EVENT_WRITE, 2, 0}));
  EXPECT_EQ(this->second.read(2), "hi");
  // Closing a connected port (as the VM's clean-up does) releases the device.
  EXPECT_EQ(RkCommClose(second), 0);
  // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
  int again = open(this->second.slave.c_str(), O_RDWR | O_NOCTTY);
  EXPECT_GE(again, 0);
  close(again);
  EXPECT_EQ(RkCommClose(h), 0);
}

TEST_F(SerialPorts, APortWithoutDeviceFailsItsConnect) {
  // With the section empty, both ports fall back to their default names and devices. The resource
  // is initialized again so that the ports take these up.
  writeSettings("[midp20CommConnection]\n");
  CommConnectionResourceFinalize();
  ASSERT_EQ(CommConnectionResourceInitialize(), 0);
  EXPECT_EQ(SettingsGetComPortName(0), "COM1");
  EXPECT_EQ(SettingsGetComPortName(1), "IR1");
  EXPECT_EQ(SettingsGetComPortDevice(0), "/dev/ttyS0");
  EXPECT_EQ(SettingsGetComPortDevice(1), "");
  writeSettings("[midp20CommConnection]\nComPort1Num=COM12\nComPort2Num=IR2\n");
  // The device number is one less than the COM number: COM1 gives ttyS0 and COM12 gives ttyS11. An
  // IR name gives no device.
  EXPECT_EQ(SettingsGetComPortDevice(0), "/dev/ttyS11");
  EXPECT_EQ(SettingsGetComPortDevice(1), "");
  // The file says IR2 by now, but the ports still have the names from the last initialization, so
  // IR1 is the one that opens.
  std::int32_t h = RkCommOpen("IR1");
  ASSERT_EQ(h, 1);
  // The call itself succeeds even without a device; the failure comes as the value -1 of the
  // connect event.
  ASSERT_EQ(RkCommConnect(h), 0);
  EXPECT_EQ(events().take("comm", h), (Event{"comm", h, RK_COMM_EVENT_CONNECT, -1, 0}));
  EXPECT_EQ(RkCommClose(h), 0);
}

TEST_F(SerialPorts, DisconnectEndsABlockedRead) {
  std::int32_t h = openConnected();
  char buffer[8];
  // Nothing is ever written to the master, so only the disconnect can end this read.
  ASSERT_EQ(RkCommRead(h, buffer, 8), 0);
  ASSERT_EQ(RkCommDisconnect(h), 0);
  // take returns the oldest event of this handle first, so these two lines also check the order:
  // the read ends before the disconnect is reported.
  EXPECT_EQ(events().take("comm", h), (Event{"comm", h, RK_COMM_EVENT_READ, RK_COMM_RESULT_DISCONNECTED, 0}));
  EXPECT_EQ(events().take("comm", h), (Event{"comm", h, RK_COMM_EVENT_DISCONNECT, 0, 0}));
  EXPECT_EQ(RkCommClose(h), 0);
}
