// Queries over the linked ROM image (see rom_image.h).
#include "vm/rom/rom_image.h"

#include <cstring>

#include "vm/memory/heap.h"

// Emitted by the romizer; weak so that programs without an image still link.
extern "C" const quor::RomImage quorRomImage __attribute__((weak));

namespace quor {

// Gives the rest of the VM access to the linked image and to the state that goes with it. The
// table accessors and address tests go through field, which reads one word of the image and yields
// 0 when romImage finds none. The other functions reset statics, walk superclass chains, settle
// array classes and allocate pointer lists.
const RomImage* romImage() {
  const RomImage* image = &quorRomImage;
  // A weak symbol that was not defined has address 0, so the pointer must be tested before the
  // magic is read.
  return image && image->magic == kRomImageMagic ? image : nullptr;
}

static std::uint32_t field(std::uint32_t RomImage::*member) {
  const RomImage* image = romImage();
  return image ? image->*member : 0;
}

NameTable* vmNameTable() { return fromVmWord<NameTable>(field(&RomImage::nameTable)); }
NameTable* vmClassTable() { return fromVmWord<NameTable>(field(&RomImage::classTable)); }
NameTable* vmStringTable() { return fromVmWord<NameTable>(field(&RomImage::stringTable)); }
WellKnownClasses* wellKnownClasses() { return fromVmWord<WellKnownClasses>(field(&RomImage::wellKnown)); }
MethodRecord* runCustomCodeMethod() { return fromVmWord<MethodRecord>(field(&RomImage::runCustomCode)); }

static bool within(const void* address, std::uint32_t start, std::uint32_t end) {
  auto a = reinterpret_cast<std::uintptr_t>(address);
  return a >= start && a < end;
}

bool isRomBytecodeAddress(const void* address) {
  return within(address, field(&RomImage::bytecodeStart), field(&RomImage::bytecodeEnd));
}

bool isRomClass(const void* classRecord) {
  return within(classRecord, field(&RomImage::classRecordsStart), field(&RomImage::classRecordsEnd));
}

bool romHoldsPackage(const char* package, std::uint32_t length) {
  const NameTable* classes = vmClassTable();
  for (std::uint32_t b = 0; classes && b < classes->bucketCount; ++b) {
    for (const ClassRecord* c = fromVmWord<ClassRecord>(classes->buckets[b]); c; c = c->next.get()) {
      const NameEntry* name = c->packageName.get();
      // Comparing lengths first keeps java/lan from matching java/lang and keeps memcmp inside the
      // stored name.
      if (name && name->length == length && isRomClass(c) && !c->isArray() &&
          std::memcmp(name->bytes, package, length) == 0)
        return true;
    }
  }
  return false;
}

// Without an image all three words are zero, and isRomObject then answers false.
const RomObjectBounds kRomObjects = [] {
  const RomImage* image = romImage();
  return image ? RomObjectBounds{image->stringsStart, image->stringsEnd, image->sharedChars} : RomObjectBounds{};
}();

void resetRomStatics() {
  const RomImage* image = romImage();
  if (!image) return;
  std::memcpy(fromVmWord<void>(image->staticBlock), fromVmWord<void>(image->pristineStatics),
              static_cast<std::size_t>(image->staticBlockWords) * 4);
  if (image->callSiteCount) std::memset(fromVmWord<void>(image->callSiteCache), 0, image->callSiteCount * 4u);
}

// With A extending B extending Object and only Object linked, A gives B; a class that is already
// linked gives null.
ClassRecord* topmostUnlinkedSuperclass(ClassRecord* clazz) {
  ClassRecord* last = nullptr;
  for (ClassRecord* c = clazz; c && c->status < CLASS_LINKED; c = c->superclass.get()) last = c;
  return last;
}

void loadArrayElementClass(ArrayClassRecord* arrayClass) {
  if (!(arrayClass->flags & ARRAY_ELEMENT_UNSETTLED)) return;
  // Innermost element: follow element pointers while they are array classes.
  ClassRecord* innermost = nullptr;
  for (ArrayClassRecord* a = arrayClass; a->gcType == GCT_OBJECTARRAY;) {
    innermost = fromVmWord<ClassRecord>(a->element);
    if (!innermost->isArray()) break;
    a = asArrayClass(innermost);
    innermost = nullptr;
  }
  // Loading a raw element class comes with the class loader; a ROM element is loaded already.
  bool isPublic = !innermost || (innermost->accessFlags & ACC_PUBLIC);
  // Settles each array level on the way in, not just the outermost, so a later call for an inner
  // array returns at once.
  for (ArrayClassRecord* a = arrayClass;;) {
    if (isPublic) a->accessFlags |= ACC_PUBLIC;
    a->flags &= ~ARRAY_ELEMENT_UNSETTLED;
    if (a->gcType != GCT_OBJECTARRAY) break;
    ClassRecord* element = fromVmWord<ClassRecord>(a->element);
    if (!element->isArray()) break;
    a = asArrayClass(element);
  }
}

void newPointerList(std::uint32_t slots, std::uint32_t** where) {
  std::uint32_t* list = allocPermanent(slots + 1);
  // Word 0 is the count, so the slots start at index 1 and the list takes slots + 1 words.
  list[0] = slots;
  *where = list;
}

}  // namespace quor
