/*
 * Turns heap blocks into records for an attached debugger agent. One path reports a single new
 * block while profiling is on, the other walks the heap from start to end; both take size and type
 * from the block header and pass them to the same routine, which works out the package and class
 * names. The agent pointer and the profiling flag are shared state: the flag gates the new-block
 * path, while a whole-heap report needs just an attached agent.
 */
#include "vm/memory/heap_report.h"

#include <cstring>
#include <string>

#include "vm/memory/heap.h"
#include "vm/rom/vm_data_sections.h"

namespace quor {

namespace {

HeapReportAgent* reportAgent = nullptr;
VM_BSS bool profiling;

// Indexed by the GcType value, so the order must match that enum.
constexpr const char* kTypeNames[] = {
    "FREE",   "NOPOINTERS", "INSTANCE",        "ARRAY",         "OBJECTARRAY", "METHODTABLE", "POINTERLIST",
    "EXECSTACK", "THREAD",  "MONITOR", "WEAKPOINTERLIST", "WEAKREFERENCE", "PERMANENT", "OMALLOC",
};
constexpr std::uint32_t kTypeCount = sizeof kTypeNames / sizeof kTypeNames[0];

constexpr const char* kSystemPackage = "kvm/system";
constexpr const char* kNoPackage = "(No_Package_Name)";
constexpr const char* kJavaLang = "java/lang";

bool isCorePrimitiveArray(const char* baseName) {
  for (const char* name : {"[C", "[I", "[B", "[S"})
    if (std::strcmp(baseName, name) == 0) return true;
  return false;
}

std::string nameText(const VmPtr<NameEntry>& name) {
  return name ? std::string(name->bytes, name->length) : std::string();
}

}  // namespace

void setHeapReportAgent(HeapReportAgent* agent) { reportAgent = agent; }

void setHeapProfiling(bool on) {
  profiling = on;
  // With the run dropped, takeFromAllocationRun finds no room and small requests go on to the
  // slower allocator.
  if (on) dropAllocationRun();
}

bool heapProfiling() { return profiling; }

const char* gcTypeName(std::uint32_t type) { return type < kTypeCount ? kTypeNames[type] : "UNKNOWN"; }

void reportHeapObject(const ObjectHeader* header, std::uint32_t size, GcType type) {
  HeapReportAgent* agent = reportAgent;
  if (!agent || !agent->debuggerAttached()) return;
  auto offset = static_cast<std::uint32_t>(reinterpret_cast<const char*>(header) -
                                           reinterpret_cast<const char*>(heapStart()));
  // The header word counts too: 3 data words give 16 bytes.
  std::uint32_t bytes = size * 4 + 4;
  const char* typeName = gcTypeName(type);
  // Other kinds are reported under their type name, without reading their data as a class pointer.
  if (!isJavaObjectKind(type)) {
    agent->objectReport(offset, bytes, typeName, kSystemPackage, typeName);
    return;
  }
  const auto* object = reinterpret_cast<const JavaObject*>(header + 1);
  const ClassRecord* clazz = object->clazz.get();
  if (!clazz || agent->isHiddenClass(clazz)) {
    agent->objectReport(offset, bytes, typeName, kNoPackage, "UNKNOWN");
    return;
  }
  std::string baseName = nameText(clazz->baseName);
  std::string packageName = nameText(clazz->packageName);
  // Without a package, "[I" is listed under java/lang but "[J" under the no-package text.
  if (packageName.empty()) packageName = isCorePrimitiveArray(baseName.c_str()) ? kJavaLang : kNoPackage;
  // The names are local strings, valid just for the duration of this call.
  agent->objectReport(offset, bytes, typeName, packageName.c_str(), baseName.c_str());
}

bool isJavaObjectKind(GcType type) { return type == GCT_INSTANCE || type == GCT_ARRAY || type == GCT_OBJECTARRAY; }

void reportNewBlock(const void* block) {
  if (!profiling) return;
  const ObjectHeader* header = headerOf(block);
  reportHeapObject(header, header->size(), header->type());
}

void reportWholeHeap() {
  HeapReportAgent* agent = reportAgent;
  if (!agent || !agent->debuggerAttached()) return;
  agent->heapDumpStart();
  for (std::uint32_t* block = heapStart(); block < heapEnd();) {
    const auto* header = reinterpret_cast<const ObjectHeader*>(block);
    GcType type = header->type();
    if (type >= GCT_NOPOINTERS && type <= GCT_OMALLOC) reportHeapObject(header, header->size(), type);
    // Skipped blocks advance the walk too; a wrong size would lose the block boundaries after it.
    block += header->size() + 1;
  }
}

}  // namespace quor
