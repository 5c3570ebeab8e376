// ROM image dump (see rom_dump.h).
#include "vm/rom/rom_dump.h"

#include <algorithm>
#include <string>
#include <vector>

#include "vm/rom/name_table.h"
#include "vm/rom/rom_image.h"

namespace quor {

// Prints the class table as readable text. romDumpImage collects the classes, sorts them by name
// and hands each one to dumpClass, which writes the class line and, unless it is an array, its
// fields and methods. Member names go through memberName, which turns a key back into text and
// gives "?" when the key has no name.
static std::string memberName(std::uint32_t nameKey) {
  std::uint32_t length = 0;
  const char* bytes = keyToName(nameKey, &length);
  return bytes ? std::string(bytes, length) : "?";
}

static void dumpClass(std::FILE* out, ClassRecord* c) {
  char name[512];
  getClassNameBuffer(c, name, sizeof name);
  if (c->isArray()) {
    std::fprintf(out, "array %s key 0x%04x\n", name, c->key);
    return;
  }
  char super[512] = "-";
  if (c->superclass) getClassNameBuffer(c->superclass.get(), super, sizeof super);
  std::fprintf(out, "class %s key 0x%04x flags 0x%04x status %d size %d super %s\n", name, c->key, c->accessFlags,
               c->status, c->instanceSize, super);
  auto* fields = fromVmWord<FieldTable>(c->fieldTable);
  for (std::uint32_t i = 0; fields && i < fields->count; ++i) {
    const FieldRecord& f = fields->fields[i];
    char type[512];
    change_Key_to_FieldSignature_inBuffer(f.typeKey(), type, sizeof type);
    // A static's slot is an address, so only the word static is printed for it. The temporary
    // strings behind the c_str calls live until fprintf returns.
    std::fprintf(out, "  field %s %s flags 0x%05x %s\n", memberName(f.nameKey()).c_str(), type, f.accessFlags,
                 (f.accessFlags & ACC_STATIC) ? "static" : ("slot " + std::to_string(f.slot)).c_str());
  }
  auto* methods = fromVmWord<MethodTable>(c->methodTable);
  for (std::uint32_t i = 0; methods && i < methods->count; ++i) {
    const MethodRecord& m = methods->methods[i];
    char signature[512];
    change_Key_to_MethodSignature_inBuffer(m.typeKey(), signature, sizeof signature);
    std::fprintf(out, "  method %s%s flags 0x%05x code %u stack %u locals %u args %u\n", memberName(m.nameKey()).c_str(),
                 signature, m.accessFlags, m.codeLength, m.maxStack, m.frameSize, m.argumentWords);
  }
}

void romDumpImage(std::FILE* out) {
  const RomImage* image = romImage();
  if (!image) {
    std::fprintf(out, "no ROM image\n");
    return;
  }
  std::vector<std::pair<std::string, ClassRecord*>> classes;
  NameTable* table = vmClassTable();
  for (std::uint32_t b = 0; b < table->bucketCount; ++b) {
    // There is no isRomClass test here, so classes added to the table at run time would be listed
    // too.
    for (auto* c = fromVmWord<ClassRecord>(table->buckets[b]); c; c = c->next.get()) {
      char name[512];
      // The name is copied into a std::string, because the buffer ends with this iteration.
      classes.emplace_back(getClassNameBuffer(c, name, sizeof name), c);
    }
  }
  std::sort(classes.begin(), classes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : classes) dumpClass(out, entry.second);
}

}  // namespace quor
