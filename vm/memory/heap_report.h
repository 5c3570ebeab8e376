// Heap reports to an attached debugger for memory profiling: each new block as it is
// allocated and the whole heap after every collection while the debugger profiles the
// heap, and the whole heap on the debugger's request. The debugger agent of the VM host
// implements HeapReportAgent and installs it with setHeapReportAgent; without one no
// debugger is attached and nothing is reported.
//
// While profiling, allocations leave the allocation run alone, so that every block goes
// through the allocator that reports it; Java objects are reported by their makers once
// their class is set.
#pragma once

#include <cstdint>

#include "vm/rom/vm_records.h"

namespace quor {

class HeapReportAgent {
 public:
  virtual ~HeapReportAgent() = default;
  virtual bool debuggerAttached() = 0;
  // Internal and restricted classes are not shown to the debugger.
  virtual bool isHiddenClass(const ClassRecord* clazz) = 0;
  // offset: of the block's header from the heap start; bytes: the header included.
  virtual void objectReport(std::uint32_t offset, std::uint32_t bytes, const char* typeName, const char* packageName,
                            const char* className) = 0;
  // The packet that opens a whole-heap report; the block records follow it.
  virtual void heapDumpStart() = 0;
};

void setHeapReportAgent(HeapReportAgent* agent);  // null: no debugger

// Profiling: a record per new block and a whole-heap report after every collection.
// Off at every VM start.
void setHeapProfiling(bool on);
bool heapProfiling();

const char* gcTypeName(std::uint32_t type);
// Instances and arrays: their class names them.
bool isJavaObjectKind(GcType type);
// header: the block's header word; size in words, header excluded.
void reportHeapObject(const ObjectHeader* header, std::uint32_t size, GcType type);
// A block just made (its data pointer; a Java object with its class set), while profiling.
void reportNewBlock(const void* block);
// The start packet, then every block that is not free, in address order.
void reportWholeHeap();

}  // namespace quor
