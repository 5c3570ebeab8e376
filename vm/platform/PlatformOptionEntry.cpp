/*
 * Keeps an option's two texts as heap copies that the setters replace and the destructor frees.
 */
#include "vm/platform/PlatformOptionEntry.h"

#include <cstring>

namespace {

char* copyText(const char* text) {
  if (!text) return nullptr;
  std::size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

}  // namespace

PlatformOptionEntry::~PlatformOptionEntry() {
  delete[] name_;
  delete[] parameter_;
}

void PlatformOptionEntry::SetName(const char* name) {
  // Copies before freeing, so a caller may pass in the pointer that GetName returned.
  char* copy = copyText(name);
  delete[] name_;
  name_ = copy;
}

void PlatformOptionEntry::SetParameter(const char* parameter) {
  char* copy = copyText(parameter);
  delete[] parameter_;
  parameter_ = copy;
}
