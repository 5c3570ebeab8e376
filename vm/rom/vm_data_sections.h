// VM-run globals live in two linker sections so that every VM run can start from
// the state the program file holds: "vmdata" for initialised data (copied back from
// a pristine copy taken before the first run) and "vmbss" for zero-initialised data
// (zeroed before each run). Tag every mutable VM global with one of these; only
// trivially copyable objects without constructors or destructors may be tagged.
#pragma once

#include <cstddef>
#include <cstdint>

#define VM_DATA __attribute__((section("vmdata"), used))
#define VM_BSS __attribute__((section("vmbss"), used))

// Where the VM data sections and the pristine copy of "vmdata" lie.
struct RKT_Section_Info {
  std::uint32_t type;  // 2: the data and bss sections of the VM; types 0..10 are known
  void* dataStart;
  std::size_t dataSize;
  void* bssStart;
  std::size_t bssSize;
  const void* pristineData;  // host memory, never an address for VM words
};

// The records of the sections, found by name in the program file's section table:
// one record (count 1) unless the linker split a section (data placed in "vmbss"
// with @nobits by assembly beside compiled data, which is always @progbits; place
// such data with @progbits). The first call takes the pristine copy of "vmdata", so
// it must come before any VM run; null when that copy cannot be made.
const RKT_Section_Info* RkSectionGetInfoR2(std::int32_t* count);

// Puts the VM data sections back to their pristine state before a VM run: zeroes the
// bss range and copies the pristine data over the data range of each record of type
// 1 or 2 (of every type with fullReset), writing only the pages that differ, so that
// pages no run has written stay untouched. 0, or -1 no record, -2 bad count, -3 bad
// type, each with its console line. Callers hold VmEventLock around it.
int omVm_resetDataSections(bool fullReset = false);

// Zeroes the range, writing only the pages of it that are not zero already: for VM
// state that a run start clears, so that pages no run has written stay untouched. The
// range must be one the program maps as zeros (the "vmbss" section, a VM_BSS global):
// a page the process has not written since it started is taken to be zero unread.
void vmDataZeroChangedPages(void* start, std::size_t size);

// The same over another source of records (tests of the error paths).
using RkSectionInfoSource = const RKT_Section_Info* (*)(std::int32_t* count);
int omVm_resetDataSectionsFrom(RkSectionInfoSource source, bool fullReset);
