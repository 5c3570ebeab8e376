// Heap reports to an attached debugger for memory profiling: each new block as it is
// allocated, and the whole heap after a collection or on the debugger's request. The
// debugger agent of the VM host implements HeapReportAgent and installs it with
// setHeapReportAgent; without one no debugger is attached and nothing is reported.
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
  // The packet that tells the debugger a whole-heap report is complete.
  virtual void heapReportEnd() = 0;
};

void setHeapReportAgent(HeapReportAgent* agent);  // null: no debugger

const char* gcTypeName(std::uint32_t type);
// header: the block's header word; size in words, header excluded.
void reportHeapObject(const ObjectHeader* header, std::uint32_t size, GcType type);
void reportWholeHeap();

}  // namespace quor
