// The VM as the proxy sees it through the agent: the classes the agent has named (in
// AllClasses replies and class-prepare events) with their class files, and the frames of
// a thread that the debugger may see.
//
// The agent shows no class of the system's own packages; frames of such classes are left
// out of what the debugger sees, so that every frame it meets has a class it can name.
// Ids stay the agent's: class, object and thread ids as they are, method ids the method
// index counting from 1, frame ids the frame's depth, field ids the agent's pair of class
// id and field index in one 8-byte id.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/debugproxy/agent_channel.h"
#include "tools/debugproxy/class_files.h"

namespace quor::debugproxy {

struct VmClass {
  std::uint8_t tag = 0;  // 1 class, 2 interface, 3 array
  std::string signature;
  std::int32_t status = 0;
};

struct Location {
  std::uint8_t tag = 0;
  std::uint32_t classId = 0;
  std::uint32_t methodId = 0;
  std::int64_t index = 0;
};

struct Frame {
  std::uint32_t id = 0;  // the depth
  Location location;
};

Location readLocation(omKdwpInStream& in);
void writeLocation(omKdwpOutStream& out, const Location& at);

// JDWP's class status bits: the agent's "verified" is prepared too (it is past linking).
std::int32_t debuggerClassStatus(std::int32_t agentStatus);

class Debuggee {
 public:
  Debuggee(AgentChannel& agent, ClassFiles& files) : agent_(agent), files_(files) {}

  AgentChannel& agent() { return agent_; }
  ClassFiles& files() { return files_; }

  // The agent's AllClasses, every class remembered; the agent's error code otherwise.
  std::uint16_t allClasses(std::vector<std::pair<std::uint32_t, VmClass>>* classes);
  void learn(std::uint32_t id, const VmClass& c);
  // The class of an id. An id not yet named is looked for in a fresh AllClasses once; a
  // class the agent does not show is null from then on.
  std::optional<VmClass> classOf(std::uint32_t id);
  // The classes of a signature in a fresh AllClasses.
  std::vector<std::pair<std::uint32_t, VmClass>> classesWithSignature(const std::string& signature);
  // The id of a class signature; 0 when the agent shows no such class.
  std::uint32_t idOfSignature(const std::string& signature);
  std::shared_ptr<const ClassFile> classFile(std::uint32_t classId);
  // The method of a location's class and method id; null when unknown.
  const MemberInfo* method(std::uint32_t classId, std::uint32_t methodId, std::shared_ptr<const ClassFile>* file);

  // The thread's frames of classes the debugger can see, topmost first; the agent's error
  // code otherwise.
  std::uint16_t visibleFrames(std::uint32_t thread, std::vector<Frame>* frames);

 private:
  std::optional<VmClass> known(std::uint32_t id);

  AgentChannel& agent_;
  ClassFiles& files_;
  std::mutex lock_;
  std::map<std::uint32_t, VmClass> classes_;
  std::set<std::uint32_t> hidden_;
};

}  // namespace quor::debugproxy
