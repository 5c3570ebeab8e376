// The command sets the agent answers: JDWP sets 1 to 17 (numbered as JDWP numbers them,
// many answering NOT_IMPLEMENTED) and the vendor set 128.
#include <cstdio>
#include <cstring>
#include <vector>

#include "vmhost/kdwp/kdwp_internal.h"
#include "vm/execution/class_lookup.h"
#include "vm/memory/heap.h"
#include "vm/rom/modified_utf8.h"
#include "vm/rom/name_table.h"
#include "vm/rom/rom_image.h"
#include "vm/classfile/stack_map.h"
#include "vm/execution/thread_start.h"
#include "vm/execution/threads.h"

namespace quor {

namespace {

using Handler = void (*)(omKdwpInStream&, omKdwpOutStream&);

// One command set's handlers, indexed by command number minus one. The count must match the array,
// since the dispatcher checks the command against it before it indexes.
struct CommandTable {
  std::uint32_t count;
  const Handler* handlers;  // commands 1..count; a null entry answers with an empty reply
};

// ---- helpers ----

ClassRecord* classFromId(std::uint32_t id) {
  // An id may also stand for an ordinary object, so the pointer counts as a class only when its
  // own class word is the well-known clazz. Every other id gives null.
  void* p = omKdwp_fromId(id);
  if (!p) return nullptr;
  auto* c = static_cast<ClassRecord*>(p);
  return c->clazz.word == wellKnownClasses()->clazz ? c : nullptr;
}

// The link is a VM word, and 0 ends the list.
VmThread* nextThread(VmThread* t) { return t->nextAlive ? fromVmWord<VmThread>(t->nextAlive) : nullptr; }

bool isLiveThread(const VmThread* t) { return t && !(t->state & (THREAD_NEW | THREAD_DEAD)); }

// A field id travels as a class id and an index into that class's field table. Array classes,
// classes without a table and indexes out of range give null, which the callers answer with
// KDWP_INVALID_FIELDID. The sign is tested before the cast to unsigned.
FieldRecord* fieldAt(ClassRecord* clazz, std::int32_t index) {
  if (!clazz || clazz->isArray() || !clazz->fieldTable) return nullptr;
  auto* table = fromVmWord<FieldTable>(clazz->fieldTable);
  if (index < 0 || static_cast<std::uint32_t>(index) >= table->count) return nullptr;
  return &table->fields[index];
}

// The first letter of the field's signature is its tag, with arrays folded into 'L': "[I" gives
// 'L', "J" gives 'J'.
std::uint8_t fieldTag(const FieldRecord* field) {
  char signature[256];
  change_Key_to_FieldSignature_inBuffer(field->typeKey(), signature, sizeof signature);
  return signature[0] == '[' ? 'L' : static_cast<std::uint8_t>(signature[0]);
}

// The slot means two things: for a static field it is the VM word of the storage itself, for an
// instance field an index into the object's words. An instance field without an object gives null.
std::uint32_t* fieldStorage(FieldRecord* field, JavaObject* object) {
  if (field->accessFlags & ACC_STATIC) return fromVmWord<std::uint32_t>(field->slot);
  return object ? &object->fields[field->slot] : nullptr;
}

// Two zero words are enough for the widest values, long and double.
void writeZero(omKdwpOutStream& out, std::uint8_t tag) {
  std::uint32_t zero[2] = {0, 0};
  kdwpWriteValue(out, tag, zero, true);
}

// The count, then per field id its tagged value; statics only when staticOnly.
void getFieldValues(omKdwpInStream& in, omKdwpOutStream& out, JavaObject* object, bool staticOnly) {
  std::int32_t count = in.readInt();
  out.writeInt(count);
  for (std::int32_t i = 0; i < count && !in.failed() && !out.failed(); ++i) {
    ClassRecord* clazz = classFromId(in.readId());
    FieldRecord* field = fieldAt(clazz, in.readInt());
    // With staticOnly the callers pass no object, so an instance field has nowhere to be read from
    // and is refused.
    if (!field || (staticOnly && !(field->accessFlags & ACC_STATIC))) {
      out.setError(KDWP_INVALID_FIELDID);
      return;
    }
    std::uint8_t tag = fieldTag(field);
    std::uint32_t* storage = fieldStorage(field, object);
    // The reply has already announced the full count, so a field that cannot be shown still has to
    // contribute a value; leaving it out would shift the ones after it.
    if (!storage || omKdwp_isHiddenField(field)) {
      writeZero(out, tag);
      continue;
    }
    kdwpWriteValue(out, tag, storage, true);
  }
}

// Writes the fields one by one as they are read. An invalid field id stops the loop with an error,
// but the fields set before it keep their new values.
void setFieldValues(omKdwpInStream& in, omKdwpOutStream& out, JavaObject* object, bool staticOnly) {
  std::int32_t count = in.readInt();
  for (std::int32_t i = 0; i < count && !in.failed(); ++i) {
    ClassRecord* clazz = classFromId(in.readId());
    FieldRecord* field = fieldAt(clazz, in.readInt());
    if (!field || (staticOnly && !(field->accessFlags & ACC_STATIC))) {
      out.setError(KDWP_INVALID_FIELDID);
      return;
    }
    std::uint32_t words[2] = {0, 0};
    std::uint8_t tag = fieldTag(field);
    // The packet carries no tag here, so the field's own type decides how many bytes are taken.
    // The value is read before the storage is tested, because a skipped field must still be
    // consumed for the next id to be found.
    kdwpReadValue(in, tag, words);
    std::uint32_t* storage = fieldStorage(field, object);
    // Fields that are hidden, have no storage or lie outside the heap block are passed over
    // without an error.
    if (!storage || omKdwp_isHiddenField(field) || in.failed() || !isInHeapBlock(storage)) continue;
    storage[0] = words[0];
    if (kdwpValueWords(tag) == 2) storage[1] = words[1];
  }
}

JavaObject* objectFromId(std::uint32_t id) {
  // The pointer behind an id is checked as an object before anyone follows its class, so callers
  // only need to test for null.
  void* p = omKdwp_fromId(id);
  return kdwpIsValidObject(p) ? static_cast<JavaObject*>(p) : nullptr;
}

JavaArray* arrayFromId(std::uint32_t id) {
  // An id that is invalid and an id of a non-array object both give null.
  JavaObject* o = objectFromId(id);
  return o && o->clazz->isArray() ? reinterpret_cast<JavaArray*>(o) : nullptr;
}

// The element tag of an array: its primitive letter, or '[' / 'L' for references.
std::uint8_t elementTag(JavaArray* array) {
  ArrayClassRecord* ac = asArrayClass(array->clazz.get());
  // The element word holds either a primitive type code or the VM word of the element class, so
  // the default case is always a reference. An int[][] gives '[', a String[] gives 'L'.
  switch (ac->element) {
    case T_BOOLEAN: return 'Z';
    case T_CHAR: return 'C';
    case T_FLOAT: return 'F';
    case T_DOUBLE: return 'D';
    case T_BYTE: return 'B';
    case T_SHORT: return 'S';
    case T_INT: return 'I';
    case T_LONG: return 'J';
    default: return fromVmWord<ClassRecord>(ac->element)->isArray() ? '[' : 'L';
  }
}

// Widens an element to VM words: boolean, byte and short are sign-extended, char is not. Byte 0xFF
// becomes 0xFFFFFFFF, char 0xFFFF stays 0x0000FFFF. A long or double at index 3 is taken from data
// words 6 and 7; the other types leave words[1] untouched.
void loadElement(JavaArray* a, std::uint8_t tag, std::uint32_t i, std::uint32_t* words) {
  switch (tag) {
    case 'Z': case 'B': words[0] = static_cast<std::uint32_t>(static_cast<std::int8_t>(a->bytes()[i])); break;
    case 'C': words[0] = a->chars()[i]; break;
    case 'S': words[0] = static_cast<std::uint32_t>(static_cast<std::int16_t>(a->chars()[i])); break;
    case 'J': case 'D': words[0] = a->data[2 * i]; words[1] = a->data[2 * i + 1]; break;
    default: words[0] = a->data[i]; break;
  }
}

// The inverse of loadElement: narrow types keep only their low 8 or 16 bits. The caller must have
// checked the index with arrayRange.
void storeElement(JavaArray* a, std::uint8_t tag, std::uint32_t i, const std::uint32_t* words) {
  switch (tag) {
    case 'Z': case 'B': a->bytes()[i] = static_cast<std::uint8_t>(words[0]); break;
    case 'C': case 'S': a->chars()[i] = static_cast<std::uint16_t>(words[0]); break;
    case 'J': case 'D': a->data[2 * i] = words[0]; a->data[2 * i + 1] = words[1]; break;
    default: a->data[i] = words[0]; break;
  }
}

// Range [first, first + length) inside the array; length -1 is the rest.
bool arrayRange(JavaArray* a, std::int32_t first, std::int32_t* length) {
  // A start equal to the array's length is allowed and gives an empty range. For 10 elements,
  // first 4 with length -1 becomes 6, while first 7 with length 4 reaches 11 and is refused. The
  // sum is made in 64 bits so that it cannot wrap.
  if (!a || first < 0 || static_cast<std::uint32_t>(first) > a->length) return false;
  if (*length == -1) *length = static_cast<std::int32_t>(a->length) - first;
  return *length >= 0 && static_cast<std::uint64_t>(first) + static_cast<std::uint64_t>(*length) <= a->length;
}

// ---- set 1: VirtualMachine ----

void vmAllClasses(omKdwpInStream&, omKdwpOutStream& out) {
  // The classes are gathered before anything is written, because the reply begins with their
  // number and hidden ones must not be counted.
  NameTable* table = vmClassTable();
  std::vector<ClassRecord*> shown;
  for (std::uint32_t b = table->bucketCount; b-- > 0;) {
    for (ClassRecord* c = fromVmWord<ClassRecord>(table->buckets[b]); c; c = c->next ? c->next.get() : nullptr) {
      // Array classes are listed whatever their status; other classes only once they are past
      // CLASS_LOADING.
      if ((c->isArray() || c->status > CLASS_LOADING) && !omKdwp_isHiddenClass(c)) shown.push_back(c);
    }
  }
  out.writeInt(static_cast<std::int32_t>(shown.size()));
  for (ClassRecord* c : shown) {
    out.writeByte(omKdwp_typeTag(c));
    out.writeId(omKdwp_getPointerId(c));
    kdwpWriteClassName(out, c, true);
    out.writeInt(omKdwp_classStatus(c));
  }
}

void vmAllThreads(omKdwpInStream&, omKdwpOutStream& out) {
  // Gathered first for the same reason as the classes: the count leads the reply.
  std::vector<VmThread*> live;
  for (VmThread* t = allThreads(); t; t = nextThread(t)) {
    if (isLiveThread(t)) live.push_back(t);
  }
  out.writeInt(static_cast<std::int32_t>(live.size()));
  for (VmThread* t : live) out.writeId(omKdwp_threadId(t));
}

// The allSuspended flag this sets keeps omKdwp_processCommands serving packets until a resume
// command clears it.
void vmSuspend(omKdwpInStream&, omKdwpOutStream&) { kdwpSuspendAll(); }
// Also sets resumed, which ends the start-up wait in omKdwp_waitForResume.
void vmResume(omKdwpInStream&, omKdwpOutStream&) { kdwpResumeAll(); }
// The VM is left inside this call, so runCommand never gets to send a reply.
void vmExit(omKdwpInStream& in, omKdwpOutStream&) { kdwpExitVm(in.readInt()); }

// ---- set 2 ReferenceType, 3 ClassType ----

void referenceTypeGetValues(omKdwpInStream& in, omKdwpOutStream& out) {
  // The type id is read only to move past it; each field id that follows names its own class.
  classFromId(in.readId());
  getFieldValues(in, out, nullptr, true);
}

void classTypeSuperclass(omKdwpInStream& in, omKdwpOutStream& out) {
  ClassRecord* c = classFromId(in.readId());
  // An interface, a class without a superclass, an unknown id and a hidden superclass are all
  // answered with id 0 instead of an error.
  ClassRecord* super = c && !c->isInterface() && c->superclass ? c->superclass.get() : nullptr;
  out.writeId(super && !omKdwp_isHiddenClass(super) ? omKdwp_getPointerId(super) : 0);
}

void classTypeSetValues(omKdwpInStream& in, omKdwpOutStream& out) {
  // Consumed for its place in the packet, as in referenceTypeGetValues.
  classFromId(in.readId());
  setFieldValues(in, out, nullptr, true);
}

// ---- set 9 ObjectReference ----

void objectReferenceType(omKdwpInStream& in, omKdwpOutStream& out) {
  JavaObject* o = objectFromId(in.readId());
  if (!o) {
    out.setError(KDWP_INVALID_OBJECT);
    return;
  }
  out.writeByte(omKdwp_typeTag(o->clazz.get()));
  out.writeId(omKdwp_getPointerId(o->clazz.get()));
}

void objectGetValues(omKdwpInStream& in, omKdwpOutStream& out) {
  JavaObject* o = objectFromId(in.readId());
  // An unknown object or an array is answered with a count of zero, not with an error.
  if (!o || o->clazz->isArray()) {
    out.writeInt(0);
    return;
  }
  getFieldValues(in, out, o, false);
}

void objectSetValues(omKdwpInStream& in, omKdwpOutStream& out) {
  JavaObject* o = objectFromId(in.readId());
  // Nothing is written for an unknown object or an array, and the reply stays empty.
  if (!o || o->clazz->isArray()) return;
  setFieldValues(in, out, o, false);
}

void objectIsCollected(omKdwpInStream& in, omKdwpOutStream& out) {
  void* p = omKdwp_fromId(in.readId());
  // An address that classifyHeapAddress recognises must pass the object check; for another
  // address, only the type GCT_FREE means it is gone. An id that leads to no pointer is reported
  // as collected.
  bool alive = p && (classifyHeapAddress(p) != 0 ? kdwpIsValidObject(p) : objectGcType(p) != GCT_FREE);
  out.writeBoolean(!alive);
}

// ---- set 10 StringReference ----

void stringValue(omKdwpInStream& in, omKdwpOutStream& out) {
  JavaObject* o = objectFromId(in.readId());
  if (!o || o->clazz.word != wellKnownClasses()->string) {
    out.setError(KDWP_INVALID_STRING);
    return;
  }
  auto* s = reinterpret_cast<JavaString*>(o);
  // A string is a window into a character array: offset 2 and count 3 mean characters 2 to 4.
  // Without an array the count is taken as 0 and the answer is an empty string.
  const std::uint16_t* chars = s->value ? s->value->chars() + s->offset : nullptr;
  auto count = static_cast<std::uint32_t>(chars ? s->count : 0);
  std::uint32_t bytes = modifiedUtf8Length(chars, count);
  // The extra byte is room for the terminator. The reply string is built with its explicit length,
  // so the terminator is not sent.
  std::vector<char> text(bytes + 1);
  charsToModifiedUtf8(chars, count, text.data(), bytes + 1);
  out.writeString(std::string(text.data(), bytes));
}

// ---- set 11 ThreadReference ----

void threadName(omKdwpInStream& in, omKdwpOutStream& out) {
  VmThread* t = omKdwp_threadFromId(in.readId());
  if (!t) {
    out.writeString("");
  } else if (t == mainThread()) {
    out.writeString("KVM_main");
  } else {
    // Ten letters, up to eight hex digits and the terminator make exactly 19 bytes; a longer
    // prefix needs a larger buffer.
    char name[19];
    std::snprintf(name, sizeof name, "KVM_Thread%x", static_cast<std::uint32_t>(toVmWord(t)));
    out.writeString(name);
  }
}

void threadSuspend(omKdwpInStream& in, omKdwpOutStream&) {
  VmThread* t = omKdwp_threadFromId(in.readId());
  // An unknown, new or dead thread is left alone and the reply carries no error.
  if (isLiveThread(t)) debugSuspendThread(t);
}

void threadResume(omKdwpInStream& in, omKdwpOutStream& out) {
  VmThread* t = omKdwp_threadFromId(in.readId());
  if (!t) out.setError(KDWP_INVALID_THREAD);
  else debugResumeThread(t);
  // The flags are changed even when the thread is unknown. They end the loops in
  // omKdwp_processCommands and omKdwp_waitForResume, so resuming a single thread is enough to let
  // the VM run again.
  kdwp().allSuspended = false;
  kdwp().resumed = true;
}

void threadStatus(omKdwpInStream& in, omKdwpOutStream& out) {
  VmThread* t = omKdwp_threadFromId(in.readId());
  if (!t) {
    // An unknown thread is described as finished and not suspended, without an error.
    out.writeInt(0);
    out.writeInt(0);
    return;
  }
  std::uint32_t s = t->state;
  // The numbers are JDWP's: 0 zombie, 1 running, 3 monitor, 4 wait. A state that fits none of the
  // cases below is sent as -1.
  std::int32_t status = -1;
  if (s == THREAD_SUSPENDED) {
    status = 1;
  } else {
    // The suspension bits are masked off so that the debugger sees what the thread was doing
    // underneath: one stopped while waiting for a monitor still answers 3.
    std::uint32_t rest = s & ~(THREAD_SUSPENDED | THREAD_DEBUG_SUSPENDED);
    if (rest == THREAD_RUNNABLE) status = 1;
    else if (rest == THREAD_DEAD) status = 0;
    else if (rest == THREAD_MONITOR_WAIT) status = 3;
    else if (rest == THREAD_CONDVAR_WAIT) status = 4;
  }
  // A thread waiting for a monitor or a condition counts as suspended too, and while
  // heldAtException is set every known thread does.
  bool suspended = (s & (THREAD_MONITOR_WAIT | THREAD_CONDVAR_WAIT | THREAD_DEBUG_SUSPENDED)) || s == THREAD_SUSPENDED ||
                   kdwp().heldAtException;
  out.writeInt(status);
  out.writeInt(suspended ? 1 : 0);
}

void threadFrames(omKdwpInStream& in, omKdwpOutStream& out) {
  VmThread* t = omKdwp_threadFromId(in.readId());
  std::int32_t start = in.readInt();
  std::int32_t length = in.readInt();
  if (in.failed()) return;
  if (!t) {
    out.setError(KDWP_INVALID_THREAD);
    return;
  }
  // The first call only counts the frames; the second fills a buffer of that size. The stack must
  // not change between the two.
  std::uint32_t total = kdwpThreadFrames(t, nullptr, 0);
  std::vector<KdwpFrame> frames(total);
  kdwpThreadFrames(t, frames.data(), total);
  // The start has to name an existing frame, so a thread without frames gets this error even for
  // start 0.
  if (start < 0 || static_cast<std::uint32_t>(start) >= total) {
    out.setError(KDWP_INVALID_INDEX);
    return;
  }
  // A negative length asks for all the remaining frames, and a longer one is cut. With 5 frames
  // and start 1, length 10 gives 4 frames and length 2 gives frames 1 and 2.
  std::uint32_t count = total - static_cast<std::uint32_t>(start);
  if (length >= 0 && static_cast<std::uint32_t>(length) < count) count = static_cast<std::uint32_t>(length);
  out.writeInt(static_cast<std::int32_t>(count));
  for (std::uint32_t i = 0; i < count; ++i) {
    const KdwpFrame& f = frames[static_cast<std::uint32_t>(start) + i];
    // A frame's id is just its index in this list. commandFrame looks it up in a fresh list, so
    // the id names the same frame only while the thread's stack stays as it is.
    out.writeId(static_cast<std::uint32_t>(start) + i);
    kdwpWriteLocation(out, f.frame->method.get(), kdwpFrameOffset(f));
  }
}

// Unlike threadFrames, this insists that the debugger has suspended the thread or that the VM is
// held at an exception.
void threadFrameCount(omKdwpInStream& in, omKdwpOutStream& out) {
  VmThread* t = omKdwp_threadFromId(in.readId());
  if (!t) {
    out.setError(KDWP_INVALID_THREAD);
  } else if (!(t->state & THREAD_DEBUG_SUSPENDED) && !kdwp().heldAtException) {
    out.setError(KDWP_THREAD_NOT_SUSPENDED);
  } else {
    out.writeInt(static_cast<std::int32_t>(kdwpThreadFrames(t, nullptr, 0)));
  }
}

void threadSuspendCount(omKdwpInStream& in, omKdwpOutStream& out) {
  VmThread* t = omKdwp_threadFromId(in.readId());
  if (!t) out.setError(KDWP_INVALID_THREAD);
  else out.writeInt(static_cast<std::int32_t>(t->debugSuspendCount));
}

// ---- set 13 ArrayReference ----

void arrayLength(omKdwpInStream& in, omKdwpOutStream& out) {
  JavaArray* a = arrayFromId(in.readId());
  // An id that is no array answers length 0 without an error.
  out.writeInt(a ? static_cast<std::int32_t>(a->length) : 0);
}

void arrayGetValues(omKdwpInStream& in, omKdwpOutStream& out) {
  JavaArray* a = arrayFromId(in.readId());
  std::int32_t first = in.readInt();
  std::int32_t length = in.readInt();
  if (in.failed()) return;
  // arrayRange also refuses a null array and replaces a length of -1 by the real number, which the
  // reply and the loop below rely on.
  if (!arrayRange(a, first, &length)) {
    out.setError(KDWP_INVALID_LENGTH);
    return;
  }
  std::uint8_t tag = elementTag(a);
  // The element tag is sent once in front. As in JDWP's array regions, primitive elements follow
  // it bare, while references each carry a tag of their own.
  bool reference = tag == 'L' || tag == '[';
  out.writeByte(tag);
  out.writeInt(length);
  for (std::int32_t i = 0; i < length; ++i) {
    std::uint32_t words[2] = {0, 0};
    loadElement(a, tag, static_cast<std::uint32_t>(first + i), words);
    kdwpWriteValue(out, tag, words, reference);
  }
}

void arraySetValues(omKdwpInStream& in, omKdwpOutStream& out) {
  JavaArray* a = arrayFromId(in.readId());
  std::int32_t first = in.readInt();
  std::int32_t count = in.readInt();
  if (in.failed()) return;
  // A count of -1 is accepted here as well and means up to the end. Arrays outside the heap block
  // are refused with the same error as a bad range.
  if (!arrayRange(a, first, &count) || !isInHeapBlock(a)) {
    out.setError(KDWP_INVALID_LENGTH);
    return;
  }
  std::uint8_t tag = elementTag(a);
  for (std::int32_t i = 0; i < count && !in.failed(); ++i) {
    std::uint32_t words[2] = {0, 0};
    // An element that is itself an array is read as a plain reference.
    kdwpReadValue(in, tag == '[' ? 'L' : tag, words);
    // A packet that ends early stops the loop; the elements stored before that stay changed.
    if (!in.failed()) storeElement(a, tag, static_cast<std::uint32_t>(first + i), words);
  }
}

// ---- set 16 StackFrame ----

bool isReferenceTag(std::uint8_t tag) { return tag == 'L' || tag == '[' || tag == 's' || tag == 't' || tag == 'c'; }

// The argument letter of the method's signature that covers slot (receiver excluded), or 0.
char argumentLetterAt(MethodRecord* m, std::uint32_t slot) {
  char signature[512];
  change_Key_to_MethodSignature_inBuffer(m->typeKey(), signature, sizeof signature);
  // Slot 0 of an instance method is the receiver, which the signature does not mention, so its
  // arguments begin at slot 1.
  std::uint32_t at = (m->accessFlags & ACC_STATIC) ? 0 : 1;
  for (const char* p = signature + 1; *p && *p != ')';) {
    char letter = *p;
    std::uint32_t words = (letter == 'J' || letter == 'D') ? 2 : 1;
    while (*p == '[') ++p;
    // Jumps to the end of the class name, whose letters would otherwise be taken for further
    // arguments.
    if (*p == 'L') p = std::strchr(p, ';');
    if (!p) return 0;
    ++p;
    if (slot >= at && slot < at + words) return letter;
    at += words;
  }
  return 0;
}

// A slot may be read or written with the tag: arguments by the signature, other locals
// by the stack map at the frame's own instruction.
bool omKdwp_isValidSlot(MethodRecord* m, const std::uint8_t* ip, std::uint32_t slot, std::uint8_t tag, bool set) {
  bool instance = !(m->accessFlags & ACC_STATIC);
  // The receiver can be read but never replaced.
  if (set && instance && slot == 0) return false;
  std::uint32_t words = kdwpValueWords(tag);
  // A long or double needs both of its words in the frame: with a frame size of 4, a long at slot
  // 3 is refused. A tag of no known size has 0 words and is refused too.
  if (words == 0 || slot + words > m->frameSize) return false;
  // For a local that is no argument there is no declared type. The stack map only tells references
  // from other words, so an int slot may also be read as a float. Native methods, an instruction
  // outside the method's code and a place without a known map are refused.
  if (slot >= m->argumentWords) {
    if ((m->accessFlags & ACC_NATIVE) || !m->code) return false;
    auto* code = fromVmWord<std::uint8_t>(m->code);
    if (ip < code || ip >= code + m->codeLength) return false;
    std::uint8_t bitmap[kStackMapBitmapBytes] = {};
    std::uint32_t depth = 0;
    if (!computeFrameStackMapIfKnown(m, ip, bitmap, false, &depth)) return false;
    // The bitmap has one bit for each slot, lowest first: slot 10 is bit 2 of byte 1.
    auto isRef = [&](std::uint32_t k) { return k < kStackMapMaxSlots && ((bitmap[k / 8] >> (k % 8)) & 1); };
    if (isReferenceTag(tag)) return isRef(slot);
    // For a two-word value neither half may be a reference.
    return !isRef(slot) && (words == 1 || !isRef(slot + 1));
  }
  if (instance && slot == 0) return tag == 'L';
  char letter = argumentLetterAt(m, slot);
  // An argument declared as a class may hold an array or a string at run time, so those tags are
  // accepted as well.
  if (letter == 'L') return tag == 'L' || tag == '[' || tag == 's';
  // Primitive and array arguments need exactly their own letter; an int argument cannot be read as
  // a float. A slot that no argument covers gave 0 and fails.
  return letter && letter == static_cast<char>(tag);
}

// The frame of the command's thread and frame id, or null with error 30 set.
bool commandFrame(omKdwpInStream& in, omKdwpOutStream& out, KdwpFrame* found) {
  VmThread* t = omKdwp_threadFromId(in.readId());
  // The frame id is the index that threadFrames handed out, used here directly as the depth.
  std::uint32_t depth = in.readId();
  // No error is set for a packet that is too short; runCommand copies the input stream's own error
  // into the reply.
  if (in.failed()) return false;
  if (!t) {
    out.setError(KDWP_INVALID_FRAMEID);
    return false;
  }
  std::uint32_t total = kdwpThreadFrames(t, nullptr, 0);
  if (depth >= total) {
    out.setError(KDWP_INVALID_FRAMEID);
    return false;
  }
  std::vector<KdwpFrame> frames(total);
  kdwpThreadFrames(t, frames.data(), total);
  *found = frames[depth];
  MethodRecord* m = found->frame->method.get();
  // Frames of hidden packages cannot be inspected. The type key is required because
  // argumentLetterAt builds the method's signature from it.
  if (omKdwp_isHiddenPackage(m->clazz.get()) || !m->typeKey()) {
    out.setError(KDWP_INVALID_FRAMEID);
    return false;
  }
  return true;
}

// The locals lie directly below the frame header. With a frame size of 3, local 0 is three words
// below it and local 2 is the word just before it.
std::uint32_t* frameLocals(const KdwpFrame& f) {
  return reinterpret_cast<std::uint32_t*>(f.frame) - f.frame->method->frameSize;
}

void frameGetValues(omKdwpInStream& in, omKdwpOutStream& out) {
  KdwpFrame f{};
  if (!commandFrame(in, out, &f)) return;
  MethodRecord* m = f.frame->method.get();
  std::int32_t count = in.readInt();
  // The count is written before any slot is checked, so the loop owes one value for each request
  // and answers a refused slot with zero.
  out.writeInt(count);
  for (std::int32_t i = 0; i < count && !in.failed(); ++i) {
    auto slot = static_cast<std::uint32_t>(in.readInt());
    std::uint8_t tag = in.readByte();
    if (in.failed()) return;
    if (!omKdwp_isValidSlot(m, f.ip, slot, tag, false)) {
      writeZero(out, tag);
      continue;
    }
    std::uint32_t* locals = frameLocals(f);
    // The object writer takes the reference itself, the general one the address of the first word.
    if (isReferenceTag(tag)) kdwpWriteObjectValue(out, locals[slot]);
    else kdwpWriteValue(out, tag, locals + slot, true);
  }
}

void frameSetValues(omKdwpInStream& in, omKdwpOutStream& out) {
  KdwpFrame f{};
  if (!commandFrame(in, out, &f)) return;
  MethodRecord* m = f.frame->method.get();
  std::int32_t count = in.readInt();
  for (std::int32_t i = 0; i < count && !in.failed(); ++i) {
    auto slot = static_cast<std::uint32_t>(in.readInt());
    std::uint8_t tag = in.readByte();
    std::uint32_t words[2] = {0, 0};
    // The value is taken from the packet before the slot is checked; skipping it unread would make
    // the next slot number start in the wrong place. A refused slot is passed over without an
    // error.
    kdwpReadValue(in, tag, words);
    if (in.failed() || !omKdwp_isValidSlot(m, f.ip, slot, tag, true)) continue;
    std::uint32_t* locals = frameLocals(f);
    locals[slot] = words[0];
    if (kdwpValueWords(tag) == 2) locals[slot + 1] = words[1];
  }
}

// ---- set 128 (vendor) ----

void handshake(omKdwpInStream& in, omKdwpOutStream& out) {
  // The string and the first byte are read only to reach the minor version, which alone decides
  // the answer.
  in.readString();
  in.readByte();
  std::uint8_t minor = in.readByte();
  out.writeString("KVM Reference Debugger Interface");
  if (minor < 2) {
    out.writeInt(0x7FFF);
  } else {
    out.writeInt(0x17FFF);
    // This changes how methods are numbered for the rest of the connection, so it is set only for
    // a debugger that announced minor version 2 or later.
    kdwp().methodIndexBase = 1;
  }
  // Ends omKdwp_waitForResume, so the start-up goes on after the handshake without a separate
  // resume command.
  kdwp().resumed = true;
}

// ---- the tables ----

constexpr Handler NI = omKdwp_notImplemented;

// The position is the command number minus one: vmAllClasses at index 2 answers command 3. An
// entry must not be removed or moved; a command that is not supported keeps its place with NI.
const Handler kVirtualMachine[] = {NI, NI, vmAllClasses, vmAllThreads, NI, NI, NI, vmSuspend, vmResume, vmExit,
                                   NI, NI, NI, NI, NI, NI};
const Handler kReferenceType[] = {NI, NI, NI, NI, NI, referenceTypeGetValues, NI, NI, NI, NI, NI};
const Handler kClassType[] = {classTypeSuperclass, classTypeSetValues, NI, NI};
const Handler kArrayType[] = {NI};
const Handler kMethod[] = {NI, NI, NI};
// The null entry is command 4, which succeeds with an empty reply, whereas NI answers with an
// error.
const Handler kObjectReference[] = {objectReferenceType, objectGetValues, objectSetValues, nullptr, NI, NI, NI, NI,
                                    objectIsCollected};
const Handler kStringReference[] = {stringValue};
const Handler kThreadReference[] = {threadName, threadSuspend, threadResume, threadStatus, NI, threadFrames,
                                    threadFrameCount, NI, NI, NI, NI, threadSuspendCount};
const Handler kThreadGroupReference[] = {NI, NI, NI};
const Handler kArrayReference[] = {arrayLength, arrayGetValues, arraySetValues};
const Handler kClassLoaderReference[] = {NI};
const Handler kEventRequest[] = {omKdwp_eventRequestSet, omKdwp_eventRequestClear, omKdwp_clearAllBreakpoints};
const Handler kStackFrame[] = {frameGetValues, frameSetValues, NI};
const Handler kClassObjectReference[] = {NI};
const Handler kVendor[] = {handshake, omKdwp_setSteppingInfo, NI};

template <std::size_t N>
constexpr CommandTable table(const Handler (&handlers)[N]) {
  // The count comes from the array's own size, so adding a handler cannot leave the two out of
  // step.
  return {N, handlers};
}

// With present false, or a table of no commands, every command of the set is reported as unknown,
// but the set itself is not.
struct SetEntry {
  bool present;
  CommandTable table;
};

// Index 0 is the vendor set 128; 5 and 7 have no table, 8 one of no commands.
const SetEntry kCommandSets[18] = {
    {true, table(kVendor)},          {true, table(kVirtualMachine)},      {true, table(kReferenceType)},
    {true, table(kClassType)},       {true, table(kArrayType)},           {false, {0, nullptr}},
    {true, table(kMethod)},          {false, {0, nullptr}},               {true, {0, nullptr}},
    {true, table(kObjectReference)}, {true, table(kStringReference)},     {true, table(kThreadReference)},
    {true, table(kThreadGroupReference)}, {true, table(kArrayReference)}, {true, table(kClassLoaderReference)},
    {true, table(kEventRequest)},    {true, table(kStackFrame)},          {true, table(kClassObjectReference)},
};

}  // namespace

void omKdwp_notImplemented(omKdwpInStream&, omKdwpOutStream& out) { out.setError(KDWP_NOT_IMPLEMENTED); }

KdwpDispatch kdwpDispatchCommand(omKdwpInStream& in, omKdwpOutStream& out) {
  std::uint8_t set = in.header().commandSet;
  // The vendor set 128 is kept at index 0 so that the table stays small. A packet that really
  // names set 0 must therefore be turned away, or it would reach the vendor's handlers. Sets 18 to
  // 127 and those above 128 are unknown; runCommand takes 201 before it gets here.
  std::uint32_t index = set == 128 ? 0 : set;
  if (set == 0 || index >= 18) return KdwpDispatch::UnknownSet;
  const SetEntry& entry = kCommandSets[index];
  std::uint8_t command = in.header().command;
  // This test guards the indexing below: commands begin at 1, and a set without a handler array
  // has count 0, so its null pointer is never followed.
  if (!entry.present || command == 0 || command > entry.table.count) return KdwpDispatch::UnknownCommand;
  // A null handler leaves the reply empty and still counts as handled. The two unknown results, by
  // contrast, make runCommand end the VM.
  if (Handler h = entry.table.handlers[command - 1]) h(in, out);
  return KdwpDispatch::Handled;
}

}  // namespace quor
