// One process at a time on a folder of handset data: the emulator's program folder, an
// application folder with its record stores and installed applications. The holder keeps
// an exclusive lock (flock) on the folder's lock file for as long as it uses the folder;
// the system drops it when the process ends, however it ends, so a killed holder leaves no
// stale lock. The lock file names its holder ("quor_emulator, process 1234") for the
// refusal of the next one. Threads of one process share the process's lock.
#pragma once

#include <string>

// The name a holder gives itself in the lock file (the program's name).
void PsaiSetFolderLockOwner(const std::string& name);

// Takes the lock of folder for this process (true at once when this process holds it).
// False when another process holds it: *refusal then says so, naming the folder and the
// holder ("the folder /p/sapp/ is in use by vmrun, process 1234"), and the refusal is
// logged; or when the lock file cannot be made (the reason in *refusal).
bool PsaiHoldFolderLock(const std::string& folder, std::string* refusal);

// The application folder's lock is held by one folder at a time: taking another's lets the
// previous one go (a project change). True when folder is held, as PsaiHoldFolderLock.
bool PsaiHoldApplicationFolderLock(const std::string& folder, std::string* refusal);
