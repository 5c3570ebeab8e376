// A heap context over a work block and sets opened from text, for the attribute tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/jad_attributes.h"

namespace quor::testing {

// Owns the block, the context built over it and a list of the sets opened through open(). The
// destructor body runs before block_ is freed, so the memory is still there while sets and context
// are closed.
class JadContext {
 public:
  explicit JadContext(std::int32_t blockSize = 384000) : block_(static_cast<std::size_t>(blockSize)) {
    context = omJad_createContext(blockSize, block_.data(), nullptr);
  }
  ~JadContext() {
    // Closes the newest set first, and all of them before the context they were allocated from.
    for (auto it = sets_.rbegin(); it != sets_.rend(); ++it) omJad_closeAttributes(context, *it);
    omJad_destroyContext(context);
  }

  // A set of the text in the given mode, or null with the parse status in *status.
  AttributeSet* open(const std::string& text, bool descriptor, std::int32_t* status = nullptr) {
    std::int32_t local = 1;
    AttributeSet* set = nullptr;
    if (descriptor) {
      set = omJad_openDescriptor(context, static_cast<std::int32_t>(text.size()), text.data(), nullptr, &local);
    } else {
      std::vector<std::uint8_t> copy(text.begin(), text.end());
      // The set keeps this pointer, so the text must live in the context's memory; the local copy
      // is gone when the branch ends.
      auto* buffer = static_cast<std::uint8_t*>(omArchive_alloc(context, static_cast<std::int32_t>(copy.size())));
      std::memcpy(buffer, copy.data(), copy.size());
      AttributeNode* nodes = omArchive_parseAttributes(context, buffer, static_cast<std::int32_t>(copy.size()),
                                                       kParseManifest, &local);
      if (local == kJadOk) {
        set = static_cast<AttributeSet*>(omArchive_alloc(context, sizeof(AttributeSet)));
        *set = AttributeSet{kAttributeSetTag, buffer, nodes};
      }
    }
    if (status != nullptr) *status = local;
    if (set != nullptr) sets_.push_back(set);
    return set;
  }

  // Stops tracking without closing; call it when a test closes the set itself.
  void forget(AttributeSet* set) { std::erase(sets_, set); }

  ArchiveContext* context = nullptr;

 private:
  std::vector<std::uint8_t> block_;
  std::vector<AttributeSet*> sets_;
};

// Ends each item with a line feed, the last included, so no attribute line is left open.
inline std::string lines(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += item + "\n";
  return text;
}

}  // namespace quor::testing
