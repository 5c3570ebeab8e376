// The table of the debugger's commands (see command_router.h). Command sets, numbers and
// names are JDWP's.
#include "tools/debugproxy/command_router.h"

#include <map>
#include <utility>

namespace quor::debugproxy {

namespace {

constexpr Handler kForward = forwardToAgent;

using CommandKey = std::pair<std::uint8_t, std::uint8_t>;

const std::map<CommandKey, Handler>& commandTable() {
  static const std::map<CommandKey, Handler> table = {
      // VirtualMachine
      {{1, 1}, vmVersion}, {{1, 2}, vmClassesBySignature}, {{1, 3}, vmAllClasses}, {{1, 4}, kForward},
      {{1, 5}, vmTopLevelThreadGroups}, {{1, 6}, vmDispose}, {{1, 7}, vmIdSizes}, {{1, 8}, kForward},
      {{1, 9}, kForward}, {{1, 10}, kForward}, {{1, 12}, vmCapabilities}, {{1, 13}, vmClassPaths},
      // DisposeObjects: the agent holds objects weakly, there is nothing to release.
      {{1, 14}, emptyReply}, {{1, 17}, vmCapabilitiesNew}, {{1, 20}, vmAllClassesWithGeneric},
      // ReferenceType
      {{2, 1}, typeSignature}, {{2, 2}, typeClassLoader}, {{2, 3}, typeModifiers}, {{2, 4}, typeFields},
      {{2, 5}, typeMethods}, {{2, 6}, kForward}, {{2, 7}, typeSourceFile}, {{2, 9}, typeStatus},
      {{2, 10}, typeInterfaces}, {{2, 12}, absentInformation}, {{2, 13}, typeSignatureWithGeneric},
      {{2, 14}, typeFieldsWithGeneric}, {{2, 15}, typeMethodsWithGeneric},
      // ClassType
      {{3, 1}, kForward}, {{3, 2}, kForward},
      // Method
      {{6, 1}, methodLineTable}, {{6, 2}, methodVariableTable}, {{6, 3}, methodBytecodes},
      {{6, 4}, methodIsObsolete}, {{6, 5}, methodVariableTableWithGeneric},
      // ObjectReference
      {{9, 1}, objectReferenceType}, {{9, 2}, kForward}, {{9, 3}, kForward}, {{9, 9}, kForward},
      // StringReference
      {{10, 1}, kForward},
      // ThreadReference
      {{11, 1}, kForward}, {{11, 2}, kForward}, {{11, 3}, kForward}, {{11, 4}, kForward},
      {{11, 5}, threadGroupOfThread}, {{11, 6}, threadFrames}, {{11, 7}, threadFrameCount}, {{11, 12}, kForward},
      // ThreadGroupReference
      {{12, 1}, threadGroupName}, {{12, 2}, threadGroupParent}, {{12, 3}, threadGroupChildren},
      // ArrayReference
      {{13, 1}, kForward}, {{13, 2}, kForward}, {{13, 3}, kForward},
      // EventRequest
      {{15, 1}, eventRequestSet}, {{15, 2}, kForward}, {{15, 3}, kForward},
      // StackFrame
      {{16, 1}, kForward}, {{16, 2}, kForward}, {{16, 3}, frameThisObject},
  };
  return table;
}

}  // namespace

void forwardToAgent(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  omKdwpOutStream command = c.vm.agent().command(in.header().commandSet, in.header().command);
  command.writeBytes(in.data().data(), in.data().size());
  omKdwpInStream reply = c.vm.agent().request(command);
  if (reply.header().errorCode) return out.setError(reply.header().errorCode);
  out.writeBytes(reply.data().data(), reply.data().size());
}

void notImplemented(CommandContext&, omKdwpInStream&, omKdwpOutStream& out) { out.setError(KDWP_NOT_IMPLEMENTED); }

void eventRequestSet(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  // Kinds the agent takes and never reports: a method breakpoint or a watchpoint would
  // wait for good, so the debugger hears at once that they are not to be had.
  constexpr std::uint8_t kFieldAccess = 20, kFieldModification = 21, kMethodEntry = 40, kMethodExit = 41;
  std::uint8_t kind = in.readByte();
  if (in.failed()) return;
  if (kind == kFieldAccess || kind == kFieldModification || kind == kMethodEntry || kind == kMethodExit)
    return out.setError(KDWP_NOT_IMPLEMENTED);
  in.rewind();
  forwardToAgent(c, in, out);
}

omKdwpOutStream answerDebuggerCommand(CommandContext& c, omKdwpInStream& command) {
  omKdwpOutStream reply = omKdwpOutStream::reply(command.packetId());
  auto found = commandTable().find({command.header().commandSet, command.header().command});
  Handler handler = found == commandTable().end() ? notImplemented : found->second;
  command.rewind();
  handler(c, command, reply);
  // A command shorter than its fields is the debugger's error.
  if (command.failed()) reply.setError(KDWP_INTERNAL);
  return reply;
}

}  // namespace quor::debugproxy
