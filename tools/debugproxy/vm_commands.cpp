// The VirtualMachine commands the proxy answers itself, the one thread group that holds
// every thread (the VM has no thread groups), and the type of a thread.
#include <unistd.h>

#include <climits>

#include "tools/debugproxy/command_handlers.h"

namespace quor::debugproxy {

namespace {

// No agent id has these low 14 bits (see vmhost/kdwp/kdwp_ids.h), so no object is mistaken for it.
constexpr std::uint32_t kThreadGroupId = 0x3FFF;

void writeClasses(CommandContext& c, omKdwpOutStream& out, bool withGeneric) {
  std::vector<std::pair<std::uint32_t, VmClass>> classes;
  if (std::uint16_t error = c.vm.allClasses(&classes)) return out.setError(error);
  out.writeInt(static_cast<std::int32_t>(classes.size()));
  for (const auto& [id, vmClass] : classes) {
    out.writeByte(vmClass.tag);
    out.writeId(id);
    out.writeString(vmClass.signature);
    if (withGeneric) out.writeString("");
    out.writeInt(vmClass.status);
  }
}

void writeCapabilities(omKdwpOutStream& out, std::size_t count) {
  // Bytecodes come from the class files, VM death events from the agent; nothing else.
  constexpr std::size_t kCanGetBytecodes = 2, kCanRequestVmDeathEvent = 13;
  for (std::size_t i = 0; i < count; ++i) out.writeBoolean(i == kCanGetBytecodes || i == kCanRequestVmDeathEvent);
}

}  // namespace

void vmVersion(CommandContext&, omKdwpInStream&, omKdwpOutStream& out) {
  out.writeString("Quor handset VM (KVM debug wire protocol) through quor_debug_proxy");
  out.writeInt(1);
  out.writeInt(4);
  out.writeString("CLDC 1.1");
  out.writeString("Quor KVM");
}

void vmClassesBySignature(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  std::string signature = in.readString();
  if (in.failed()) return;
  auto matching = c.vm.classesWithSignature(signature);
  out.writeInt(static_cast<std::int32_t>(matching.size()));
  for (const auto& [id, vmClass] : matching) {
    out.writeByte(vmClass.tag);
    out.writeId(id);
    out.writeInt(vmClass.status);
  }
}

void vmAllClasses(CommandContext& c, omKdwpInStream&, omKdwpOutStream& out) { writeClasses(c, out, false); }
void vmAllClassesWithGeneric(CommandContext& c, omKdwpInStream&, omKdwpOutStream& out) { writeClasses(c, out, true); }

void vmTopLevelThreadGroups(CommandContext&, omKdwpInStream&, omKdwpOutStream& out) {
  out.writeInt(1);
  out.writeId(kThreadGroupId);
}

void vmDispose(CommandContext& c, omKdwpInStream&, omKdwpOutStream&) { c.disposed = true; }

void vmIdSizes(CommandContext&, omKdwpInStream&, omKdwpOutStream& out) {
  // A field id is the agent's class id and field index; every other id is 32 bits.
  out.writeInt(8);
  for (int i = 0; i < 4; ++i) out.writeInt(4);
}

void vmCapabilities(CommandContext&, omKdwpInStream&, omKdwpOutStream& out) { writeCapabilities(out, 7); }
void vmCapabilitiesNew(CommandContext&, omKdwpInStream&, omKdwpOutStream& out) { writeCapabilities(out, 32); }

void vmClassPaths(CommandContext& c, omKdwpInStream&, omKdwpOutStream& out) {
  char folder[PATH_MAX];
  out.writeString(::getcwd(folder, sizeof folder) ? folder : ".");
  out.writeInt(static_cast<std::int32_t>(c.classPath.size()));
  for (const std::string& entry : c.classPath) out.writeString(entry);
  out.writeInt(0);
}

void emptyReply(CommandContext&, omKdwpInStream&, omKdwpOutStream&) {}

void threadGroupOfThread(CommandContext&, omKdwpInStream& in, omKdwpOutStream& out) {
  in.readId();
  if (!in.failed()) out.writeId(kThreadGroupId);
}

// A thread id names the VM's own record of the thread, which the agent knows as no object:
// for the debugger it is an instance of java.lang.Thread.
void objectReferenceType(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  std::uint32_t object = in.readId();
  if (in.failed()) return;
  omKdwpOutStream ask = c.vm.agent().command(9, 1);
  ask.writeId(object);
  omKdwpInStream reply = c.vm.agent().request(ask);
  if (reply.header().errorCode == KDWP_INVALID_OBJECT) {
    omKdwpOutStream status = c.vm.agent().command(11, 4);
    status.writeId(object);
    std::uint32_t thread = c.vm.idOfSignature("Ljava/lang/Thread;");
    if (thread && c.vm.agent().request(status).header().errorCode == 0) {
      out.writeByte(1);
      out.writeId(thread);
      return;
    }
  }
  if (reply.header().errorCode) return out.setError(reply.header().errorCode);
  out.writeBytes(reply.data().data(), reply.data().size());
}

void threadGroupName(CommandContext&, omKdwpInStream& in, omKdwpOutStream& out) {
  if (in.readId() != kThreadGroupId) return out.setError(KDWP_INVALID_THREAD_GROUP);
  out.writeString("main");
}

void threadGroupParent(CommandContext&, omKdwpInStream& in, omKdwpOutStream& out) {
  if (in.readId() != kThreadGroupId) return out.setError(KDWP_INVALID_THREAD_GROUP);
  out.writeId(0);
}

void threadGroupChildren(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  if (in.readId() != kThreadGroupId) return out.setError(KDWP_INVALID_THREAD_GROUP);
  omKdwpInStream threads = c.vm.agent().request(c.vm.agent().command(1, 4));
  if (threads.header().errorCode) return out.setError(threads.header().errorCode);
  out.writeBytes(threads.data().data(), threads.data().size());
  out.writeInt(0);
}

}  // namespace quor::debugproxy
