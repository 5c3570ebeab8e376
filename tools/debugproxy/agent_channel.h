// The proxy's side of the agent's connection: commands sent to the agent and their
// replies matched by packet id, and the agent's own commands (events, step questions)
// handed in order to a handler on a thread of its own. Console output (set 200 command
// 1) goes straight to standard output.
//
// A request waits at most kReplySeconds for its reply, and no longer than the link lives;
// the agent's commands wait in a queue of bounded size (kQueuedCommandBytes).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "tools/debugproxy/wire_link.h"

namespace quor::debugproxy {

constexpr std::chrono::seconds kReplySeconds{30};
// The agent's commands not yet handled (while the debugger does not take its events) may
// hold this much; when the VM sends more, they are dropped and the link closes.
constexpr std::size_t kQueuedCommandBytes = 8u << 20;

class AgentChannel {
 public:
  using CommandHandler = std::function<void(omKdwpInStream&)>;

  explicit AgentChannel(std::unique_ptr<WireLink> link) : link_(std::move(link)) {}
  ~AgentChannel();

  // Starts the reader and the handler thread; the handler sees every command of the agent,
  // then ended once the link has closed and every command before the close was handled.
  // overflowed is called on the reader's thread when the queue is full, so that whatever
  // holds the handler up can be ended.
  void start(CommandHandler handler, std::function<void()> ended, std::function<void()> overflowed);
  // A new command packet with the next id of the proxy's own.
  omKdwpOutStream command(std::uint8_t set, std::uint8_t number);
  // Sends the command and waits for its reply. Without the link, or without a reply in
  // time, the reply is an empty one with error VM_DEAD or INTERNAL.
  omKdwpInStream request(const omKdwpOutStream& command);
  // Sends a command whose reply nobody waits for (it is dropped when it comes).
  bool send(const omKdwpOutStream& command);
  // Ends the link; every waiting request returns. Any thread.
  void close();
  bool closed() const { return link_->closed(); }
  std::string error() const { return link_->error(); }
  // Waits for both threads to end (after close, or once the agent has closed the link).
  void join();

 private:
  void readLoop();
  void handleLoop();

  std::unique_ptr<WireLink> link_;
  CommandHandler handler_;
  std::function<void()> ended_, overflowed_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::uint32_t nextId_ = 1;
  std::set<std::uint32_t> waiting_;                   // packet ids of requests
  std::map<std::uint32_t, omKdwpInStream> arrived_;  // their replies
  std::deque<omKdwpInStream> commands_;
  std::size_t queuedBytes_ = 0;
  bool readerDone_ = false;
  std::thread reader_, handlerThread_;
};

// One console unit of the agent on standard output: a byte as it is, a UTF-16 unit above
// 255 in UTF-8.
void writeConsoleUnit(std::uint32_t unit);

}  // namespace quor::debugproxy
