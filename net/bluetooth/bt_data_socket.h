// The payload path of a Bluetooth connection: a plain TCP socket on the local host whose
// port follows from the simulator's base, the Bluetooth address and the channel or PSM.
// L2CAP frames each packet with a 4-byte little-endian length; RFCOMM uses the socket as
// a byte stream.
// Every length read from the peer is checked before it is used.
//
// An L2CAP frame longer than the receive MTU, negative or cut short is refused (-1, an
// IOException in Java). Closing shuts the socket down, which wakes a waiting read with -1; the
// descriptor is closed only with the record.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "vm/platform/Psai.h"

// The receive state of an L2CAP data socket (0 or more: the length of the packet whose
// header has been read).
inline constexpr std::int32_t kBtFrameFailed = -1;
inline constexpr std::int32_t kBtFrameNoHeader = -2;
inline constexpr std::int32_t kBtFrameBusy = -3;
// The largest L2CAP payload: its MTU is a 16-bit number.
inline constexpr std::int32_t kBtLargestFrame = 65535;

struct BtDataSocket {
  // -1 when none. Closing takes it away and shuts the socket down, which wakes a read
  // that waits on it; the descriptor itself is closed only with the block, so that a
  // thread still inside a call never meets a reused descriptor.
  std::atomic<std::int32_t> socket{-1};
  std::int32_t listening = 0;
  std::int32_t pendingLength = kBtFrameNoHeader;
  std::int32_t accepted = 0;
  PsaiSocketAddress address{};
  // Frames the peer sends may not be longer (the receive MTU of the connection).
  std::int32_t largestFrame = kBtLargestFrame;
  std::int32_t retired = -1;  // the descriptor closing took away

  ~BtDataSocket();
};

// The base of the data ports when the simulator names none.
inline constexpr std::int32_t kBtDefaultDataPortBase = 20000;
// The base (the simulator's, 20000 by default) + 100 x the last address byte (signed) +
// the channel or PSM; -1 when that leaves the port range.
std::int32_t BtDataPort(const std::uint8_t* address, std::int32_t psmOrChannel,
                        std::int32_t base = kBtDefaultDataPortBase);
// 12 and 32 upper-case hexadecimal digits, the bytes in stored order.
std::string BtAddressText(const std::uint8_t* address);
std::string BtUuidText(const std::uint8_t* uuid);

// 0, or -1 when any step fails (a socket already opened stays in the block).
std::int32_t BtDataSocketListen(BtDataSocket& block, const std::uint8_t* localAddress, std::int32_t psmOrChannel,
                                std::int32_t base);
// Takes the next connection of a listening block into `into`: 0 or -1.
std::int32_t BtDataSocketAccept(BtDataSocket& listening, BtDataSocket& into);
std::int32_t BtDataSocketConnect(BtDataSocket& block, const std::uint8_t* remoteAddress, std::int32_t psmOrChannel,
                                 std::int32_t base);
// One framed packet: the length, or -1.
std::int32_t BtDataSocketSendPacket(BtDataSocket& block, const std::uint8_t* data, std::int32_t length);
// 1 when a whole packet is readable (its header is read on the way), else 0.
std::int32_t BtDataSocketPacketReady(BtDataSocket& block);
// One packet into at most `size` bytes (the rest of a longer one is discarded): the
// bytes stored, or -1 (a frame longer than the block allows, a peer that ends mid-frame).
std::int32_t BtDataSocketReceivePacket(BtDataSocket& block, std::uint8_t* buffer, std::int32_t size);
std::int32_t BtDataSocketWrite(BtDataSocket& block, const std::uint8_t* data, std::int32_t length);
std::int32_t BtDataSocketAvailable(BtDataSocket& block);
// One receive: the count, 0 at the end of the stream, or -1.
std::int32_t BtDataSocketRead(BtDataSocket& block, std::uint8_t* buffer, std::int32_t size);
// Waits until the socket has something to read (or its end): 1, 0 when the time ran out,
// -1 for a closed slot or a failure.
std::int32_t BtDataSocketWaitReadable(BtDataSocket& block, std::chrono::milliseconds limit);
void BtDataSocketClose(BtDataSocket& block);

// The frame reader behind BtDataSocketReceivePacket, over any byte source (a receive
// function: the count, 0 at the end, negative on failure), for the fuzzer and tests.
using BtByteSource = std::int32_t (*)(void* context, std::uint8_t* buffer, std::int32_t size);
std::int32_t BtReadFrame(BtByteSource source, void* context, std::int32_t* pending, std::uint8_t* buffer,
                         std::int32_t size, std::int32_t largestFrame);
