// Internal: the shapes the connection natives share. Argument 0 is the connection int (a
// ConnectionRecord, see connection_records.h); a native answers -1 when the record is not
// open. Bytes of stream connections travel through per-slot transfer buffers, so no Java
// array stays pinned while a worker uses it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "net/natives/connection_records.h"

namespace quor::net {

// The result of `call` on the porting handle of the open record, or -1.
template <typename Call>
void pushForOpen(Call call) {
  std::int32_t handle = openHandle(nativeIntParameter(0));
  pushIntResult(handle < 0 ? -1 : call(handle));
}

// Closes the record, then its porting handle with `close`; -1 when it was not open.
template <typename Close>
void pushClosed(Close close) {
  std::int32_t handle = closeRecord(nativeIntParameter(0));
  pushIntResult(handle < 0 ? -1 : close(handle));
}

// A port number from a porting call: 0 to 65535, anything else -1.
inline std::int32_t portNumber(std::int32_t port) { return port < 0 || port > 65535 ? -1 : port; }

// The porting handle of the record, open or not (the id its events carry); -1 for none.
inline void pushPortingHandle() {
  ConnectionRecord* record = recordOf(nativeIntParameter(0));
  pushIntResult(record ? record->portingHandle : -1);
}

// (connection, byte[] address): the dotted text that `get` writes, copied into the array;
// its length.
template <typename Get>
void pushAddress(Get get) {
  std::int32_t handle = openHandle(nativeIntParameter(0));
  JavaArray* array = arrayParameter(1);
  if (handle < 0 || !array) {
    pushIntResult(-1);
    return;
  }
  char text[16];
  std::int32_t length = get(handle, text, static_cast<std::int32_t>(sizeof text));
  if (length < 0 || length > getByteArrayLength(array)) {
    pushIntResult(-1);
    return;
  }
  copyToArray(text, array, 0, length);
  pushIntResult(length);
}

constexpr std::int32_t kStreamTransfer = 8192;

struct StreamBuffers {
  std::uint8_t receive[kStreamTransfer];
  std::uint8_t send[kStreamTransfer];
};

// The buffers of a porting slot, null for a handle outside the table.
template <typename Buffers, std::int32_t Slots>
Buffers* buffersOf(Buffers (&table)[Slots], std::int32_t handle) {
  return handle >= 0 && handle < Slots ? &table[handle] : nullptr;
}

using ReceiveFunction = std::int32_t (*)(std::int32_t, void*, std::int32_t);

// Queues a receive of at most `size` bytes (and at most one buffer) into the slot's
// buffer; the porting result, or -1 without buffers.
template <std::int32_t Slots>
std::int32_t startReceive(ReceiveFunction receive, StreamBuffers (&table)[Slots], std::int32_t handle,
                          std::int32_t size) {
  StreamBuffers* buffers = buffersOf(table, handle);
  if (!buffers) return -1;
  return receive(handle, buffers->receive, std::clamp(size, 0, kStreamTransfer));
}

// (connection, byte[] b, int offset, int count): copies out what the receive event
// reported; the count, or -1 without buffers.
inline void pushTakeRead(StreamBuffers* buffers) {
  if (!buffers) {
    pushIntResult(-1);
    return;
  }
  std::int32_t count = std::min(nativeIntParameter(3), kStreamTransfer);
  copyToArray(buffers->receive, arrayParameter(1), nativeIntParameter(2), count);
  pushIntResult(count);
}

// (connection, byte[] b, int offset, int length): copies at most one buffer in and
// queues it with `send`; its result, or -1 without buffers.
template <typename Send>
void pushWrite(StreamBuffers* buffers, std::int32_t handle, Send send) {
  if (!buffers) {
    pushIntResult(-1);
    return;
  }
  std::int32_t length = std::min(nativeIntParameter(3), kStreamTransfer);
  copyFromArray(arrayParameter(1), nativeIntParameter(2), length, buffers->send);
  pushIntResult(send(handle, buffers->send, length));
}

}  // namespace quor::net
