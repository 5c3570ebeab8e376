// The console's copy in the log file: with the project's option "console to log file" on,
// every text the console receives is appended, as the bytes it arrived as (Shift_JIS), to
// the project's log file. The file is opened once per path and never through a link. Texts
// are written a line at a time (a MIDlet's output comes a character at a time); the rest of
// a line is written by Flush, which the console calls each time it shows what came.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

class CProjectData;

class CConsoleLogFile {
 public:
  CConsoleLogFile() = default;
  CConsoleLogFile(const CConsoleLogFile&) = delete;
  CConsoleLogFile& operator=(const CConsoleLogFile&) = delete;
  ~CConsoleLogFile();

  // From any thread; nothing when the project is null or keeps no log file.
  void Append(const CProjectData* project, const char* text, std::size_t length);
  // Writes what waits for its line's end.
  void Flush();

 private:
  void Close();
  void Hold(const char* text, std::size_t length);  // under mutex_, with the file open
  void WriteHeld();                                 // under mutex_

  std::mutex mutex_;
  std::string path_;
  int fd_ = -1;
  bool failed_ = false;  // for path_: reported once, then no retry until the path changes
  std::string held_;     // appended bytes not written yet
};
