// What the milestone's two handsets print, wherever they run (vmrun or the emulator
// window): handset A (BtEchoServer) offers the echo services, handset B (BtEchoClient)
// finds and uses them. A console must hold the lines in this order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline const std::string kL2capUuidText = "10000001000800000805F9B34FB", kRfcommUuidText = "300001000800000805F9B34FB";

inline const std::vector<std::string> kEchoServerLines = {"discoverable true",
                                                          "direct open refused",
                                                          "spp url true",
                                                          "withdrawn accept ended",
                                                          "READY",
                                                          "spp client 0B0D5E000002",
                                                          "spp echoed 65536",
                                                          "l2cap mtu receive 1024 transmit 512",
                                                          "l2cap echoed 128",
                                                          "DONE"};

inline const std::vector<std::string> kEchoClientLines = {
    "inquiry true",
    "found Handset A major 0x200 minor 0xc",
    "Uncaught exception in a discovery listener: java.lang.Error: the listener fails on purpose",
    "inquiry end 0",
    "handset A true",
    "cached 1",
    "preknown null",
    "search end 1 records 1",
    "name Echo SPP",
    "handle type 10",
    "protocols ((" + kL2capUuidText + ") (" + kRfcommUuidText + " 1))",
    "extra before true",
    "populate true extra 7",
    "search end 1 records 1",
    "protocols ((" + kL2capUuidText + " 4097))",
    "search end 4 records 0",
    "cancel search true",
    "search end 2 records 0",
    "found Handset A major 0x200 minor 0xc",
    "cancel true",
    "inquiry end 5 devices 1",
    "spp url btspp://0B0D5E000001:1;authenticate=false;encrypt=false;master=false",
    "spp echo 65536 same true",
    "authenticate true true",
    "encrypt true true",
    "authorized false",
    "l2cap url btl2cap://0B0D5E000001:1001;authenticate=false;encrypt=false;master=false",
    "l2cap mtu receive 1024 transmit 1024",
    "l2cap echo 65536 same true",
    "trusted false",
    "DONE"};

// Each line must appear in `out` as a whole line, after the one before it; `also` is
// shown with a failure (the other stream, say).
inline void ExpectLinesInOrder(const std::string& out, const std::vector<std::string>& lines,
                               const std::string& also = std::string()) {
  std::size_t at = 0;
  for (const std::string& line : lines) {
    std::size_t found = out.find(line + "\n", at);
    EXPECT_NE(found, std::string::npos) << "missing \"" << line << "\" in:\n" << out << also;
    if (found != std::string::npos) at = found + line.size();
  }
}
