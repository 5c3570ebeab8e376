// Record-store compaction after a run (see optimize_rms.h).
#include "ams/rms/optimize_rms.h"

#include <cstring>

#include "archive/nappjad.h"
#include "ams/rms/rk_file.h"
#include "vmhost/nappvm.h"
#include "vm/support/vm_utf.h"

namespace quor {

namespace {

// The heap block starts with two such areas, vendor then name. A char16_t takes two bytes, so each
// area holds at most 512 units.
constexpr std::int32_t kNameBytes = 1024;
constexpr std::int32_t kNameUnits = kNameBytes / 2;

// The attribute as UTF-16 in its 1,024-byte area: its length, or -1 after the trace.
std::int32_t readName(ArchiveContext* context, AttributeSet* descriptor, const char* attribute, char16_t* out) {
  std::int32_t length = 0, status = 0;
  const char* value = NAppJadGetAttribute(context, descriptor, attribute, static_cast<std::int32_t>(std::strlen(attribute)),
                                          &length, &status);
  if (!value) {
    NAppVmTrace("OptimizeRms() DamsDescriptorGetValue() fails, %s not found.\n", attribute);
    return -1;
  }
  std::int32_t units = 0, pending = 0, errors = 0;
  std::int32_t converted = vmUtf8ToUtf16(reinterpret_cast<const std::uint8_t*>(value), 0, length,
                                         reinterpret_cast<std::uint16_t*>(out), 0, kNameUnits, &units, &pending, &errors, 0);
  // Tested ahead of the general check so that a value filling all 512 units gets its own trace.
  // Any other incomplete conversion, such as input left over or pending at the end, falls to the
  // check below.
  if (converted < 0 && units >= kNameUnits) {
    NAppVmTrace("OptimizeRms() fails, %s value is too long.\n", attribute);
    return -1;
  }
  if (converted != length || pending != 0) {
    NAppVmTrace("OptimizeRms() RcUtf8ToUni() fails.\n");
    return -1;
  }
  // The text is not terminated here, so this count has to travel with the buffer.
  return units;
}

}  // namespace

bool AskToOptimizeRms() { return NAppVmServicesInstalled().askYesNo("RMS", "May I optimize RMS files ?"); }

void OptimizeRms(void* heap, std::int32_t heapSize, const void* descriptorBytes, std::int32_t descriptorSize,
                 std::int32_t confirm) {
  NAppVmTrace("OptimizeRms() starting ...\n");
  auto* block = static_cast<char*>(heap);
  // The work area is what remains after the two name areas: a heap of 2,048 bytes or less is
  // refused, and one of 10,240 leaves 8,192.
  std::int32_t rest = heapSize - 2 * kNameBytes;
  if (!heap || rest <= 0) {
    NAppVmTrace("OptimizeRms() fails. Heap size shortage.\n");
    NAppVmTrace("OptimizeRms() done.\n");
    return;
  }
  auto* vendor = reinterpret_cast<char16_t*>(block);
  auto* name = reinterpret_cast<char16_t*>(block + kNameBytes);
  // This area is used twice, first by the archive context and then by the record-store calls. The
  // names are copied in front of it so that they outlive the context.
  void* work = block + 2 * kNameBytes;
  std::int32_t status = 0, vendorLength = -1, nameLength = -1;
  ArchiveContext* context = NAppJadCreateContext(rest, work, &status);
  if (!context) {
    NAppVmTrace("OptimizeRms() DamsEnvInitialize() fails\n");
  } else {
    AttributeSet* descriptor = descriptorBytes && descriptorSize > 0
                                   ? NAppJadOpenDescriptor(context, descriptorSize, descriptorBytes, nullptr, &status)
                                   : nullptr;
    if (!descriptor) {
      NAppVmTrace("OptimizeRms() DamsJadOpen() fails\n");
    } else {
      vendorLength = readName(context, descriptor, "MIDlet-Vendor", vendor);
      // Both lengths start at -1, so a failure at any earlier step, or a missing vendor, leaves
      // one negative and skips the compaction.
      if (vendorLength >= 0) nameLength = readName(context, descriptor, "MIDlet-Name", name);
      NAppJadCloseAttributes(context, descriptor);
    }
    // The context has to be gone before the calls below are given the same work memory.
    NAppJadDestroyContext(context);
  }
  if (vendorLength >= 0 && nameLength >= 0) {
    NAppVmTrace("Check RMS garbage size\n");
    std::int32_t garbage = RmsGetGarbageCount(work, rest, vendor, static_cast<std::int16_t>(vendorLength), name,
                                              static_cast<std::int16_t>(nameLength));
    // The user is asked only when there is garbage and confirm is nonzero; with confirm 0 the
    // compaction starts without a question.
    if (garbage > 0 && (!confirm || AskToOptimizeRms())) {
      RmsCompactFiles(work, rest, vendor, static_cast<std::int16_t>(vendorLength), name,
                      static_cast<std::int16_t>(nameLength));
      NAppVmTrace("Finish optimization of RMS\n");
    }
  }
  NAppVmTrace("OptimizeRms() done.\n");
}

}  // namespace quor
