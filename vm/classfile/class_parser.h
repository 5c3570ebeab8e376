// The class-file parser: reads a raw class's file from the class path and builds, in
// permanent space, its constant pool, fields with static storage, methods with their
// bytecode, handlers and stack maps. Major versions 45 to 48 with the CLDC StackMap
// attribute. Every format violation raises java/lang/ClassFormatError with a fixed
// message (which ends the run: linkage errors never reach Java code).
#pragma once

#include <cstdint>

namespace quor {

struct ClassRecord;
struct ClassFileStream;

constexpr std::uint32_t kMaxCodeLength = 32767;          // refused from here on
constexpr std::uint32_t kMaxLocalsAndStack = 512;
constexpr std::uint32_t kMaxMethodArgumentWords = 255;

// Finds the class's file and parses it into the record.
void readRawClass(ClassRecord* clazz);
// Parses the stream into the record (the class path found it). The stream is closed.
// fromApplicationArchive: "/app.jar" or "/tck.jar" (the class flag 0x0100);
// fromAppJar: "/app.jar", whose member references may not name internal packages.
void parseClassFile(ClassRecord* clazz, ClassFileStream* stream, bool fromApplicationArchive,
                    bool fromAppJar = false);

// Set by Class.forName before a load: a missing file then raises
// ClassNotFoundException instead of NoClassDefFoundError. Every parse clears it.
void setClassLoadSwitch(bool on);

}  // namespace quor
