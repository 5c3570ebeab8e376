// Serial ports at the porting level: two port slots (handle 0 for the first port, 1 for
// the second) named by midp20_setting.ini, three worker tasks of variant B per open
// port (control: connect and disconnect; write; read) and the outcomes as connection
// notifications (commEvent: 1 connect, 2 read, 3 write, 4 disconnect).
//
// The Java-visible names are the settings' ComPort1Num and ComPort2Num (defaults "COM1"
// and "IR1"); the host device behind each is ComPort1Device / ComPort2Device, else by
// rule: a name that begins with '/' is its own device, "COMn" is /dev/ttyS(n-1), "IRn"
// has none (its connect fails).
//
// A read with RX blocking polls every 500 ms until its count is complete. Disconnect and close
// stop the tasks with stop steps (retried while a ring is full) and a 10 s bound, after which
// a thread is terminated and a read or write still running ends with -4 (disconnected).
#pragma once

#include <cstdint>
#include <string>

enum : std::int32_t {
  RK_COMM_RESULT_SUCCESS = 0,
  RK_COMM_RESULT_FAILURE = -1,
  RK_COMM_RESULT_ILLEGALVALUE = -2,
  RK_COMM_RESULT_TIMEOUT = -3,
  RK_COMM_RESULT_DISCONNECTED = -4,
  RK_COMM_EVENT_STATECHANGED = 0,
  RK_COMM_EVENT_CONNECT = 1,
  RK_COMM_EVENT_READ = 2,
  RK_COMM_EVENT_WRITE = 3,
  RK_COMM_EVENT_DISCONNECT = 4,
};

enum : std::int32_t {
  RK_COMM_PARAM_TIMEOUT = 0,
  RK_COMM_PARAM_BAUDRATE = 1,
  RK_COMM_PARAM_BITSPERCHAR = 2,
  RK_COMM_PARAM_STOPBITS = 3,
  RK_COMM_PARAM_PARITY = 4,
  RK_COMM_PARAM_RXBLOCKING = 5,
  RK_COMM_PARAM_AUTOCTS = 6,
  RK_COMM_PARAM_AUTORTS = 7,
  RK_COMM_PARAM_EXTRA_CONNECT_TIMEOUT = 101,
  RK_COMM_PARAM_EXTRA_TXBLOCKING = 102,
  RK_COMM_PARAM_EXTRA_WRITE_TIMEOUT = 103,
};

constexpr std::int32_t kRkCommPorts = 2;

// The port name of port 0 or 1 from the settings file beside the program.
std::string SettingsGetComPortName(std::int32_t port);
// The host device of that port ("" for none).
std::string SettingsGetComPortDevice(std::int32_t port);

std::int32_t CommConnectionResourceInitialize();  // reads both names; -1 without a mutex
void CommConnectionResourceFinalize();

std::int32_t RkCommOpen(const char* name);  // the handle, or -1
// Closes the port: a port still connected is disconnected first, so its device and
// its exclusive lock are released.
std::int32_t RkCommClose(std::int32_t handle);
std::int32_t RkCommConnect(std::int32_t handle);
std::int32_t RkCommDisconnect(std::int32_t handle);
// buffer and data must stay valid until the read or write event.
std::int32_t RkCommRead(std::int32_t handle, void* buffer, std::int32_t count);
std::int32_t RkCommWrite(std::int32_t handle, const void* data, std::int32_t count);
std::int32_t RkCommAvailable(std::int32_t handle);
std::int32_t RkCommSetParam(std::int32_t handle, std::int32_t code, std::int32_t value);
std::int32_t RkCommGetParam(std::int32_t handle, std::int32_t code, std::int32_t* value);
