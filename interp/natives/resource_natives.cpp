// ResourceInputStream natives: resource files of the class path as VM streams. The
// stream object handed to Java is the class-file stream block itself (raw bytes, so the
// collector keeps it while the Java object refers to it).
#include <cstdint>
#include <string>

#include "vm/classfile/class_file_stream.h"
#include "vm/classfile/class_path.h"
#include "vm/execution/exceptions.h"
#include "vm/native/native_invoke.h"
#include "vm/rom/vm_records.h"

using namespace quor;

namespace {

constexpr const char* kIOException = "java/io/IOException";

ClassFileStream* streamParameter(std::uint32_t index) {
  auto* stream = fromVmWord<ClassFileStream>(nativeParameter(index));
  if (!stream) throwByClassName(kIOException);
  return stream;
}

// The bytes of the stream in all: a memory stream knows them, a file its size.
std::uint32_t streamSize(const ClassFileStream* stream) { return stream->size; }

}  // namespace

// open(String name) -> Object. The low byte of each character makes the name. Names in
// the system packages are never resources of the class path: looking them up in an
// application archive would end the run.
extern "C" void Java_com_sun_cldc_io_ResourceInputStream_open() {
  auto* name = fromVmWord<JavaString>(nativeParameter(0));
  if (!name) throwByClassName("java/lang/NullPointerException");
  std::string text;
  JavaArray* value = name->value.get();
  for (std::int32_t i = 0; i < name->count; ++i) {
    text += static_cast<char>(value->chars()[name->offset + i] & 0xFF);
  }
  if (text.empty() || text.find('\0') != std::string::npos || isSystemPackageName(text.c_str(), "/app.jar")) {
    throwByClassName(kIOException);
  }
  ClassFileStream* stream = openResourceStream(text.c_str());
  if (!stream) throwByClassName(kIOException);
  pushObjectResult(stream);
}

extern "C" void Java_com_sun_cldc_io_ResourceInputStream_close() {
  if (auto* stream = fromVmWord<ClassFileStream>(nativeParameter(0))) classStreamClose(stream);
}

extern "C" void Java_com_sun_cldc_io_ResourceInputStream_read() {
  ClassFileStream* stream = streamParameter(0);
  if (stream->kind == kClassStreamFile && !stream->position) throwByClassName(kIOException);
  pushIntResult(classStreamReadByte(stream));
}

// readBytes(Object stream, byte[] b, int offset, int position, int length) -> count or -1.
extern "C" void Java_com_sun_cldc_io_ResourceInputStream_readBytes() {
  ClassFileStream* stream = streamParameter(0);
  auto* bytes = fromVmWord<JavaArray>(nativeParameter(1));
  std::int32_t offset = nativeIntParameter(2), position = nativeIntParameter(3), length = nativeIntParameter(4);
  if (!bytes) throwByClassName(kIOException);
  if (offset < 0 || length < 0 || static_cast<std::uint32_t>(offset) > bytes->length ||
      static_cast<std::uint32_t>(length) > bytes->length - static_cast<std::uint32_t>(offset)) {
    throwByClassName("java/lang/IndexOutOfBoundsException");
  }
  if (stream->kind == kClassStreamFile && !stream->position) throwByClassName(kIOException);
  if (length == 0) {
    pushIntResult(0);
    return;
  }
  // A position past the end reads nothing (the stream itself would take it as a
  // damaged class file).
  if (position < -1 || (position >= 0 && static_cast<std::uint32_t>(position) >= streamSize(stream) &&
                        (stream->kind == kClassStreamMemory || streamSize(stream) != 0))) {
    pushIntResult(-1);
    return;
  }
  pushIntResult(classStreamReadAt(stream, bytes->bytes() + offset, position, static_cast<std::uint32_t>(length), false));
}

extern "C" void Java_com_sun_cldc_io_ResourceInputStream_size() {
  ClassFileStream* stream = streamParameter(0);
  if (stream->kind == kClassStreamFile && !stream->position) throwByClassName(kIOException);
  pushIntResult(static_cast<std::int32_t>(classStreamRemaining(stream)));
}
