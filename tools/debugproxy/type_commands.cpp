// The ReferenceType and Method commands, answered from the class files: the agent knows
// the classes' ids and names, the class files their members, lines and variables. Member
// ids follow the class file's order, which is the VM's.
#include "tools/debugproxy/command_handlers.h"

namespace quor::debugproxy {

namespace {

// Each handler first resolves the ids in the command through commandClass or commandMethod, which
// set the error for an unknown id, and then writes its reply from the class file or the remembered
// class. A null result from either means the handler must return without writing. The plain and
// WithGeneric commands share one writer, which adds a string per entry for the latter. A class the
// agent names but that has no class file is still valid: it has no members, while its methods,
// source file and the like are reported as errors.
constexpr std::uint16_t kAccSuper = 0x0020;
constexpr std::int32_t kArrayModifiers = 0x0011;  // public final, as the desktop VM says

// The class of the command's type id, or null with INVALID_CLASS set.
std::optional<VmClass> commandClass(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out,
                                    std::uint32_t* id = nullptr) {
  std::uint32_t classId = in.readId();
  if (id) *id = classId;
  // A command too short to hold the id ends here with no error set; callers test only the result
  // and leave the reply empty.
  if (in.failed()) return std::nullopt;
  std::optional<VmClass> found = c.vm.classOf(classId);
  if (!found) out.setError(KDWP_INVALID_CLASS);
  return found;
}

// The method of the command's type id and method id, or null with the error set.
const MemberInfo* commandMethod(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out,
                                std::shared_ptr<const ClassFile>* file) {
  std::uint32_t classId = 0;
  // The type id comes first in the command, so this call must precede the read of the method id.
  // It also means a bad class is reported before a bad method.
  if (!commandClass(c, in, out, &classId)) return nullptr;
  std::uint32_t methodId = in.readId();
  if (in.failed()) return nullptr;
  const MemberInfo* method = c.vm.method(classId, methodId, file);
  if (!method) out.setError(KDWP_INVALID_METHODID);
  return method;
}

void writeFields(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out, bool withGeneric) {
  std::uint32_t classId = 0;
  if (!commandClass(c, in, out, &classId)) return;
  std::shared_ptr<const ClassFile> file = c.vm.classFile(classId);
  // Without a class file, as for an array, the reply is an empty list and not an error.
  std::size_t count = file ? file->fields.size() : 0;
  out.writeInt(static_cast<std::int32_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const MemberInfo& f = file->fields[i];
    // The agent's field id: the declaring class's id, then the field's index.
    out.writeId(classId);
    // The index counts from 0 in class file order and makes the second half of the 8-byte id: the
    // third field goes out as the class id followed by 2.
    out.writeInt(static_cast<std::int32_t>(i));
    out.writeString(f.name);
    out.writeString(f.descriptor);
    if (withGeneric) out.writeString("");
    out.writeInt(f.access);
  }
}

void writeMethods(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out, bool withGeneric) {
  std::uint32_t classId = 0;
  if (!commandClass(c, in, out, &classId)) return;
  std::shared_ptr<const ClassFile> file = c.vm.classFile(classId);
  std::size_t count = file ? file->methods.size() : 0;
  out.writeInt(static_cast<std::int32_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const MemberInfo& m = file->methods[i];
    // Unlike field indexes, method ids count from 1, and commandMethod resolves the same numbering
    // when the debugger sends one back.
    out.writeId(methodIdOfIndex(i));
    out.writeString(m.name);
    out.writeString(m.descriptor);
    if (withGeneric) out.writeString("");
    out.writeInt(m.access);
  }
}

void writeVariables(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out, bool withGeneric) {
  std::shared_ptr<const ClassFile> file;
  const MemberInfo* m = commandMethod(c, in, out, &file);
  if (!m) return;
  if (m->locals.empty()) return out.setError(KDWP_ABSENT_INFORMATION);
  out.writeInt(static_cast<std::int32_t>(argumentWords(*m)));
  out.writeInt(static_cast<std::int32_t>(m->locals.size()));
  for (const romizer::LocalVariableEntry& v : m->locals) {
    // The variable is visible from startPc for length bytes of code: start 4 and length 10 cover
    // offsets 4 to 13.
    out.writeLong(v.startPc);
    out.writeString(v.name);
    out.writeString(v.descriptor);
    if (withGeneric) out.writeString("");
    out.writeInt(v.length);
    out.writeInt(v.slot);
  }
}

}  // namespace

void typeSignature(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  if (auto found = commandClass(c, in, out)) out.writeString(found->signature);
}

void typeSignatureWithGeneric(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  if (auto found = commandClass(c, in, out)) {
    out.writeString(found->signature);
    out.writeString("");
  }
}

void typeClassLoader(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  // Every class comes from the VM's one loader, which JDWP names as the null one.
  if (commandClass(c, in, out)) out.writeId(0);
}

void typeModifiers(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  std::uint32_t classId = 0;
  std::optional<VmClass> found = commandClass(c, in, out, &classId);
  if (!found) return;
  std::shared_ptr<const ClassFile> file = c.vm.classFile(classId);
  // The super bit is a class file flag and no Java modifier, so 0x0021 goes out as 0x0001. A class
  // without a class file gets the array's modifiers.
  out.writeInt(file ? (file->access & ~kAccSuper) : kArrayModifiers);
}

void typeFields(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) { writeFields(c, in, out, false); }
void typeFieldsWithGeneric(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  writeFields(c, in, out, true);
}
void typeMethods(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) { writeMethods(c, in, out, false); }
void typeMethodsWithGeneric(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  writeMethods(c, in, out, true);
}

void typeSourceFile(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  std::uint32_t classId = 0;
  if (!commandClass(c, in, out, &classId)) return;
  std::shared_ptr<const ClassFile> file = c.vm.classFile(classId);
  if (!file || file->sourceFile.empty()) return out.setError(KDWP_ABSENT_INFORMATION);
  out.writeString(file->sourceFile);
}

void typeStatus(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  // For a class already known this is the status last learned; the agent is not asked again.
  if (auto found = commandClass(c, in, out)) out.writeInt(found->status);
}

void typeInterfaces(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  std::uint32_t classId = 0;
  if (!commandClass(c, in, out, &classId)) return;
  std::shared_ptr<const ClassFile> file = c.vm.classFile(classId);
  // The ids are gathered before anything is written, because the count goes first and is known
  // only after the unseen interfaces have dropped out.
  std::vector<std::uint32_t> ids;
  // An interface of the system's own the agent does not show is left out.
  for (const std::string& name : file ? file->interfaces : std::vector<std::string>{}) {
    // Class files name an interface as java/lang/Runnable, the agent as Ljava/lang/Runnable;. An
    // id of 0 means not shown. Such a miss is not remembered, so each one costs a fresh class
    // listing.
    if (std::uint32_t id = c.vm.idOfSignature("L" + name + ";")) ids.push_back(id);
  }
  out.writeInt(static_cast<std::int32_t>(ids.size()));
  for (std::uint32_t id : ids) out.writeId(id);
}

void absentInformation(CommandContext&, omKdwpInStream&, omKdwpOutStream& out) {
  out.setError(KDWP_ABSENT_INFORMATION);
}

void methodLineTable(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  std::shared_ptr<const ClassFile> file;
  const MemberInfo* m = commandMethod(c, in, out, &file);
  if (!m) return;
  // Tested before the line table, so that a method without code is reported as native and not as
  // merely lacking line information.
  if (!m->hasCode) return out.setError(KDWP_NATIVE_METHOD);
  if (m->lines.empty()) return out.setError(KDWP_ABSENT_INFORMATION);
  out.writeLong(0);
  // The end offset is inclusive: 20 bytes of code give 0 to 19.
  out.writeLong(static_cast<std::int64_t>(m->code.size()) - 1);
  out.writeInt(static_cast<std::int32_t>(m->lines.size()));
  // Entries go out in class file order, unsorted; the proxy's own line stepping sorts its copy by
  // offset.
  for (const romizer::LineNumberEntry& line : m->lines) {
    out.writeLong(line.startPc);
    out.writeInt(line.line);
  }
}

void methodVariableTable(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  writeVariables(c, in, out, false);
}
void methodVariableTableWithGeneric(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  writeVariables(c, in, out, true);
}

void methodBytecodes(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  std::shared_ptr<const ClassFile> file;
  const MemberInfo* m = commandMethod(c, in, out, &file);
  if (!m) return;
  // A method with empty code gets length 0 and no bytes, not an error.
  out.writeInt(static_cast<std::int32_t>(m->code.size()));
  out.writeBytes(m->code.data(), m->code.size());
}

void methodIsObsolete(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  std::shared_ptr<const ClassFile> file;
  // The ids are still checked, so an unknown class or method gets its error before the constant
  // answer.
  if (commandMethod(c, in, out, &file)) out.writeBoolean(false);
}

}  // namespace quor::debugproxy
