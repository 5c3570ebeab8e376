// The CVCL image-encoder porting functions (see cvcl_image_encoder.h).
#include "graphics/image/cvcl_image_encoder.h"

#include "graphics/image/jpeg_encoder_job.h"
#include "graphics/screen/gfx_display.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/host_handles.h"

namespace {

const quor::HostHandleKind kEncoderKind{"image encoder job"};

// Null for an int that names no live encoder, which is why SetAttribute, EncodeOffscreen and
// EncodedCount test the result before touching the record.
JpegEncoderJob* recordOf(std::int32_t encoder) { return quor::hostHandleAs<JpegEncoderJob>(kEncoderKind, encoder); }

// The tests run left to right and stop at the first mismatch, so a shorter name such as "JP" is
// not read past its zero. The last test turns away longer names such as "JPEG2"; the match is
// case-sensitive.
bool isJpeg(const char16_t* name) {
  return name[0] == u'J' && name[1] == u'P' && name[2] == u'E' && name[3] == u'G' && name[4] == 0;
}

}  // namespace

std::int32_t RkCvclImageEncoderCreate(const char16_t* formatName) {
  if (!formatName) {
    nxc_printf("RkCvclImageEncoderCreate(): illegal argument.\n");
    return -1;
  }
  if (!isJpeg(formatName)) return -1;
  JpegEncoderJob* record = JpegEncoderJobCreate();
  if (!record) return -1;
  // A handle of 0 means none could be issued. No handle names the record yet, so it is destroyed
  // directly, without a release.
  record->ownerId = quor::hostHandleFor(kEncoderKind, record);
  if (record->ownerId == 0) {
    JpegEncoderJobDestroy(record);
    return -1;
  }
  record->sizeLimit = 1048576;
  record->quality = 90;
  record->qualityStep = 0;
  return record->ownerId;
}

void RkCvclImageEncoderDelete(std::int32_t encoder) {
  if (encoder < 0) {
    nxc_printf("RkCvclImageEncoderDelete(): illegal argument.\n");
    return;
  }
  JpegEncoderJob* record = recordOf(encoder);
  // The handle goes before the record it names, so a later lookup of the same int cannot reach
  // freed memory.
  quor::hostHandleRelease(kEncoderKind, record);
  JpegEncoderJobDestroy(record);
}

std::int32_t RkCvclImageEncoderSetAttribute(std::int32_t encoder, std::int32_t attribute, std::int32_t value) {
  if (encoder < 0) {
    nxc_printf("RkCvclImageEncoderSetAttribute(): illegal argument.\n");
    return -1;
  }
  JpegEncoderJob* record = recordOf(encoder);
  return record ? JpegEncoderJobSetSizeClass(record, attribute, value) : -1;
}

std::int32_t RkCvclImageEncoderEncodeOffscreen(std::int32_t encoder, RkImageHandle image, std::int32_t x,
                                               std::int32_t y, std::int32_t width, std::int32_t height) {
  if (encoder < 0) {
    nxc_printf("RkCvclImageEncoderEncodeOffscreen(): illegal argument.\n");
    return -1;
  }
  JpegEncoderJob* record = recordOf(encoder);
  if (!record) return -1;
  // JpegEncoderJobStart gets nothing but the record, so the image and region must be stored in it
  // before the call.
  record->image = RkImageFromHandle(image);
  record->x = x;
  record->y = y;
  record->width = width;
  record->height = height;
  return JpegEncoderJobStart(record);
}

std::int32_t RkCvclImageEncoderGetImage(std::int32_t encoder, std::uint8_t* destination) {
  if (encoder < 0) {
    nxc_printf("RkCvclImageEncoderGetImage(): illegal argument.\n");
    return -1;
  }
  return JpegEncoderJobGetData(recordOf(encoder), destination);
}

std::int32_t RkCvclImageEncoderEncodedCount(std::int32_t encoder) {
  // A negative handle has no branch of its own here: it finds no record and counts as 0 bytes,
  // without a log line.
  const JpegEncoderJob* record = recordOf(encoder);
  return record ? record->encodedCount : 0;
}
