// The proxy's handlers of the debugger's commands, by subject; command_router.cpp holds
// the table that picks one for each command. A handler reads the command and writes the
// reply (an error code set on the reply sends it without data).
#pragma once

#include <string>
#include <vector>

#include "tools/debugproxy/debuggee.h"

namespace quor::debugproxy {

struct CommandContext {
  Debuggee& vm;
  std::vector<std::string> classPath;  // as given, the class library last
  bool disposed = false;               // VirtualMachine.Dispose was asked
};

using Handler = void (*)(CommandContext&, omKdwpInStream&, omKdwpOutStream&);

// The command to the agent as it is, and the agent's reply back (command_router.cpp).
void forwardToAgent(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void notImplemented(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
// EventRequest.Set: forwarded, but for the kinds the agent never reports (an error).
void eventRequestSet(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);

// ---- the VM, its classes and the one thread group (vm_commands.cpp) ----
void vmVersion(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void vmClassesBySignature(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void vmAllClasses(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void vmAllClassesWithGeneric(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void vmTopLevelThreadGroups(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void vmDispose(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void vmIdSizes(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void vmCapabilities(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void vmCapabilitiesNew(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void vmClassPaths(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void emptyReply(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void objectReferenceType(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void threadGroupOfThread(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void threadGroupName(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void threadGroupParent(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void threadGroupChildren(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);

// ---- classes and methods from the class files (type_commands.cpp) ----
void typeSignature(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void typeSignatureWithGeneric(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void typeClassLoader(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void typeModifiers(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void typeFields(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void typeFieldsWithGeneric(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void typeMethods(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void typeMethodsWithGeneric(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void typeSourceFile(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void typeStatus(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void typeInterfaces(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void absentInformation(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void methodLineTable(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void methodVariableTable(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void methodVariableTableWithGeneric(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void methodBytecodes(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void methodIsObsolete(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);

// ---- frames the debugger may see (frame_commands.cpp) ----
void threadFrames(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void threadFrameCount(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);
void frameThisObject(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out);

}  // namespace quor::debugproxy
