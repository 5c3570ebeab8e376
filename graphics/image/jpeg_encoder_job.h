// The handset's CVCL JPEG encoder engine: a record per encoder, attributes that choose a
// size limit, quality and quality step, and an encoding worker that compresses a region
// of a surface into the scratch file ENCODED_FILE.JPG in the working directory, reads it
// back within the limit and posts the completion {owner id, result, count} as CVCL joiner
// event 101. Result 0 encoded; -2 too large, retry (the quality was lowered by the
// step); -1 failed. Encodings take turns, so two never share the file.
#pragma once

#include <cstdint>

struct GfxSurface;

constexpr char kJpegEncoderJobFile[] = "ENCODED_FILE.JPG";

struct JpegEncoderJob {
  std::int32_t ownerId;  // reported in the end event; -1 until the porting layer names the job
  std::int32_t sizeLimit;
  std::int32_t quality;
  std::int32_t qualityStep;
  const GfxSurface* image;
  std::int32_t x, y, width, height;
  std::uint8_t* encoded;
  std::int32_t encodedCount;
  std::int32_t state;  // 0 idle, 1 encoding, 2 encoding and freed by its owner
};

// Handle -1, limit 0, quality 90, the rest 0; null without memory. The record lies in
// platform memory, so its address fits a VM word.
JpegEncoderJob* JpegEncoderJobCreate();
// Frees the encoded bytes and the record; a record still encoding is freed by its worker.
void JpegEncoderJobDestroy(JpegEncoderJob* encoder);
// Clears limit, quality and step, then: attribute 0 with 10 to 15 sets 6 KB to 300 KB,
// quality 90, step 15; attribute 1 with 20 sets 1 MB, quality 90, step 0. 0, or -1 for
// anything else (the three stay cleared).
std::int32_t JpegEncoderJobSetSizeClass(JpegEncoderJob* encoder, std::int32_t attribute, std::int32_t value);
// Starts the worker on the record's image and region: 0, or -1 (no thread, or busy).
std::int32_t JpegEncoderJobStart(JpegEncoderJob* encoder);
// Whether its worker still runs.
bool JpegEncoderJobIsRunning(const JpegEncoderJob* encoder);
// Copies the encoded bytes: 0, or -1 when there are none.
std::int32_t JpegEncoderJobGetData(const JpegEncoderJob* encoder, std::uint8_t* destination);

// The worker's pauses, as the handset takes its time (1 = its own pace, 0 = none).
void JpegEncoderJobSetPaceForTests(std::int32_t pace);
