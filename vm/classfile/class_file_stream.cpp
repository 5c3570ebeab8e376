// Class-file streams (see class_file_stream.h).
#include "vm/classfile/class_file_stream.h"

#include <algorithm>
#include <cstring>

#include "vm/execution/exceptions.h"
#include "vm/classfile/mem_stream.h"

namespace quor {

namespace {

// Reads big-endian class-file data through one set of calls from either of two sources: bytes that
// follow the stream header in memory, or a virtual file. The kind field picks the branch on each
// call and also decides what position means, a byte offset or a file handle. Wider reads are built
// on the single-byte read, and bulk reads and skips have their own paths for each kind. Data that
// runs out raises ClassFormatError, except in the calls that report it as -1.
constexpr const char* kClassFormatError = "java/lang/ClassFormatError";

bool isMemory(const ClassFileStream* stream) { return stream->kind == kClassStreamMemory; }

}  // namespace

// Valid for the file kind alone; in a memory stream the same word is a byte offset.
OmMemStream* ClassFileStream::file() const { return fromVmWord<OmMemStream>(position); }

void throwClassFileSizeMismatch() { throwWithMessage(kClassFormatError, "Class file size does not match"); }

int classStreamReadByte(ClassFileStream* stream) {
  if (!isMemory(stream)) return omMemStream_getc(stream->file());
  if (stream->position >= stream->size) return -1;
  return stream->data[stream->position++];
}

int classStreamReadU1(ClassFileStream* stream) {
  int byte = classStreamReadByte(stream);
  if (byte < 0) throwClassFileSizeMismatch();
  return byte;
}

std::uint32_t classStreamReadU2(ClassFileStream* stream) {
  // The high half is read in its own statement because C++ leaves the operand order of | open.
  // Bytes CA FE give 0xCAFE.
  std::uint32_t high = static_cast<std::uint32_t>(classStreamReadU1(stream));
  return (high << 8) | static_cast<std::uint32_t>(classStreamReadU1(stream));
}

std::uint32_t classStreamReadU4(ClassFileStream* stream) {
  std::uint32_t high = classStreamReadU2(stream);
  return (high << 16) | classStreamReadU2(stream);
}

void classStreamReadBytes(ClassFileStream* stream, void* buffer, std::uint32_t n) {
  classStreamReadAt(stream, buffer, -1, n, true);
}

// Memory: strict and short raises; exactly at the end -1; else min(n, left) copied.
// File: seeks when a position is given; strict and short raises; non-strict -1 when
// nothing was delivered.
int classStreamReadAt(ClassFileStream* stream, void* buffer, std::int64_t position, std::uint32_t n, bool strict) {
  if (isMemory(stream)) {
    if (position >= 0) {
      if (position > stream->size) throwClassFileSizeMismatch();
      stream->position = static_cast<std::uint32_t>(position);
    }
    // Cannot wrap, because position is kept at or below size.
    std::uint32_t left = stream->size - stream->position;
    if (strict && left < n) throwClassFileSizeMismatch();
    if (n == 0) return 0;
    if (left == 0) return -1;
    std::uint32_t count = std::min(n, left);
    std::memcpy(buffer, stream->data + stream->position, count);
    stream->position += count;
    return static_cast<int>(count);
  }
  OmMemStream* file = stream->file();
  if (position >= 0 && (position > 0x7FFFFFFF || omMemStream_seek(file, static_cast<int>(position), 0) < 0)) {
    if (strict) throwClassFileSizeMismatch();
    return -1;
  }
  if (n == 0) return 0;
  int got = omMemStream_read(file, buffer, static_cast<int>(std::min<std::uint32_t>(n, 0x7FFFFFFF)));
  if (strict && got != static_cast<int>(n)) throwClassFileSizeMismatch();
  return got <= 0 ? -1 : got;
}

std::uint32_t classStreamRemaining(const ClassFileStream* stream) {
  if (isMemory(stream)) return stream->size - stream->position;
  std::uint32_t at = omMemStream_tell(stream->file());
  return stream->size && at <= stream->size ? stream->size - at : 0;
}

void classStreamSkip(ClassFileStream* stream, std::uint32_t n) {
  if (isMemory(stream)) {
    // Compared by subtraction, since position + n could wrap for a large n.
    if (stream->size - stream->position < n) throwClassFileSizeMismatch();
    stream->position += n;
    return;
  }
  OmMemStream* file = stream->file();
  // With no known size a seek has no end to be checked against, so the bytes are read one at a
  // time and the end shows itself.
  if (stream->size == 0) {
    for (std::uint32_t i = 0; i < n; ++i) {
      if (omMemStream_getc(file) < 0) throwClassFileSizeMismatch();
    }
    return;
  }
  // The sum is 64-bit so that a length near 4 GB cannot wrap to a small target.
  std::uint64_t target = static_cast<std::uint64_t>(omMemStream_tell(file)) + n;
  if (target > stream->size || omMemStream_seek(file, static_cast<int>(target), 0) < 0) throwClassFileSizeMismatch();
}

void classStreamClose(ClassFileStream* stream) {
  // A zero handle marks a closed file, which makes a second close harmless.
  if (isMemory(stream) || !stream->position) return;
  omMemStream_close(stream->file());
  stream->position = 0;
}

void skipAttributes(ClassFileStream* stream, std::uint32_t poolCount, bool (*poolEntryPresent)(std::uint32_t, void*),
                    void* user) {
  std::uint32_t count = classStreamReadU2(stream);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t nameIndex = classStreamReadU2(stream);
    // The range is tested first because the callback may index its table without a check.
    if (nameIndex == 0 || nameIndex >= poolCount || !poolEntryPresent(nameIndex, user)) {
      throwWithMessage(kClassFormatError, "Bad Utf8 index");
    }
    classStreamSkip(stream, classStreamReadU4(stream));
  }
}

}  // namespace quor
