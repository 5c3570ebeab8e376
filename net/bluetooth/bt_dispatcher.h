// The asynchronous request machinery of the Bluetooth emulation: a request native
// fills a JabwtEvent record and queues it with its worker; a pool of dispatcher threads
// runs the workers, which call the simulator and post the completion into the VM's
// Bluetooth event queue. A Java request never waits for the simulator.
//
// The completion goes through DmmJabwtNotifyEvent into the queue that the Java event thread
// jp.co.dovra.cldc.jabwt.AsyncMethodHelper reads; it hands each to the thread waiting for its
// caller id.
#pragma once

#include <cstddef>
#include <cstdint>

// The head of every request and completion record; request fields follow. The high 16
// bits of the event code give the number of 32-bit words a post copies.
struct JabwtEvent {
  std::int32_t callerId;
  std::int32_t eventCode;
  std::int32_t status;
};

inline constexpr std::int32_t kBtDispatcherThreads = 8;

using BtWorker = std::int32_t (*)(JabwtEvent* record);

// A record of `size` bytes (at least the head) with the head set; null when memory is
// short ("unable to allocate event" on the console). Free it with std::free.
JabwtEvent* BtNewEvent(std::int32_t callerId, std::size_t size, std::int32_t eventCode);
// Queues the job: 0, or -1 for a null worker or record. The record is the job's, and a
// record refused is freed.
std::int32_t BtSubmitRequest(BtWorker worker, JabwtEvent* record);
// Empties the job list and starts the threads (a pool still running is stopped first).
void BtStartDispatcher();
// Asks the threads to end and waits for them; queued jobs are not run.
void BtStopDispatcher();
// Runs one job: a worker that throws gets its record posted with status -1 (the result
// is then 0 for an XmlRpcException, -1 for any other).
std::int32_t BtRunJob(BtWorker worker, JabwtEvent* record);

// Posts a completion: (eventCode >> 16) words of the record into the VM's Bluetooth
// queue; 0, or -1 when refused. Tests may install another poster (null: the VM's).
std::int32_t BtPostEvent(const JabwtEvent* record);
using BtEventPoster = std::int32_t (*)(const std::int32_t* words);
void BtSetEventPoster(BtEventPoster poster);
