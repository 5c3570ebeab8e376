// VM modules: the registry of module callbacks and the reports to the host, the time
// base re-read at every resume, the module initialisers run at every VM start and the
// registries they fill (connection schemes, the URL checker class, system package lists,
// display-manager access classes), and the log printers. VM thread only; everything is
// static VM data emptied at every start.
#pragma once

#include <cstdint>

#include "vm/native/vm_device_services.h"

namespace quor {

using omVmRelay = void (*)(std::int32_t vmId, std::int32_t code, std::int32_t value);

constexpr std::int32_t kMaxVmCallbacks = 20;
// 1 registered, 0 when 20 are registered already.
std::int32_t omVmCallback_registerFunction(const omVmCallbackOps* ops);
std::int32_t omVmCallback_count();
// The relay's answer is not a value here: 0 for codes of 0 or below or without a relay.
std::int32_t omVmCallback_reportEvent(std::int32_t vmId, std::int32_t code, std::int32_t value);
// 1-4 stay, 11-14 become 20-23, others 0 after "omVmCallback_convertEvents : Illegal parameter.\n".
std::int32_t omVmCallback_convertEvents(std::int32_t code);
void omVmCallback_setRelay(omVmRelay relay);
void omVmCallback_runStarted();
void omVmCallback_runSuspended();
void omVmCallback_runResumed();
std::int32_t omVmCallback_runStopped(std::int32_t exitCode);

void omTime_updateBase();
std::int64_t omTime_getCurrentMillis();

constexpr std::int32_t kGenericConnectionSchemes = 30;
std::int32_t omGenericConnection_register(const char* scheme, const char* className);
std::int32_t omGenericConnection_unregister(const char* scheme);
const char* omGenericConnection_lookup(const char* scheme);  // null when none
void omGenericConnection_clear();
void omGenericConnection_registerPlatformSchemes();

std::int32_t omURLChecker_registerClassName(const char* className);
const char* omURLChecker_getClassName();

constexpr std::int32_t kMaxSystemPackageLists = 5;
void omSystemPackages_add(const char* const* list);
std::int32_t omSystemPackages_count();
// 1 when the class (slashes) lies in one of the lists.
std::int32_t omSystemPackages_contains(const char* className);

constexpr std::int32_t kMaxAccessClasses = 5;
std::int32_t omMidp2DispManager_registerAccessClass(const char* className);
std::int32_t omMidp2DispManager_accessClassCount();
const char* omMidp2DispManager_accessClassName(std::int32_t index);

// "MIDqlet-API" names a supported handset API (NXCL, RTCL or QUOR inside a token).
std::int32_t omNxcl_isSupportedApi(const char* value, std::int32_t length);

// 1 when the application's "MIDqlet-OPGL" (descriptor over manifest) / "MIDqlet-Rotate"
// is exactly Y; read on the first call of a run.
std::int32_t omApp_isOpglEnabled();
std::int32_t omApp_isRotateEnabled();

// 3 at start.
void omLog_setLevel(std::int32_t level);
std::int32_t omLog_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::int32_t omLog_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The M3G engine-version mismatch word of this run: 0 when the engine is a 4.1.4 build.
std::uint32_t omM3g_versionMismatch();

// The refused exit, the classes no application may use, the module initialisers in
// order, then the platform's schemes.
void omModules_initialize();
// From here to the VM's end, System.exit and Runtime.exit raise SecurityException: an
// application run (the emulator's, vmrun -jar) ends only through its life cycle.
void omModules_refuseApplicationExit();
// The Bluetooth URL schemes and the operator's Bluetooth packages alone, for a developer
// run (vmrun) that starts no other module.
void omModules_initializeBluetooth();
// Empties every registry (the VM-variable reset of each start).
void omModules_reset();

}  // namespace quor
