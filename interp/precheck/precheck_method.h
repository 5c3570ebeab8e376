// The application pre-check of one method: before an application method first runs,
// its RAM bytecode is rewritten into superinstructions and compacted (precheck_rewrite.h,
// precheck_compact.h), once per VM run.
#pragma once

namespace quor {

struct MethodRecord;

// Rewrites and compacts the method's code and sets METHOD_PRECHECKED. Does nothing while
// rewriting is off, and for native, abstract or already pre-checked methods and methods
// of ROM classes; while a debugger is attached the loaded code is kept beside the
// rewritten one (loaded_code.h).
// The interpreter calls it before the first call of a method; work buffers are host
// memory, so no collection runs here, but the receiver-field rule resolves fields as
// getfield would and raises what that resolution raises.
void precheckMethodOnce(MethodRecord* method);

// Chooses whether precheckMethodOnce rewrites, and makes it the VM's method pre-check
// (run before a method's first frame is pushed, which covers the main method) when it
// does. The environment variable QUOR_PRECHECK_REWRITE chooses: "0" leaves bytecode as
// it was loaded, anything else rewrites; unset, the default below. Returns whether
// code is rewritten.
bool installPrecheckRewriter();

// Whether application code is rewritten when QUOR_PRECHECK_REWRITE is unset.
constexpr bool kPrecheckRewriteByDefault = true;

}  // namespace quor
