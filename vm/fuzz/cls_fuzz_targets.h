// Fuzz targets of the archive reader and the inflaters, shared by the libFuzzer
// programs and by the test that replays the kept inputs.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vm/classfile/class_file_stream.h"
#include "vm/classfile/class_loader.h"
#include "vm/classfile/class_parser.h"
#include "vm/classfile/class_path.h"
#include "vm/execution/exceptions.h"
#include "vm/classfile/inflate.h"
#include "vm/classfile/jar_reader.h"
#include "vm/classfile/mem_stream.h"
#include "vm/tests/vm_test_support.h"

namespace quor::fuzz {

inline void quietAlerts(const char*) {}

// The input is an archive registered as "/app.jar"; every entry is read once as a
// class and once as a resource.
inline void fuzzJarReader(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return;
  setVmAlertSink(quietAlerts);
  test::resetVmDataSections();
  test::startFreshHeap(1 << 20);
  omMemStream_resetAll();
  static const std::uint8_t kNoBytes[1] = {};
  omMemStream_register("/app.jar", size ? data : kNoBytes, nullptr, static_cast<std::uint32_t>(size));
  runInExitFrame([] {
    catchVmThrow([] {
      JarArchive archive;
      if (!jarOpenArchive("/app.jar", 0, &archive)) return;
      auto filter = [](const char*, std::uint32_t, std::uint32_t* room, void*) {
        *room = 12;
        return true;
      };
      auto action = [](const char* name, std::uint32_t, std::uint8_t*, std::uint32_t, void* user) {
        auto* a = static_cast<JarArchive*>(user);
        std::uint32_t length;
        jarReadEntry(a, name, &length, 0, true);
        jarReadEntry(a, name, &length, 0, false);
      };
      jarForEachEntry(&archive, filter, action, &archive);
      std::uint32_t length;
      jarReadEntry(&archive, "A.class", &length, 0, false);
      jarCloseArchive(&archive);
    });
  });
  setVmAlertSink(nullptr);
}

inline void* fuzzAllocate(void*, std::size_t bytes) { return std::malloc(bytes); }
inline void fuzzRelease(void*, void* block) { std::free(block); }

// Two bytes of expected length, then the compressed stream; both decoders run.
inline void fuzzInflate(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  std::uint32_t expected = data[0] | (data[1] << 8);
  struct Input {
    const std::uint8_t* bytes;
    std::size_t size, position;
  } input{data + 2, size - 2, 0};
  std::vector<std::uint8_t> out(expected + 1);
  auto read = [](void* stream, void* destination, int count) {
    auto* in = static_cast<Input*>(stream);
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), in->size - in->position);
    std::memcpy(destination, in->bytes + in->position, n);
    in->position += n;
    return static_cast<int>(n);
  };
  std::uint8_t* p = out.data();
  inflateJarData(&input, read, static_cast<std::uint32_t>(input.size), &p, expected);
  input.position = 0;
  auto fetch = [](const void* source, void*) {
    auto* in = const_cast<Input*>(static_cast<const Input*>(source));
    return in->position < in->size ? in->bytes[in->position++] : 0;
  };
  InflateMemoryContext memory{fuzzAllocate, fuzzRelease, nullptr};
  p = out.data();
  inflateRaw(&memory, &input, fetch, static_cast<std::uint32_t>(input.size), &p, expected, nullptr);
}

// The input is a class file for the record "Fuzz"; a fresh VM for every input.
inline void fuzzClassParser(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 18)) return;
  setVmAlertSink(quietAlerts);
  runInExitFrame([&] {
    test::startVmWithOneThread();
    catchVmThrow([&] {
      ClassRecord* clazz = classRecordForName("Fuzz", 4);
      auto* stream = reinterpret_cast<ClassFileStream*>(
          allocRawBytes(kClassStreamHeaderBytes + static_cast<std::uint32_t>(size)));
      stream->kind = kClassStreamMemory;
      stream->size = static_cast<std::uint32_t>(size);
      stream->position = 0;
      if (size) std::memcpy(stream->data, data, size);
      parseClassFile(clazz, stream, true);
    });
  });
  setVmAlertSink(nullptr);
}

// The input is "/app.jar" on the class path; the class "A" is loaded from it.
inline void fuzzJarClassLoad(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return;
  setVmAlertSink(quietAlerts);
  runInExitFrame([&] {
    test::startVmWithOneThread();
    omMemStream_resetAll();
    static const std::uint8_t kNoBytes[1] = {};
    omMemStream_register("/app.jar", size ? data : kNoBytes, nullptr, static_cast<std::uint32_t>(size));
    initClassPath("/app.jar");
    catchVmThrow([] { loadClassWithSuperclasses(classRecordForName("A", 1)); });
  });
  setVmAlertSink(nullptr);
}

}  // namespace quor::fuzz
