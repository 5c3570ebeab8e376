#include "console_log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "settings/project_data.h"

CConsoleLogFile::~CConsoleLogFile() { Close(); }

void CConsoleLogFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void CConsoleLogFile::Append(const CProjectData* project, const char* text, std::size_t length) {
  if (!project || !project->m_option.m_consoleToLogFile || !text || length == 0) return;
  const std::string path = project->GetPath(kPathConsoleLog);
  std::lock_guard<std::mutex> lock(mutex_);
  if (path != path_) {
    Close();
    path_ = path;
    failed_ = false;
  }
  if (fd_ < 0 && !failed_) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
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
