// What the three store layers share: one lock per store held by every operation and
// worker (the VM thread, the workers and the VM-end close all use the models), the
// tracing of each operation under a tag named after it, and the request workers that
// end with one completion event.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "vm/platform/log/trace_tag.h"

namespace pim {
class CMailBoxEntry;
}

namespace quor {

std::recursive_mutex& PhoneDataStoreLock(std::int32_t type);

// Runs body under a tag named after the operation (module: the layer's log name) and
// returns the tag's final value; a model exception gives onThrow.
std::int32_t PhoneDataTraced(const char* module, const char* operation, std::int32_t initial,
                             const std::function<std::int32_t()>& body, std::int32_t onThrow = -1);

// Starts work on a thread of its own: 0, or -1 when it cannot start. The work's value is
// posted as the completion of handle (result -1 for a negative value).
std::int32_t PhoneDataStartWorker(std::int32_t handle, std::function<std::int32_t()> work);
// Starts a thread without a completion event of its own (the mail agent's workers).
std::int32_t PhoneDataStartThread(std::function<void()> work);
std::int32_t PhoneDataPostCompletion(std::int32_t handle, std::int32_t result, std::int32_t value);
std::int32_t PhoneDataPostMailAgentEvent(std::int32_t event, std::int32_t value);

// The open flags of the stores.
bool PhoneDataIsOpen(std::int32_t type);
void PhoneDataSetOpen(std::int32_t type, bool open);
// Why a store's last open, save or add failed, in words that name the file and the cause
// ("cannot write /p/address.csv: No space left on device"); the application's exception
// takes it (PhoneDataTakeFailure clears it), in place of the bare result code.
void PhoneDataSetFailure(std::string text);
std::string PhoneDataTakeFailure();
// Saves a mail of a box; a failure sets the failure text.
bool PhoneDataMailSaved(const pim::CMailBoxEntry& mail);
// Links the VM-end close of the three stores into the VM's suspend and stop operations.
void PhoneDataLinkIntoVmEnd();

// The listing window: skips start ids, writes at most count; entries after the last one
// written, up to count, become 0. The number written.
std::int32_t PhoneDataWriteWindow(const std::int32_t* ids, std::int32_t available, std::int32_t start,
                                  std::int32_t count, std::int32_t* list);

// size UTF-16 units (terminators and the NULs of a list included) as Shift_JIS in a new
// work buffer that ends with a NUL; *bytes its size. Null when it cannot be converted.
char* PhoneDataToSjis(const std::uint16_t* units, std::int32_t size, std::int32_t* bytes);

// Host path of a project path kind (empty without a project).
std::string PhoneDataProjectPath(int kind);

}  // namespace quor
