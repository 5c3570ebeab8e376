// Which handler answers each command of the debugger. A command goes to the agent only
// when the agent implements it: any other command (a newer JDWP command, a command set
// the agent lacks) would end the VM run there, so the proxy answers those itself, from
// the class files, over other agent commands, or with NOT_IMPLEMENTED.
#pragma once

#include "tools/debugproxy/command_handlers.h"

namespace quor::debugproxy {

// The reply to one command of the debugger.
omKdwpOutStream answerDebuggerCommand(CommandContext& c, omKdwpInStream& command);

}  // namespace quor::debugproxy
