// One option of the option file: a name, its parameter and whether it is enabled.
#pragma once

class PlatformOptionEntry {
 public:
  PlatformOptionEntry() = default;
  virtual ~PlatformOptionEntry();
  PlatformOptionEntry(const PlatformOptionEntry&) = delete;
  PlatformOptionEntry& operator=(const PlatformOptionEntry&) = delete;

  // Each setter frees the old text and keeps a copy of the new one (null clears it).
  void SetName(const char* name);
  void SetParameter(const char* parameter);
  const char* GetName() const { return name_; }
  const char* GetParameter() const { return parameter_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsEnabled() const { return enabled_; }

 private:
  bool enabled_ = false;
  char* name_ = nullptr;
  char* parameter_ = nullptr;
};
