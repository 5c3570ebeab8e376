#include "console_log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "settings/project_data.h"
#include "vm/platform/host_file_open.h"

namespace {
// Held bytes are written once this many have gathered, line end or not.
constexpr std::size_t kHeldLimit = 64 * 1024;
}  // namespace

CConsoleLogFile::~CConsoleLogFile() {
  Flush();
  Close();
}

void CConsoleLogFile::Flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  WriteHeld();
}

void CConsoleLogFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void CConsoleLogFile::Append(const CProjectData* project, const char* text, std::size_t length) {
  if (!project || !project->m_option.m_consoleToLogFile || !text || length == 0) return;
  // A refused open logs its reason, and the log reaches the console and so comes here
  // again on this thread: that line shows in the console only.
  static thread_local bool appending = false;
  if (appending) return;
  appending = true;
  struct Done {
    ~Done() { appending = false; }
  } done;
  std::lock_guard<std::mutex> lock(mutex_);
  // The rest of a line goes where its start went: the path is looked up once a line.
  if (!held_.empty() && fd_ >= 0) {
    Hold(text, length);
    return;
  }
  const std::string path = project->GetPath(kPathConsoleLog);
  if (path != path_) {
    WriteHeld();
    Close();
    path_ = path;
    failed_ = false;
  }
  if (fd_ < 0 && !failed_) {
    fd_ = PsaiHostFileOpen(path_, O_WRONLY | O_CREAT | O_APPEND, PsaiFileKind::kConsoleLog, 0644);
    if (fd_ < 0) {
      failed_ = true;
      std::fprintf(stderr, "console log file %s cannot be opened: %s\n", path_.c_str(), std::strerror(errno));
    }
  }
  if (fd_ >= 0) Hold(text, length);
}

void CConsoleLogFile::Hold(const char* text, std::size_t length) {
  held_.append(text, length);
  if (held_.size() >= kHeldLimit || std::memchr(text, '\n', length)) WriteHeld();
}

void CConsoleLogFile::WriteHeld() {
  if (fd_ < 0) {
    held_.clear();
    return;
  }
  for (std::size_t done = 0; done < held_.size();) {
    const ssize_t n = ::write(fd_, held_.data() + done, held_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::fprintf(stderr, "console log file %s cannot be written: %s\n", path_.c_str(), std::strerror(errno));
      Close();
      failed_ = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  held_.clear();
}
