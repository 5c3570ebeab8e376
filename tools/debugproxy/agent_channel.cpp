// Requests to the agent and its own commands (see agent_channel.h).
#include "tools/debugproxy/agent_channel.h"

#include <cstdio>

namespace quor::debugproxy {

namespace {

// What a queued command costs besides its data.
constexpr std::size_t kQueuedOverhead = 64;

// Builds an empty reply under the request's own id, so callers of request() handle a local failure
// just like an error sent by the agent.
omKdwpInStream failedReply(std::uint32_t id, std::uint16_t error) {
  KdwpHeader header;
  header.id = id;
  header.flags = kKdwpReplyFlag;
  header.errorCode = error;
  return omKdwpInStream(header, {});
}

}  // namespace

// Values below 0x100 go out as single raw bytes, so text that arrives byte by byte passes through
// unchanged. Larger ones are cut to 16 bits and written as UTF-8, which takes three bytes at most:
// 0x3042 becomes E3 81 82.
void writeConsoleUnit(std::uint32_t unit) {
  char bytes[3];
  std::size_t count = 0;
  if (unit < 0x100) {
    bytes[count++] = static_cast<char>(unit);
  } else {
    unit &= 0xFFFF;
    if (unit < 0x800) {
      bytes[count++] = static_cast<char>(0xC0 | (unit >> 6));
    } else {
      bytes[count++] = static_cast<char>(0xE0 | (unit >> 12));
      bytes[count++] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    }
    bytes[count++] = static_cast<char>(0x80 | (unit & 0x3F));
  }
  std::fwrite(bytes, 1, count, stdout);
  // Flushed each time so that output without a newline shows at once, even through a pipe.
  std::fflush(stdout);
}

// The link is closed first because the reader leaves its loop only when receive() fails or the
// queue overflows; joining alone could wait forever.
AgentChannel::~AgentChannel() {
  close();
  join();
}

// The callbacks are stored before the threads start, so both threads can read them without the
// lock. handler and ended run on the handler thread, overflowed on the reader thread. Call it once
// only, since assigning to a running std::thread ends the program.
void AgentChannel::start(CommandHandler handler, std::function<void()> ended, std::function<void()> overflowed) {
  handler_ = std::move(handler);
  ended_ = std::move(ended);
  overflowed_ = std::move(overflowed);
  reader_ = std::thread([this] { readLoop(); });
  handlerThread_ = std::thread([this] { handleLoop(); });
}

// Takes the lock because several threads may draw ids, and replies are matched by id alone.
omKdwpOutStream AgentChannel::command(std::uint8_t set, std::uint8_t number) {
  std::lock_guard<std::mutex> lock(lock_);
  return omKdwpOutStream::command(nextId_++, set, number);
}

omKdwpInStream AgentChannel::request(const omKdwpOutStream& command) {
  std::uint32_t id = command.header().id;
  std::unique_lock<std::mutex> lock(lock_);
  if (readerDone_) return failedReply(id, KDWP_VM_DEAD);
  // Registered before sending, because the reader drops replies nobody waits for and a fast answer
  // could otherwise be lost. The lock is released during the send so that the reader can go on.
  waiting_.insert(id);
  lock.unlock();
  bool sent = link_->send(command);
  lock.lock();
  auto deadline = std::chrono::steady_clock::now() + kReplySeconds;
  changed_.wait_until(lock, deadline, [&] { return !sent || readerDone_ || arrived_.count(id); });
  waiting_.erase(id);
  auto reply = arrived_.find(id);
  // A reply that did arrive wins even if the link has ended since. Otherwise a timeout on a live
  // link gives KDWP_INTERNAL, and a failed send or an ended reader gives KDWP_VM_DEAD.
  if (reply == arrived_.end()) return failedReply(id, sent && !readerDone_ ? KDWP_INTERNAL : KDWP_VM_DEAD);
  omKdwpInStream answer = std::move(reply->second);
  arrived_.erase(reply);
  return answer;
}

bool AgentChannel::send(const omKdwpOutStream& command) { return link_->send(command); }

void AgentChannel::close() { link_->close(); }

// The joinable checks allow repeated calls, such as join() followed by the destructor. It must not
// be called from either of the two threads, as a thread cannot join itself.
void AgentChannel::join() {
  if (reader_.joinable()) reader_.join();
  if (handlerThread_.joinable()) handlerThread_.join();
}

void AgentChannel::readLoop() {
  omKdwpInStream packet;
  bool overflowed = false;
  while (!overflowed && link_->receive(&packet)) {
    const KdwpHeader& h = packet.header();
    if (h.isReply()) {
      std::lock_guard<std::mutex> lock(lock_);
      // A reply that comes after its request timed out finds no waiter and is dropped, so arrived_
      // does not grow.
      if (waiting_.count(h.id)) {
        arrived_[h.id] = std::move(packet);
        changed_.notify_all();
      }
    } else if (h.commandSet == 200 && h.command == 1) {
      // Console output is written right here and skips the queue, so it appears even while a
      // handler is busy.
      std::uint32_t unit = static_cast<std::uint32_t>(packet.readInt());
      if (!packet.failed()) writeConsoleUnit(unit);
    } else {
      std::lock_guard<std::mutex> lock(lock_);
      // The fixed overhead makes commands without data count too, so a flood of empty ones also
      // reaches the limit.
      overflowed = queuedBytes_ + packet.remaining() + kQueuedOverhead > kQueuedCommandBytes;
      if (overflowed) {
        commands_.clear();
        queuedBytes_ = 0;
      } else {
        queuedBytes_ += packet.remaining() + kQueuedOverhead;
        commands_.push_back(std::move(packet));
      }
      changed_.notify_all();
    }
  }
  if (overflowed) {
    // Done without the lock and before readerDone_ is set, so overflowed_ has returned before
    // ended_ can run.
    link_->close("the VM sent more events than the debugger took");
    overflowed_();
  }
  std::lock_guard<std::mutex> lock(lock_);
  // Wakes pending requests, which then fail at once, and lets the handler thread finish.
  readerDone_ = true;
  changed_.notify_all();
}

void AgentChannel::handleLoop() {
  for (;;) {
    std::unique_lock<std::mutex> lock(lock_);
    // Woken by every command and by the reader's end.
    changed_.wait(lock, [&] { return !commands_.empty() || readerDone_; });
    // The queue is checked before the end, so commands received before the link closed are still
    // handled, and ended_ runs once after the last of them.
    if (commands_.empty()) {
      lock.unlock();
      ended_();
      return;
    }
    omKdwpInStream packet = std::move(commands_.front());
    commands_.pop_front();
    // Must come before the handler reads the packet, because reading lowers remaining() and the
    // amount would no longer match what the reader added.
    queuedBytes_ -= packet.remaining() + kQueuedOverhead;
    // The handler runs unlocked, so it may call request() itself while the reader keeps queueing.
    lock.unlock();
    handler_(packet);
  }
}

}  // namespace quor::debugproxy
