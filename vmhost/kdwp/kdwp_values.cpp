// Class names, tags, locations, values and frames as the debugger sees them.
#include <cstring>

#include "vmhost/kdwp/kdwp_internal.h"
#include "interp/precheck/loaded_code.h"
#include "vm/execution/class_lookup.h"
#include "vm/memory/heap.h"
#include "vm/rom/name_table.h"
#include "vm/rom/rom_image.h"
#include "vm/execution/threads.h"

namespace quor {

namespace {

// Translates between the VM's records and the debugger's view of them: class names, method
// indices, locations, tagged values and a thread's frames. References go out as ids from
// omKdwp_getObjectId and come back through omKdwp_fromId; in both directions kdwpIsValidObject
// decides whether a reference is passed on or becomes 0. The class name format and the method
// index base are taken from the shared kdwp() state at each call.
std::string fullName(const ClassRecord* clazz) {
  char name[512];
  getClassNameBuffer(clazz, name, sizeof name);
  return name;
}

// h = sum of (S[k] + k * m) * (k + 1) over the name's signed bytes, wrapping at 32 bits.
std::uint32_t nameHash(const std::string& name, std::int32_t multiplier) {
  // For "AB" and multiplier 2 this gives 65 * 1 + (66 + 2) * 2 = 201. The sum is unsigned because
  // signed overflow would be undefined.
  std::uint32_t h = 0;
  for (std::size_t k = 0; k < name.size(); ++k) {
    // The cast to int8 makes bytes from 0x80 up negative even where plain char is unsigned: 0xE9
    // counts as -23.
    auto c = static_cast<std::int32_t>(static_cast<std::int8_t>(name[k]));
    h += (static_cast<std::uint32_t>(c) + static_cast<std::uint32_t>(k) * static_cast<std::uint32_t>(multiplier)) *
         static_cast<std::uint32_t>(k + 1);
  }
  return h;
}

}  // namespace

std::uint8_t omKdwp_typeTag(const ClassRecord* clazz) {
  if (clazz->isArray()) return 3;
  if (clazz->isInterface()) return 2;
  return 1;
}

std::int32_t omKdwp_classStatus(const ClassRecord* clazz) {
  // An array answers 7 whatever its status field holds. In JDWP's status bits that is verified
  // (1), prepared (2) and initialized (4) together; 8 is the error bit.
  if (clazz->isArray()) return 7;
  switch (clazz->status) {
    case CLASS_LOADING: case CLASS_LOADED: case CLASS_LINKED: return 3;
    case CLASS_VERIFIED: return 1;
    case CLASS_READY: return 7;
    case CLASS_ERROR: return 8;
    default: return 0;
  }
}

std::string kdwpClassSignature(const ClassRecord* clazz) {
  std::string name = fullName(clazz);
  // An array's name already serves as its signature, while Foo becomes LFoo;.
  return clazz->isArray() ? name : "L" + name + ";";
}

void kdwpWriteClassName(omKdwpOutStream& out, const ClassRecord* clazz, bool honourHash) {
  std::int32_t option = kdwp().classNameOption;
  std::int32_t format = option & 0xFFFF;
  // The low half of the option picks the format and the signed high half is the hash multiplier:
  // 0x001F0003 means format 3 with multiplier 31. Anything but formats 2 to 4 falls back to the
  // full signature. Nothing written tells which form was used, so the reader has to know.
  if (!honourHash || clazz->isArray() || format < 2 || format > 4) {
    out.writeString(kdwpClassSignature(clazz));
    return;
  }
  std::string name = fullName(clazz);
  auto multiplier = static_cast<std::int32_t>(static_cast<std::int16_t>(option >> 16));
  std::uint32_t h = nameHash(name, multiplier);
  std::uint32_t length = static_cast<std::uint32_t>(name.size()) & 31;
  if (format == 2) {
    out.writeShort(static_cast<std::int16_t>(h));
  } else if (format == 3) {
    // Three bytes hold 19 hash bits above 5 length bits. With hash 201 and length 2 the value is
    // 6434, sent as 00 19 22.
    std::uint32_t v = (h << 5) | length;
    out.writeByte(static_cast<std::uint8_t>(v >> 16));
    out.writeShort(static_cast<std::int16_t>(v & 0xFFFF));
  } else {
    std::string base = clazz->baseName ? std::string(clazz->baseName->bytes, clazz->baseName->length) : name;
    std::uint32_t first = base.empty() ? 0 : static_cast<std::uint8_t>(base.front());
    std::uint32_t last = base.empty() ? 0 : static_cast<std::uint8_t>(base.back());
    // Four bytes hold 17 hash bits, then 5 bits each for the full name's length and the base
    // name's first and last characters. Hash 201, length 2 and base name "AB" give 0x00648822.
    // Keeping 5 bits drops letter case, so 'A' and 'a' both become 1.
    std::uint32_t v = (h << 15) | (length << 10) | ((first & 31) << 5) | (last & 31);
    out.writeByte(static_cast<std::uint8_t>(v >> 24));
    out.writeByte(static_cast<std::uint8_t>(v >> 16));
    out.writeShort(static_cast<std::int16_t>(v & 0xFFFF));
  }
}

std::uint32_t kdwpMethodIndex(const MethodRecord* method) {
  // The index is the method's place in its own class's table plus the configured base;
  // kdwpMethodAt undoes this and must use the same base.
  auto* table = fromVmWord<MethodTable>(method->clazz->methodTable);
  return static_cast<std::uint32_t>(method - table->methods) + kdwp().methodIndexBase;
}

MethodRecord* kdwpMethodAt(ClassRecord* clazz, std::uint32_t index) {
  if (!clazz || clazz->isArray() || !clazz->methodTable) return nullptr;
  auto* table = fromVmWord<MethodTable>(clazz->methodTable);
  std::uint32_t base = kdwp().methodIndexBase;
  // With base 1 and three methods, 1 to 3 are accepted. An index below the base is refused before
  // the subtraction can wrap.
  if (index < base || index - base >= table->count) return nullptr;
  return &table->methods[index - base];
}

void kdwpWriteLocation(omKdwpOutStream& out, const MethodRecord* method, std::int64_t offset) {
  out.writeByte(1);
  out.writeId(omKdwp_getPointerId(method->clazz.get()));
  out.writeInt(static_cast<std::int32_t>(kdwpMethodIndex(method)));
  out.writeLong(offset);
}

bool kdwpIsValidObject(const void* object) {
  if (!object) return false;
  if (classifyHeapAddress(object) == 0) {
    if (!isInHeapBlock(object)) return false;
    GcType type = objectGcType(object);
    // Being in a heap block is not enough: blocks of other GC types are refused, so they never
    // reach the debugger as objects.
    return type == GCT_INSTANCE || type == GCT_ARRAY || type == GCT_OBJECTARRAY || type == GCT_WEAKREFERENCE;
  }
  WellKnownClasses* known = wellKnownClasses();
  std::uint32_t clazz = static_cast<const JavaObject*>(object)->clazz.word;
  // Outside that range only strings, class objects and char arrays pass, by exact class word.
  return clazz && (clazz == known->string || clazz == known->clazz || clazz == known->primitiveArrays[T_CHAR]);
}

std::uint8_t kdwpObjectTag(const void* object) {
  auto* o = static_cast<const JavaObject*>(object);
  ClassRecord* c = o->clazz.get();
  WellKnownClasses* known = wellKnownClasses();
  // The object must be non-null, as its class is read at once. Strings and class objects match
  // exactly, but a thread is matched through its superclasses, so an instance of a thread subclass
  // is 't' too.
  if (c->isArray()) return '[';
  if (o->clazz.word == known->string) return 's';
  if (o->clazz.word == known->clazz) return 'c';
  if (isSuperclassOrSelf(c, fromVmWord<ClassRecord>(known->thread))) return 't';
  return 'L';
}

void kdwpWriteObjectValue(omKdwpOutStream& out, std::uint32_t ref) {
  void* object = ref ? fromVmWord<void>(ref) : nullptr;
  // Null and invalid references look the same to the debugger: tag 'L' and id 0.
  if (!kdwpIsValidObject(object)) {
    out.writeByte('L');
    out.writeId(0);
    return;
  }
  out.writeByte(kdwpObjectTag(object));
  out.writeId(omKdwp_getObjectId(object));
}

std::uint32_t kdwpValueWords(std::uint8_t tag) {
  if (tag == 'J' || tag == 'D') return 2;
  return tag == 'V' ? 0 : 1;
}

void kdwpWriteValue(omKdwpOutStream& out, std::uint8_t tag, const std::uint32_t* words, bool tagged) {
  // words must hold kdwpValueWords(tag) entries. A two-word value keeps its low half in words[0]
  // but is sent high half first. A tagged reference gets the tag of the actual object, not the one
  // passed in.
  switch (tag) {
    case 'B': case 'Z':
      if (tagged) out.writeByte(tag);
      out.writeByte(static_cast<std::uint8_t>(words[0]));
      break;
    case 'C': case 'S':
      if (tagged) out.writeByte(tag);
      out.writeShort(static_cast<std::int16_t>(words[0]));
      break;
    case 'I': case 'F':
      if (tagged) out.writeByte(tag);
      out.writeInt(static_cast<std::int32_t>(words[0]));
      break;
    case 'J': case 'D':
      if (tagged) out.writeByte(tag);
      out.writeInt(static_cast<std::int32_t>(words[1]));
      out.writeInt(static_cast<std::int32_t>(words[0]));
      break;
    case 'V':
      if (tagged) out.writeByte(tag);
      break;
    default:
      if (tagged) {
        kdwpWriteObjectValue(out, words[0]);
      } else {
        void* object = words[0] ? fromVmWord<void>(words[0]) : nullptr;
        out.writeId(kdwpIsValidObject(object) ? omKdwp_getObjectId(object) : 0);
      }
      break;
  }
}

void kdwpReadValue(omKdwpInStream& in, std::uint8_t tag, std::uint32_t* words) {
  // Narrow values fill a whole word: 0xFFFF becomes 0xFFFFFFFF as 'S' but 0x0000FFFF as 'C', since
  // only char is unsigned. On a failed stream the reads give zeros, so check in.failed() before
  // storing the result.
  switch (tag) {
    case 'B': case 'Z': words[0] = static_cast<std::uint32_t>(static_cast<std::int8_t>(in.readByte())); break;
    case 'C': words[0] = static_cast<std::uint16_t>(in.readShort()); break;
    case 'S': words[0] = static_cast<std::uint32_t>(static_cast<std::int32_t>(in.readShort())); break;
    case 'I': case 'F': words[0] = static_cast<std::uint32_t>(in.readInt()); break;
    case 'J': case 'D':
      words[1] = static_cast<std::uint32_t>(in.readInt());
      words[0] = static_cast<std::uint32_t>(in.readInt());
      break;
    case 'V': break;
    default: {
      void* object = omKdwp_fromId(in.readId());
      words[0] = kdwpIsValidObject(object) ? toVmWord(object) : 0;
      break;
    }
  }
}

std::uint32_t kdwpThreadFrames(VmThread* thread, KdwpFrame* frames, std::uint32_t max) {
  // The walk starts from the saved registers, so the calling thread has to save its own first.
  if (thread == currentThread()) saveThreadRegisters(thread);
  FrameHeader* frame = thread->savedFp ? fromVmWord<FrameHeader>(thread->savedFp) : nullptr;
  auto* ip = reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(thread->savedIp));
  std::uint32_t count = 0;
  for (; frame; ++count) {
    // Frames past max are still counted: five frames with max 2 fill two entries and return 5.
    // Each frame stores its caller's ip, so that is fetched before moving on.
    if (count < max) frames[count] = {frame, ip};
    ip = reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(frame->previousIp));
    frame = frame->previous ? frame->previous.get() : nullptr;
  }
  return count;
}

std::int64_t kdwpFrameOffset(const KdwpFrame& frame) {
  MethodRecord* m = frame.frame->method.get();
  if ((m->accessFlags & ACC_NATIVE) || !m->code) return 0;
  auto* code = fromVmWord<std::uint8_t>(m->code);
  // An ip outside the method's code gives 0, the same answer as for a native method, so 0 does not
  // prove the frame is at its start.
  if (frame.ip < code || frame.ip > code + m->codeLength) return 0;
  return loadedCodeOffset(m, static_cast<std::uint32_t>(frame.ip - code));
}

}  // namespace quor
