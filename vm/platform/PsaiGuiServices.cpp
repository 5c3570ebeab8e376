/*
 * Holds the one process-wide pointer to the GUI services and the headless implementation that
 * answers while none is installed. Callers fetch the services anew through the getter, so an
 * installation takes effect from the next fetch. The headless folders are guarded by a mutex and
 * returned as copies.
 */
#include "vm/platform/PsaiGuiServices.h"

#include "vm/platform/log/emu_log.h"
#include "vm/platform/host_files.h"

#include <atomic>
#include <cstdio>
#include <thread>

void PsaiGuiServices::closeHandleInThread(pthread_t thread) {
  // Detached, so the caller does not wait for the join. The thread must be joinable and must not
  // be joined anywhere else.
  std::thread([thread] { pthread_join(thread, nullptr); }).detach();
}

namespace {

// Not owned: an installed object must stay alive until another one, or null, replaces it and no
// caller still uses it.
std::atomic<PsaiGuiServices*> installed{nullptr};

}  // namespace

void PsaiSetGuiServices(PsaiGuiServices* services) { installed = services; }

PsaiGuiServices& PsaiGetGuiServices() {
  PsaiGuiServices* services = installed.load();
  return services ? *services : PsaiDefaultHeadlessGui();
}

PsaiHeadlessGui& PsaiDefaultHeadlessGui() {
  static auto* instance = new PsaiHeadlessGui;  // never destroyed: threads may use it at exit
  return *instance;
}

void PsaiInstallHeadlessGui() {
  PsaiSetGuiServices(&PsaiDefaultHeadlessGui());
  EmuLogSetSink(&EmuLogStdoutSink, nullptr);
}

PsaiHeadlessGui::PsaiHeadlessGui() : programFolder_(GetProgramFolderPath()) {}

std::string PsaiHeadlessGui::programFolder() {
  std::lock_guard<std::mutex> guard(mutex_);
  return programFolder_;
}

std::string PsaiHeadlessGui::projectAppFolder() {
  std::lock_guard<std::mutex> guard(mutex_);
  return projectAppFolder_;
}

void PsaiHeadlessGui::consoleAppend(const char* text, std::size_t length) {
  std::fwrite(text, 1, length, stdout);
  std::fflush(stdout);
}

bool PsaiHeadlessGui::getTime(std::uint32_t* high, std::uint32_t* low) {
  tick_.get(high, low);
  return true;
}

namespace {

// Path code appends names directly to the folder, hence the slash. Empty stays empty, because it
// means no open project and "/" would mean the root.
std::string withSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

void PsaiHeadlessGui::setProgramFolder(std::string folder) {
  std::lock_guard<std::mutex> guard(mutex_);
  programFolder_ = withSlash(std::move(folder));
}

void PsaiHeadlessGui::setProjectAppFolder(std::string folder) {
  std::lock_guard<std::mutex> guard(mutex_);
  projectAppFolder_ = withSlash(std::move(folder));
}
