// The native finalizer of a collected MediaBuffer, which the finalizers of its
// subclasses run too: its bytes unpinned once and its handler's content record dropped.
#pragma once

namespace quor::media_natives {

// Takes the object; always 0 (the object may go).
int mediaBufferCleanup(void* object);

}  // namespace quor::media_natives
