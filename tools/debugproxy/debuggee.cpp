// The proxy's view of the VM (see debuggee.h).
#include "tools/debugproxy/debuggee.h"

namespace quor::debugproxy {

namespace {

// Turns the agent's class listings into a cache by id, and builds the signature, class file,
// method and frame lookups on it. A lookup by id tries the cache, then one full listing, which
// refills it; visibleFrames uses that lookup to drop frames whose class stays unknown. The two id
// tables are shared under one mutex. It is held only around table access and never across a
// request to the agent, because allClasses takes it again through learn and a std::mutex cannot be
// locked twice by one thread.
constexpr std::int32_t kStatusVerified = 1, kStatusPrepared = 2, kStatusError = 8;

}  // namespace

Location readLocation(omKdwpInStream& in) {
  Location at;
  at.tag = in.readByte();
  at.classId = in.readId();
  at.methodId = in.readId();
  at.index = in.readLong();
  return at;
}

void writeLocation(omKdwpOutStream& out, const Location& at) {
  out.writeByte(at.tag);
  out.writeId(at.classId);
  out.writeId(at.methodId);
  out.writeLong(at.index);
}

// An agent status of 1 goes out as 3, verified and prepared; one with the error bit, such as 9,
// passes unchanged.
std::int32_t debuggerClassStatus(std::int32_t agentStatus) {
  if (agentStatus & kStatusError) return agentStatus;
  return agentStatus & kStatusVerified ? agentStatus | kStatusPrepared : agentStatus;
}

std::uint16_t Debuggee::allClasses(std::vector<std::pair<std::uint32_t, VmClass>>* classes) {
  omKdwpInStream reply = agent_.request(agent_.command(1, 3));
  if (reply.header().errorCode) return reply.header().errorCode;
  std::int32_t count = reply.readInt();
  // Each class takes at least 13 bytes: a count that lies ends with the data.
  for (std::int32_t i = 0; i < count && !reply.failed(); ++i) {
    VmClass c;
    c.tag = reply.readByte();
    std::uint32_t id = reply.readId();
    c.signature = reply.readString();
    c.status = debuggerClassStatus(reply.readInt());
    // Checked before learning, so that a half-read entry never enters the cache.
    if (reply.failed()) break;
    learn(id, c);
    classes->emplace_back(id, c);
  }
  return reply.failed() ? KDWP_INTERNAL : 0;
}

void Debuggee::learn(std::uint32_t id, const VmClass& c) {
  std::lock_guard<std::mutex> lock(lock_);
  classes_[id] = c;
  hidden_.erase(id);
}

std::optional<VmClass> Debuggee::known(std::uint32_t id) {
  std::lock_guard<std::mutex> lock(lock_);
  auto found = classes_.find(id);
  if (found != classes_.end()) return found->second;
  return std::nullopt;
}

std::optional<VmClass> Debuggee::classOf(std::uint32_t id) {
  if (id == 0) return std::nullopt;
  if (auto c = known(id)) return c;
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (hidden_.count(id)) return std::nullopt;
  }
  std::vector<std::pair<std::uint32_t, VmClass>> all;
  // A failed listing proves nothing about the id, so it is not marked hidden and the next call
  // asks again.
  if (allClasses(&all) != 0) return std::nullopt;
  if (auto c = known(id)) return c;
  std::lock_guard<std::mutex> lock(lock_);
  // Another thread may learn the id just before this insert. That does no harm, since classes_ is
  // consulted before hidden_ on the next call.
  hidden_.insert(id);
  return std::nullopt;
}

std::vector<std::pair<std::uint32_t, VmClass>> Debuggee::classesWithSignature(const std::string& signature) {
  std::vector<std::pair<std::uint32_t, VmClass>> all, matching;
  allClasses(&all);
  for (auto& entry : all) {
    if (entry.second.signature == signature) matching.push_back(entry);
  }
  return matching;
}

std::uint32_t Debuggee::idOfSignature(const std::string& signature) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    for (const auto& [id, c] : classes_) {
      if (c.signature == signature) return id;
    }
  }
  std::vector<std::pair<std::uint32_t, VmClass>> matching = classesWithSignature(signature);
  return matching.empty() ? 0 : matching.front().first;
}

std::shared_ptr<const ClassFile> Debuggee::classFile(std::uint32_t classId) {
  std::optional<VmClass> c = classOf(classId);
  return c ? files_.find(c->signature) : nullptr;
}

// The class file is handed out with the method, so that the caller can keep it alive while using
// the returned pointer.
const MemberInfo* Debuggee::method(std::uint32_t classId, std::uint32_t methodId,
                                   std::shared_ptr<const ClassFile>* file) {
  *file = classFile(classId);
  return *file ? methodOfId(**file, methodId) : nullptr;
}

std::uint16_t Debuggee::visibleFrames(std::uint32_t thread, std::vector<Frame>* frames) {
  omKdwpOutStream ask = agent_.command(11, 6);
  ask.writeId(thread);
  // Start 0 and length -1 ask for the whole stack.
  ask.writeInt(0);
  ask.writeInt(-1);
  omKdwpInStream reply = agent_.request(ask);
  // The agent refuses to list from frame 0 of a thread without frames.
  if (reply.header().errorCode == KDWP_INVALID_INDEX) return 0;
  if (reply.header().errorCode) return reply.header().errorCode;
  std::int32_t count = reply.readInt();
  for (std::int32_t i = 0; i < count && !reply.failed(); ++i) {
    Frame f;
    f.id = reply.readId();
    f.location = readLocation(reply);
    // Frames keep the agent's ids when others are dropped, so ids may have gaps: with frame 0
    // hidden, the first visible frame has id 1.
    if (reply.failed() || !classOf(f.location.classId)) continue;
    // A caller is where it resumes after the call; the debugger shows it at the call.
    std::shared_ptr<const ClassFile> file;
    // The test uses the agent's position, not the place in the result: a frame right under a
    // hidden one is still a caller and is moved back too.
    const MemberInfo* m = i > 0 ? method(f.location.classId, f.location.methodId, &file) : nullptr;
    if (m) f.location.index = instructionEndingAt(*m, f.location.index);
    frames->push_back(f);
  }
  return reply.failed() ? KDWP_INTERNAL : 0;
}

}  // namespace quor::debugproxy
