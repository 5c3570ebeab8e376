// Installing from a local descriptor or archive and uninstalling: the checks of the
// descriptor and manifest, the protection domain, the stored copies under their
// escaped names and the database record. Descriptors from http URLs have their archive
// downloaded (ams/ota), and the status goes to the install-notification URL.
//
// Order of an install: push and SIP push registrations first (a failed store puts the
// suite's earlier ones back), then the bytecode pre-check of the archive, before anything
// is stored; its verdict goes to the "<name>_chk" file, and an application it refuses is
// still installed (the VM refuses to run it). Then the copies, each written beside and
// renamed, and the _MIDletDB record; a new application that could not be stored has its
// _NxclAppDB entry forgotten again. Uninstall removes the record, the copies, the check
// file, the _NxclAppDB entry, the push registrations and the record stores, and queues
// the MIDlet-Delete-Notify URL. The numbered "###[AMS Install Error](NN)" lines go to
// standard output.
#pragma once

#include <cstdint>
#include <string>

#include "ams/ota/install_status.h"

namespace quor {
struct ArchiveContext;
struct AttributeSet;
}  // namespace quor


// location is "file://" + a path (a name in the application folder, or the descriptor
// given on the command line). 0 installed, -1 otherwise.
std::int32_t NAppOtaInstall(const char* data, std::int32_t length, const char* location, std::int32_t locationLength,
                            bool descriptor);
// The status of the last installation (900 on success).
std::int32_t NAppLastInstallStatus();
// What the user can do about the last installation's refusal; empty when nothing is known
// (or it succeeded).
std::string NAppLastInstallRemedy();

// The Uninstall command: 0, or -1 when no application was chosen.
std::int32_t NAppUninstallApplication();

// The whole file of the application folder, or false.
bool NAppReadApplicationFile(const std::string& name, std::string* bytes);
// The whole file at a path after PsaiFileOpenPath's rules (absolute, or in the program's
// folder), or false.
bool NAppReadProgramFile(const std::string& path, std::string* bytes);
// The protection domain of a new installation: 0..2, or -1.
std::int32_t NAppChooseProtectionDomain(quor::ArchiveContext* parser, quor::AttributeSet* descriptor);
