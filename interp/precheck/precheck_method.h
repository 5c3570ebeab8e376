// The application pre-check of one method: before an application method first runs,
// its RAM bytecode is rewritten into superinstructions and compacted (precheck_rewrite.h,
// precheck_compact.h), once per VM run.
#pragma once

namespace quor {

struct MethodRecord;

// Rewrites and compacts the method's code and sets METHOD_PRECHECKED. Does nothing for
// native, abstract or already pre-checked methods and for methods of ROM classes. Work
// buffers are host memory, so no collection runs here; the receiver-field rule
// resolves fields as getfield would and raises what that resolution raises.
void precheckMethodOnce(MethodRecord* method);

// Makes precheckMethodOnce the VM's method pre-check, run before a method's first frame
// is pushed. The environment variable QUOR_PRECHECK_REWRITE chooses: "1" installs it,
// "0" leaves bytecode as it was loaded; unset, the default below. Returns whether the
// rewriter is installed.
bool installPrecheckRewriter();

// Whether runs rewrite application code when QUOR_PRECHECK_REWRITE is unset.
constexpr bool kPrecheckRewriteByDefault = false;

}  // namespace quor
