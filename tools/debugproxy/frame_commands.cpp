// The frame commands over the frames the debugger may see (debuggee.h): the agent's frame
// list without frames of the system's own classes, and the frame's receiver, which the
// agent gives as local slot 0.
#include "tools/debugproxy/command_handlers.h"

namespace quor::debugproxy {

namespace {

// Answers the frame list, the frame count and a frame's receiver from the same filtered list,
// fetched afresh for each command. Start and length of a listing therefore count visible frames,
// while frame ids remain the agent's. A handler whose command is too short, or whose thread is
// refused, returns before writing any reply data.
constexpr std::uint16_t kAccStatic = 0x0008, kAccNative = 0x0100;

// The agent's own checks first (an unknown or running thread), then the visible frames.
bool visibleFramesOf(CommandContext& c, std::uint32_t thread, omKdwpOutStream& out, std::vector<Frame>* frames) {
  // Only the error code of this frame count is used; the number itself would include frames the
  // debugger is not shown.
  omKdwpOutStream count = c.vm.agent().command(11, 7);
  count.writeId(thread);
  omKdwpInStream checked = c.vm.agent().request(count);
  std::uint16_t error = checked.header().errorCode;
  if (!error) error = c.vm.visibleFrames(thread, frames);
  if (error) out.setError(error);
  return !error;
}

}  // namespace

void threadFrames(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  std::uint32_t thread = in.readId();
  std::int32_t start = in.readInt();
  std::int32_t length = in.readInt();
  std::vector<Frame> frames;
  if (in.failed() || !visibleFramesOf(c, thread, out, &frames)) return;
  auto total = static_cast<std::int64_t>(frames.size());
  // Length -1 means the rest: with 5 frames and start 2 it becomes 3. A start beyond the end gives
  // a negative length here, but the next check refuses the start first.
  if (length == -1) length = static_cast<std::int32_t>(total - start);
  if (start < 0 || start > total) return out.setError(KDWP_INVALID_INDEX);
  // The sum is taken in 64 bits so that a huge length cannot wrap past the check. With 5 frames,
  // start 3 and length 3 give 6 and are refused; start 5 with length 0 is a valid empty list.
  if (length < 0 || start + static_cast<std::int64_t>(length) > total) return out.setError(KDWP_INVALID_LENGTH);
  out.writeInt(length);
  for (std::int32_t i = start; i < start + length; ++i) {
    out.writeId(frames[static_cast<std::size_t>(i)].id);
    writeLocation(out, frames[static_cast<std::size_t>(i)].location);
  }
}

void threadFrameCount(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  std::uint32_t thread = in.readId();
  std::vector<Frame> frames;
  if (in.failed() || !visibleFramesOf(c, thread, out, &frames)) return;
  out.writeInt(static_cast<std::int32_t>(frames.size()));
}

void frameThisObject(CommandContext& c, omKdwpInStream& in, omKdwpOutStream& out) {
  std::uint32_t thread = in.readId();
  std::uint32_t frameId = in.readId();
  std::vector<Frame> frames;
  if (in.failed() || !visibleFramesOf(c, thread, out, &frames)) return;
  const Frame* frame = nullptr;
  // The id is the agent's depth, not an index into this list, so the frame has to be searched for.
  for (const Frame& f : frames) {
    if (f.id == frameId) frame = &f;
  }
  if (!frame) return out.setError(KDWP_INVALID_FRAMEID);
  std::shared_ptr<const ClassFile> file;
  const MemberInfo* m = c.vm.method(frame->location.classId, frame->location.methodId, &file);
  // Static and native methods answer with a null object, as does a method not found in a class
  // file, since nothing then tells whether slot 0 holds a receiver.
  if (!m || (m->access & (kAccStatic | kAccNative))) {
    out.writeByte('L');
    out.writeId(0);
    return;
  }
  omKdwpOutStream slot = c.vm.agent().command(16, 1);
  slot.writeId(thread);
  slot.writeId(frameId);
  // One slot is asked for: slot 0, read as an object.
  slot.writeInt(1);
  slot.writeInt(0);
  slot.writeByte('L');
  omKdwpInStream value = c.vm.agent().request(slot);
  if (value.header().errorCode) return out.setError(value.header().errorCode);
  value.readInt();  // the count, 1
  std::uint8_t tag = value.readByte();
  std::uint32_t object = value.readId();
  if (value.failed()) return out.setError(KDWP_INTERNAL);
  out.writeByte(tag);
  out.writeId(object);
}

}  // namespace quor::debugproxy
