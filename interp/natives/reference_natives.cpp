// java/lang/ref natives: a WeakReference becomes a weak-reference block for the collector.
#include <cstdint>

#include "vm/native/native_invoke.h"
#include "vm/rom/vm_records.h"

using namespace quor;

// WeakReference.initializeWeakReference(): retypes the receiver's block, keeping size,
// pins and mark, so that the collector clears the referent instead of tracing it.
extern "C" void Java_java_lang_ref_WeakReference_initializeWeakReference() {
  JavaObject* self = nativeObjectParameter(0);
  if (!self) return;
  ObjectHeader* header = headerOf(self);
  header->word = (header->word & ~ObjectHeader::kTypeMask) |
                 (static_cast<std::uint32_t>(GCT_WEAKREFERENCE) << ObjectHeader::kTypeShift);
}
