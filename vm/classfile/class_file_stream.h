// The stream the class-file parser reads: an archive entry's bytes in a heap block,
// or an open virtual file. Reads past the end raise java/lang/ClassFormatError
// "Class file size does not match" (which ends the run: linkage errors are never
// thrown to Java code).
#pragma once

#include <cstdint>

namespace quor {

struct OmMemStream;
struct ConstantPool;

struct ClassFileStream {
  std::uint32_t kind;      // kClassStreamMemory or kClassStreamFile
  std::uint32_t size;      // bytes of data (a file: its size, 0 when unknown)
  std::uint32_t position;  // memory: read position; file: the OmMemStream's VM word
  std::uint8_t data[4];    // memory kind: size bytes follow

  OmMemStream* file() const;
};

constexpr std::uint32_t kClassStreamFile = 0;
constexpr std::uint32_t kClassStreamMemory = 1;
constexpr std::uint32_t kClassStreamHeaderBytes = 12;

int classStreamReadByte(ClassFileStream* stream);
int classStreamReadU1(ClassFileStream* stream);
std::uint32_t classStreamReadU2(ClassFileStream* stream);
std::uint32_t classStreamReadU4(ClassFileStream* stream);
void classStreamReadBytes(ClassFileStream* stream, void* buffer, std::uint32_t n);
// position -1: the current one. -> bytes copied, or -1 (see the .cpp).
int classStreamReadAt(ClassFileStream* stream, void* buffer, std::int64_t position, std::uint32_t n, bool strict);
std::uint32_t classStreamRemaining(const ClassFileStream* stream);
void classStreamSkip(ClassFileStream* stream, std::uint32_t n);
void classStreamClose(ClassFileStream* stream);
// u2 count, then per attribute a u2 name index, a u4 length and that many bytes.
// poolCount and poolEntryPresent decide "Bad Utf8 index".
void skipAttributes(ClassFileStream* stream, std::uint32_t poolCount, bool (*poolEntryPresent)(std::uint32_t, void*),
                    void* user);

[[noreturn]] void throwClassFileSizeMismatch();

}  // namespace quor
