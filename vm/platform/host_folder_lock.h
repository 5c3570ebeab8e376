// One process at a time on a folder of handset data: the emulator's program folder, an
// application folder with its record stores and installed applications. The holder keeps
// an exclusive lock (flock) on the folder itself for as long as it uses the folder (the
// program folder for the emulator's life, an application folder while the handset is on); the
// system drops it when the process ends, however it ends, so a killed holder leaves no
// stale lock, and no file is added to the folder. A refusal names the holder by its program
// name and process id, as the system's lock table gives them. Threads of one process share
// the process's lock.
#pragma once

#include <string>

// Takes the lock of folder for this process (true at once when this process holds it).
// False when another process holds it: *refusal (when given) then says so, naming the
// folder and the holder ("the folder /p/sapp/ is in use by vmrun, process 1234; ..."), and
// the refusal is logged; or when the folder cannot be opened (the reason in *refusal).
bool PsaiHoldFolderLock(const std::string& folder, std::string* refusal);

// The application folder's lock is held by one folder at a time: taking another's lets the
// previous one go (a project change). True when folder is held, as PsaiHoldFolderLock.
bool PsaiHoldApplicationFolderLock(const std::string& folder, std::string* refusal);
// Lets the application folder go (the handset's power-off: another process may use the stores
// while it is off); the next use takes it again.
void PsaiReleaseApplicationFolderLock();
