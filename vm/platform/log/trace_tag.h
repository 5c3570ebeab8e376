// A named int that the device emulation sets and traces through the log writer.
#pragma once

class CTraceTag {
 public:
  static constexpr int kNameCapacity = 64;  // 63 characters and the terminator

  CTraceTag(int value, const char* name, const char* sourceFile, int line);
  virtual ~CTraceTag() = default;

  // Stores the value and logs "TAG='name' SET='value'" at DEBUG.
  void Set(int value, const char* sourceFile, int line);
  // Negative values are logged at ERROR, zero as "TRACE=OK" and positive ones at DEBUG.
  void Trace(const char* sourceFile, int line) const;

  const char* name() const { return name_; }
  int value() const { return value_; }

 private:
  char name_[kNameCapacity];
  int value_ = 0;
};
