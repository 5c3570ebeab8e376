/*
 * Restores the VM's global variables to their start values, so that the VM can run again in the
 * same process. The first query for the section records copies the initialised section; a reset
 * copies it back and zeroes the other section. That first query must therefore come before any VM
 * code changes its variables, or the changed values become the start values.
 */
#include "vm/vm_data_sections.h"

#include "vm/vm_printf.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

// The linker provides __start_/__stop_ symbols only for sections that hold
// something; these sentinels make sure both exist in every program that resets them.
VM_DATA static char vmDataSentinel = 1;
VM_BSS static char vmBssSentinel;

extern "C" char __start_vmdata[];
extern "C" char __stop_vmdata[];
extern "C" char __start_vmbss[];
extern "C" char __stop_vmbss[];

namespace {

// Not in a VM section: the reset must never overwrite it.
RKT_Section_Info* sectionInfo = nullptr;

void takePristineCopy() {
  std::size_t dataSize = static_cast<std::size_t>(__stop_vmdata - __start_vmdata);
  // malloc(0) may return null, which would look like a failure. If the allocation does fail,
  // sectionInfo stays null and a reset returns -1.
  void* copy = std::malloc(dataSize ? dataSize : 1);  // kept until the program exits
  if (!copy) return;
  std::memcpy(copy, __start_vmdata, dataSize);
  static RKT_Section_Info info;
  info = {2,
          __start_vmdata,
          dataSize,
          __start_vmbss,
          static_cast<std::size_t>(__stop_vmbss - __start_vmbss),
          copy};
  sectionInfo = &info;
}

}  // namespace

const RKT_Section_Info* RkSectionGetInfoR2(std::int32_t* count) {
  static std::once_flag once;
  std::call_once(once, takePristineCopy);
  (void)vmDataSentinel;
  (void)vmBssSentinel;
  if (count) *count = 1;
  return sectionInfo;
}

// Records are checked one at a time, so a bad type returns -3 with the earlier records already
// reset.
int omVm_resetDataSectionsFrom(RkSectionInfoSource source, bool fullReset) {
  std::int32_t count = 0;
  const RKT_Section_Info* records = source(&count);
  if (!records) {
    consolePrintf("ERROR: the return value of RkSectionGetInfoR2() is NULL.\n");
    return -1;
  }
  if (count < 1) {
    consolePrintf("ERROR: the arg of RkSectionGetInfoR2() is illegal.\n");
    return -2;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    const RKT_Section_Info& record = records[i];
    if (record.type > 10) {
      consolePrintf("ERROR: RKT_Section_Info: type is illegal %d\n", static_cast<int>(record.type));
      return -3;
    }
    // A partial reset touches types 1 and 2 only; the record built above has type 2 and is
    // restored either way.
    if (!fullReset && record.type != 1 && record.type != 2) continue;
    if (record.bssSize) std::memset(record.bssStart, 0, record.bssSize);
    if (record.dataSize) std::memcpy(record.dataStart, record.pristineData, record.dataSize);
  }
  return 0;
}

int omVm_resetDataSections(bool fullReset) { return omVm_resetDataSectionsFrom(RkSectionGetInfoR2, fullReset); }
