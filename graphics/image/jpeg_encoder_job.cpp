// The CVCL JPEG encoder engine (see cvcl_encoder.h).
#include "graphics/image/jpeg_encoder_job.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>

extern "C" {
}

#include "vmhost/platform_notify.h"
#include "graphics/image/encoder_scratch_file.h"
#include "graphics/image/img_jpeg.h"
#include "graphics/surface/gfx_surface.h"
#include "vm/platform/Psai.h"
#include "vm/platform/RkPorting.h"

namespace {

// Runs JPEG encodings of surface regions on detached threads, one record per job. Starting a job
// marks its record busy; the worker then compresses into the shared scratch file, reads it back,
// stores the bytes in the record and posts the completion. The state word, changed under the
// engine lock, decides whether the owner or the worker frees the record. When the result is too
// large the worker lowers the quality and reports it, and the owner has to start the job again.
std::int32_t gPace = 1;

// Guards the records' state words and the scratch file.
std::mutex& engineLock() {
  // Allocated and never freed, so a detached worker can still lock it while statics are destroyed
  // at exit.
  static auto* lock = new std::mutex;
  return *lock;
}
// Separate from the engine lock because it is held for a whole compression, while state checks
// must stay quick.
std::mutex& scratchFileLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

void pause(int milliseconds) {
  if (gPace > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds * gPace));
}

// The encoded bytes come from malloc and the record from platform memory, so each goes back to its
// own allocator.
void freeRecord(JpegEncoderJob* e) {
  std::free(e->encoded);
  PsaiMemoryFree(e);
}


// Writes the scratch file; true when every byte reached it.
bool writeScratchFile(const JpegEncoderJob* e) {
  return ImgWriteJpegScratchFile(kJpegEncoderJobFile, e->image, e->x, e->y, e->width, e->height, e->quality);
}

// The scratch file's length (-1 when it cannot be read) and, within the limit, its bytes.
std::int32_t readScratchFile(std::int32_t limit, std::uint8_t** bytes) {
  *bytes = nullptr;
  std::string read;
  std::int32_t length = ImgReadScratchFile(kJpegEncoderJobFile, limit, &read);
  // An oversized file returns its length without bytes, which lets the worker tell "too large"
  // from "failed".
  if (length <= 0 || length > limit) return length;
  *bytes = static_cast<std::uint8_t*>(std::malloc(read.size()));
  if (!*bytes || read.size() != static_cast<std::size_t>(length)) {
    std::free(*bytes);
    *bytes = nullptr;
    return -1;
  }
  std::memcpy(*bytes, read.data(), read.size());
  return length;
}

void encodeWorker(JpegEncoderJob* e) {
  if (e->quality < 1) nxc_printf("[ENCODER] invalid quality...\n");
  pause(500);
  nxc_printf("[ENCODER] encoding begin...\n");
  pause(1000);
  std::int32_t result = -1, length = -1;
  std::uint8_t* bytes = nullptr;
  {
    std::lock_guard<std::mutex> hold(scratchFileLock());
    if (writeScratchFile(e)) length = readScratchFile(e->sizeLimit, &bytes);
  }
  pause(1000);
  std::free(e->encoded);
  e->encoded = nullptr;
  e->encodedCount = 0;
  if (length > e->sizeLimit) {
    // With step 15 the quality runs 90, 75, 60, 45, 30, 15, each reported as -2. The next step
    // gives 0, which is not above 10, so the result stays -1 and retries end. A step of 0 fails at
    // once.
    if (e->qualityStep > 0) {
      e->quality -= e->qualityStep;
      if (e->quality > 10) {
        nxc_printf("[ENCODER] encoding retry... [ %d > %d ]\n", length, e->sizeLimit);
        result = -2;
      }
    }
  } else if (bytes) {
    e->encoded = bytes;
    e->encodedCount = length;
    result = 0;
    pause(1000);
  }
  nxc_printf("[ENCODER] encoding end... [%d]\n", e->encodedCount);
  // Copied before the state is released: from then on the owner may destroy the record, so the
  // event must not read it.
  std::int32_t owner = e->ownerId, count = e->encodedCount;
  bool freed;
  {
    std::lock_guard<std::mutex> hold(engineLock());
    // State 2 means the owner gave the record up during the encoding. The worker then frees it and
    // posts no event.
    freed = e->state == 2;
    e->state = 0;
  }
  if (freed) freeRecord(e);
  else quor::DmCvclPostJoinerEvent101(owner, result, count);
}

}  // namespace

JpegEncoderJob* JpegEncoderJobCreate() {
  void* block = PsaiMemoryAlloc(sizeof(JpegEncoderJob));
  if (!block) return nullptr;
  return new (block) JpegEncoderJob{-1, 0, 90, 0, nullptr, 0, 0, 0, 0, nullptr, 0, 0};
}

void JpegEncoderJobDestroy(JpegEncoderJob* encoder) {
  if (!encoder) return;
  {
    // The test and the change share the lock with the worker's last step, so exactly one side
    // frees the record.
    std::lock_guard<std::mutex> hold(engineLock());
    if (encoder->state != 0) {
      encoder->state = 2;
      return;
    }
  }
  freeRecord(encoder);
}

std::int32_t JpegEncoderJobSetSizeClass(JpegEncoderJob* encoder, std::int32_t attribute, std::int32_t value) {
  static constexpr std::int32_t kLimits[6] = {6144, 12288, 30720, 102400, 204800, 307200};
  encoder->sizeLimit = 0;
  encoder->quality = 0;
  encoder->qualityStep = 0;
  if (attribute == 0 && value >= 10 && value <= 15) {
    // Value 12, for example, picks kLimits[2], 30720 bytes.
    encoder->sizeLimit = kLimits[value - 10];
    encoder->quality = 90;
    encoder->qualityStep = 15;
    return 0;
  }
  if (attribute == 1 && value == 20) {
    encoder->sizeLimit = 1048576;
    encoder->quality = 90;
    return 0;
  }
  // Another value of a known attribute is refused; another attribute only clears the three.
  return attribute == 0 || attribute == 1 ? -1 : 0;
}

std::int32_t JpegEncoderJobStart(JpegEncoderJob* encoder) {
  if (!encoder || encoder->width <= 0 || encoder->height <= 0) return -1;
  {
    std::lock_guard<std::mutex> hold(engineLock());
    if (encoder->state != 0) return -1;
    // Marked busy before the thread exists, so a second start is refused and a destroy leaves the
    // record to the worker.
    encoder->state = 1;
  }
  try {
    std::thread(encodeWorker, encoder).detach();
  } catch (const std::exception&) {
    std::lock_guard<std::mutex> hold(engineLock());
    encoder->state = 0;
    return -1;
  }
  return 0;
}

bool JpegEncoderJobIsRunning(const JpegEncoderJob* encoder) {
  std::lock_guard<std::mutex> hold(engineLock());
  return encoder && encoder->state != 0;
}

// A null destination just asks whether bytes exist. Otherwise it must have room for encodedCount
// bytes, as no capacity is passed.
std::int32_t JpegEncoderJobGetData(const JpegEncoderJob* encoder, std::uint8_t* destination) {
  if (!encoder || !encoder->encoded || encoder->encodedCount < 1) return -1;
  if (destination) std::memcpy(destination, encoder->encoded, static_cast<std::size_t>(encoder->encodedCount));
  return 0;
}

void JpegEncoderJobSetPaceForTests(std::int32_t pace) { gPace = pace; }
