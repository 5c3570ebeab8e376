// The Java classes and packages hidden from applications because the handset model lacks
// the option that provides them, and the User-Agent of HTTP requests.
#pragma once

#include <string>
#include <vector>

class CHiddenClassList {
 public:
  // Rebuilds the list from the open project's options; the result ends with a null
  // pointer. With no project open the list is empty.
  const char* const* Build();
  const std::vector<const char*>& GetNames() const { return m_names; }

 private:
  std::vector<const char*> m_names{nullptr};
};

CHiddenClassList& GetHiddenClassList();

// What turns on a class the open project hides (internal or dotted name) when switching
// its pack on alone does not; null for every other class.
const char* HiddenClassRemedy(const char* className);

// Empty in execution mode 0; else the project's own User-Agent when it asks for it, or
// the built-in default (also when no project is open).
std::string GetHttpUserAgent();
