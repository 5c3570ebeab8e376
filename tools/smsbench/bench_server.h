// smsbench's side of the messaging link: one UDP socket on the server port,
// the receive thread that answers the emulator, and the sends to the client.
#pragma once

#include "tools/smsbench/bench_handler.h"
#include "tools/smsbench/bench_message.h"
#include "tools/smsbench/udp_socket.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class BenchServer {
 public:
  BenchServer(BenchIpv4 clientAddress, uint16_t clientPort);
  ~BenchServer();

  // Binds the server port and starts the receive thread; false when the port cannot be bound.
  bool start(BenchIpv4 bindAddress, uint16_t serverPort);
  // Ends the receive thread and closes the socket.
  void stop();

  // Replaces the mode as one unit; nullptr selects receive mode.
  void setMode(BenchHandler* handler);

  // Sends a data message with the next sequence number; prints the failure line.
  bool sendMessage(const BenchMessage& message, uint8_t protocol);
  // Loads a description file into a fresh message and sends it, loaded or not.
  void sendFile(const std::string& path, uint8_t protocol);

 private:
  void receiveLoop();
  void handleDatagram(const uint8_t* data, size_t length);
  void handleData(const uint8_t* data, size_t length, int event);
  void handleAck(size_t length, int event, int sequence);
  bool sendDatagram(const uint8_t* data, size_t length);
  BenchHandler& mode() const;

  BenchIpv4 clientAddress_;
  uint16_t clientPort_;
  UdpSocket socket_;
  std::thread receiver_;
  std::atomic<BenchHandler*> mode_{nullptr};

  // One datagram is built, sent and counted at a time: the console thread and
  // the scripted test on the receive thread both send.
  std::mutex transmitLock_;
  std::vector<uint8_t> transmitBuffer_;
  int sequence_ = 0;

  std::vector<uint8_t> receiveBuffer_;
};
