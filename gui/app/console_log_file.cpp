#include "console_log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "settings/project_data.h"
#include "vm/platform/host_file_open.h"

CConsoleLogFile::~CConsoleLogFile() { Close(); }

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
  const std::string path = project->GetPath(kPathConsoleLog);
  std::lock_guard<std::mutex> lock(mutex_);
  if (path != path_) {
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
  if (fd_ < 0) return;
  for (std::size_t done = 0; done < length;) {
    const ssize_t n = ::write(fd_, text + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::fprintf(stderr, "console log file %s cannot be written: %s\n", path_.c_str(), std::strerror(errno));
      Close();
      failed_ = true;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}
