// The still-image players (see still_image_player.h). All their operations run on the VM
// thread, so the family has no lock. The content is copied at set data: Java pins its
// array only while a native runs, and the picture is decoded later, at start.
#include "media/platform/still_image_player.h"

#include <cstring>

#include "graphics/image/img_jpeg.h"
#include "graphics/image/img_png.h"
#include "interp/charset/work_buffer.h"
#include "media/platform/platform_family.h"
#include "media/platform/snapshot_encoding.h"
#include "media/registry/media_registry.h"

namespace quor {
namespace {

// Plays JPEG and PNG stills through one set of templates, with Still choosing the decoder and the
// few differences in behaviour. A player is a record in its format's list, and each operation
// looks it up by id. Setting data copies the bytes and reads the picture size; start decodes into
// a work buffer, draws if the preview is on, and at once reports the end of the media. The buffer
// is kept for later repaints and, for JPEG, for the snapshot. The tables at the end expose the
// functions to the registry.
enum class Still { kJpeg, kPng };

QUOR_MEDIA_TEXT(kImageJpeg, "image/jpeg")
QUOR_MEDIA_TEXT(kImagePngType, "image/png")

// Room beyond the filtered rows for the PNG's signature, chunk heads and zlib's framing.
constexpr std::int32_t kPngOverhead = 1024;

// Owns three blocks: data is platform memory, decoded and snapshot are work buffers. Each has its
// own Free function, which also resets the matching length.
struct StillPlayer {
  StillPlayer* link = nullptr;
  std::int32_t id = 0;
  std::int32_t state = kMediaNoData;
  std::uint8_t* data = nullptr;
  std::int32_t length = 0;
  // For JPEG a whole BMP file, for PNG an ImgPixelBuffer whose header gives the size and the
  // pixels.
  std::uint8_t* decoded = nullptr;
  // The size allocated for the decoder, not the count the decoder returned.
  std::int32_t decodedLength = 0;
  std::int32_t width = 0, height = 0;
  PreviewValues preview;
  // JPEG uses it as a flag without which Draw shows nothing. PNG keeps the start argument here so
  // that Resume can pass it again.
  std::int32_t started = 0;
  std::uint8_t* snapshot = nullptr;
  std::int32_t snapshotLength = 0;
  // Handed to the PNG reader for both the size and the pixels; JPEG ignores it.
  std::int32_t checkCrc = 1;
  // The state saved by Suspend for Resume, -1 when there is none.
  std::int32_t remembered = -1;
};

struct StillFamily {
  PlayerList<StillPlayer> players;
  std::int32_t counter = 1;
  // Steps before returning, so the first id is 2, and 65535 is followed by 1. An id is never 0,
  // which Create and CheckOpen use for failure.
  std::int32_t nextId() { return counter = counter == 0xFFFF ? 1 : counter + 1; }
};

// Each format has its own static list and counter, so a JPEG and a PNG player can carry the same
// id.
template <Still K>
StillFamily& Family() {
  static StillFamily family;
  return family;
}

// Takes plain ids and check ids alike: a check id is the player's id plus kCheckIdBase.
template <Still K>
StillPlayer* Find(std::int32_t id) {
  return Family<K>().players.find(id >= kCheckIdBase ? id - kCheckIdBase : id);
}

template <Still K>
constexpr std::int32_t HandlerId() {
  return K == Still::kJpeg ? kMediaJpegImage : kMediaPngImage;
}

void FreeData(StillPlayer* p) {
  PsaiMemoryFree(p->data);
  p->data = nullptr;
  p->length = 0;
}

// The old copy goes first, so after a failure the player holds no data, and the source must not
// point into the player's own copy.
bool KeepData(StillPlayer* p, const std::uint8_t* data, std::int32_t length) {
  FreeData(p);
  if (!data || length <= 0) return false;
  p->data = static_cast<std::uint8_t*>(PsaiMemoryAlloc(static_cast<std::size_t>(length)));
  if (!p->data) return false;
  std::memcpy(p->data, data, static_cast<std::size_t>(length));
  p->length = length;
  return true;
}

// Clearing started as well keeps a JPEG from being drawn until the next start.
void FreeDecoded(StillPlayer* p) {
  freeWorkBuffer(p->decoded);
  p->decoded = nullptr;
  p->decodedLength = 0;
  p->started = 0;
}

void FreeSnapshot(StillPlayer* p) {
  freeWorkBuffer(p->snapshot);
  p->snapshot = nullptr;
  p->snapshotLength = 0;
}

template <Still K>
void ReadSize(StillPlayer* p) {
  // Cleared first so that the size of an earlier picture cannot remain; Check takes 0 as
  // unreadable.
  p->width = p->height = 0;
  if (K == Still::kJpeg) ImgJpegGetSize(p->data, p->length, &p->width, &p->height);
  else ImgPngGetSize(p->data, p->length, &p->width, &p->height, p->checkCrc);
}

// The BMP written by the JPEG decoder: its header, checked against its length.
struct BmpView {
  // Points into the player's decoded buffer, so a view must not be used after FreeDecoded.
  const std::uint8_t* pixels;
  std::int32_t width, height, rowLength;
};

// Builds the number byte by byte, so neither alignment nor the processor's byte order matters: 36
// 00 00 00 in hex gives 54.
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Accepts only a header that fits the buffer: positive sizes, pixels starting after the 54 header
// bytes, and a file size no larger than what was allocated.
bool ReadBmp(const StillPlayer* p, BmpView* view) {
  if (!p->decoded || p->decodedLength < 54) return false;
  std::uint32_t offset = Le32(p->decoded + 10), fileSize = Le32(p->decoded + 2);
  auto width = static_cast<std::int32_t>(Le32(p->decoded + 18)), height = static_cast<std::int32_t>(Le32(p->decoded + 22));
  if (width <= 0 || height <= 0 || offset < 54 || fileSize > static_cast<std::uint32_t>(p->decodedLength) ||
      offset >= fileSize)
    return false;
  // The row length comes from the file size, so padding is included. A 5 by 4 picture of 118 bytes
  // gives (118 - 54) / 4 = 16, which passes the test against 15 colour bytes.
  std::int32_t rowLength = static_cast<std::int32_t>((fileSize - offset) / static_cast<std::uint32_t>(height));
  if (rowLength < 3 * width) return false;
  *view = {p->decoded + offset, width, height, rowLength};
  return true;
}

// BMP rows are bottom-up and blue, green, red.
std::uint32_t BmpPixel(const void* source, std::int32_t column, std::int32_t row) {
  const auto* bmp = static_cast<const BmpView*>(source);
  // With 4 rows, the picture's row 0 is the last stored one, 3 row lengths into the pixels.
  const std::uint8_t* at = bmp->pixels + static_cast<std::int64_t>(bmp->height - 1 - row) * bmp->rowLength + 3 * column;
  return std::uint32_t(at[2]) << 16 | std::uint32_t(at[1]) << 8 | at[0];
}

// Rows run from the top, with 4 bytes a pixel: blue, green, red, and a fourth that is left out of
// the result.
std::uint32_t ArgbPixel(const void* source, std::int32_t column, std::int32_t row) {
  const auto* buffer = static_cast<const ImgPixelBuffer*>(source);
  const std::uint8_t* at = buffer->pixels + static_cast<std::int64_t>(row) * buffer->rowBytes + 4 * column;
  return (std::uint32_t(at[2]) << 16 | std::uint32_t(at[1]) << 8 | at[0]);
}

template <Still K>
void Draw(StillPlayer* p, bool repaint) {
  if (!p->decoded) return;
  PreviewSource source{};
  // Declared outside the branch because the source keeps its address until previewDraw has run.
  BmpView bmp{};
  if (K == Still::kJpeg) {
    if (!p->started || !ReadBmp(p, &bmp)) return;
    // The two formats differ just outside the left and top edges: a position of -0.5 becomes -1
    // when floored, which is outside the picture, but 0 when truncated.
    source = {&bmp, bmp.width, bmp.height, BmpPixel, PreviewRounding::kFloor};
  } else {
    const auto* buffer = reinterpret_cast<const ImgPixelBuffer*>(p->decoded);
    source = {buffer, static_cast<std::int32_t>(buffer->width), static_cast<std::int32_t>(buffer->height), ArgbPixel,
              PreviewRounding::kTowardZero};
  }
  previewDraw(previewTarget(repaint), p->preview.geometry, source);
}

// Decodes once and keeps the result, so a repeated start reuses the buffer. The decoder is asked
// for the size first and then writes into a work buffer of that size; the player is changed only
// on success.
template <Still K>
bool Decode(StillPlayer* p) {
  if (p->decoded) return true;
  std::int32_t size = K == Still::kJpeg ? ImgJpegBmpSize(p->data, p->length) : ImgPngBufferSize(p->data, p->length);
  auto* buffer = size > 0 ? static_cast<std::uint8_t*>(allocWorkBuffer(size)) : nullptr;
  if (!buffer) return false;
  std::int32_t n = K == Still::kJpeg ? ImgJpegDecodeToBmp(p->data, p->length, buffer)
                                     : ImgPngDecodeToBuffer(p->data, p->length, buffer, p->checkCrc);
  if (n <= 0) {
    freeWorkBuffer(buffer);
    return false;
  }
  p->decoded = buffer;
  p->decodedLength = size;
  return true;
}

// A still has no duration, so Start posts this right after drawing instead of waiting for a clock.
void PostEnd(std::int32_t id, std::int32_t handler) {
  std::int32_t event[5] = {id, handler, kMediaEventEnd, 0, 0};
  DmmNotifyMediaEvent(event);
}

template <Still K>
std::int32_t ContentType(const std::uint16_t** text) {
  return mediaTextAnswer(K == Still::kJpeg ? kImageJpeg : kImagePngType, text);
}

template <Still K>
std::int32_t Probe(const std::uint8_t* data, std::int32_t length) {
  if (!data) return 0;
  return (K == Still::kJpeg ? ImgIsJpeg(data, length) : ImgIsPng(data, length)) ? 1 : 0;
}

template <Still K>
StillPlayer* NewRecord() {
  StillPlayer* p = newPlayer<StillPlayer>();
  if (!p) return nullptr;
  p->id = Family<K>().nextId();
  Family<K>().players.append(p);
  return p;
}

template <Still K>
std::int32_t Create() {
  StillPlayer* p = NewRecord<K>();
  return p ? p->id : 0;
}

template <Still K>
std::int32_t Stop(std::int32_t id);

// Frees the three blocks and takes the record off the list before deleting it, so the list never
// holds a dead pointer.
template <Still K>
std::int32_t Destroy(std::int32_t id) {
  StillPlayer* p = Find<K>(id);
  if (!p) return -1;
  if (p->state == kMediaStarted || p->state == kMediaPaused) Stop<K>(id);
  FreeDecoded(p);
  FreeSnapshot(p);
  FreeData(p);
  Family<K>().players.unlink(p);
  deletePlayer(p);
  return 0;
}

// A check works on a temporary player with its own copy of the data, which lasts until CheckClose
// destroys it. The returned id is shifted by kCheckIdBase to tell it from a playing one.
template <Still K>
std::int32_t CheckOpen(const std::uint8_t* data, std::int32_t length) {
  StillPlayer* p = NewRecord<K>();
  if (!p) return 0;
  if (!KeepData(p, data, length)) {
    Destroy<K>(p->id);
    return 0;
  }
  return p->id + kCheckIdBase;
}

// Stores the size that MediaSize later reports; a MediaSize call before it on a check id answers 0
// by 0.
template <Still K>
std::int32_t Check(std::int32_t checkId, std::int32_t*) {
  StillPlayer* p = Find<K>(checkId);
  if (!p) return -1;
  ReadSize<K>(p);
  return p->width == 0 || p->height == 0 ? -1 : 0;
}

template <Still K>
std::int32_t CheckClose(std::int32_t checkId) {
  return Destroy<K>(checkId >= kCheckIdBase ? checkId - kCheckIdBase : checkId);
}

template <Still K>
std::int32_t MediaSize(std::int32_t checkId, std::int32_t* width, std::int32_t* height) {
  StillPlayer* p = Find<K>(checkId);
  if (!p) return -1;
  *width = p->width;
  *height = p->height;
  return 0;
}

template <Still K>
std::int32_t SetData(std::int32_t id, const std::uint8_t* data, std::int32_t length, std::int32_t) {
  StillPlayer* p = Find<K>(id);
  if (!p) return -1;
  // Null data means unloading: the decoded picture goes along with the copy, and the state returns
  // to no data.
  if (!data) {
    FreeDecoded(p);
    FreeData(p);
    p->state = kMediaNoData;
    return 0;
  }
  if (!KeepData(p, data, length)) return -1;
  ReadSize<K>(p);
  p->state = kMediaDataSet;
  return 0;
}

// Decoding waits for Start. Only PNG moves to prefetched here; a JPEG keeps its state.
template <Still K>
std::int32_t Load(std::int32_t id) {
  StillPlayer* p = Find<K>(id);
  if (!p) return -1;
  if (K == Still::kPng) p->state = kMediaPrefetched;
  return 0;
}

template <Still K>
std::int32_t Start(std::int32_t id, std::int32_t argument) {
  StillPlayer* p = Find<K>(id);
  if (!p) return -1;
  // A PNG that cannot be decoded fails the start. A JPEG goes on and still posts its end; Draw
  // then returns early because there is no decoded buffer.
  bool decoded = Decode<K>(p);
  if (K == Still::kPng) {
    if (!decoded) return -1;
    p->started = argument;
    p->state = kMediaPrefetched;
  } else {
    p->started = 1;
  }
  // With updates off the picture is still decoded, so a later Repaint can show it.
  if (p->preview.update) {
    Draw<K>(p, false);
    // Draw only reaches the screen graphics; this push brings the result to the LCD window.
    previewPushToLcd();
  }
  PostEnd(id, HandlerId<K>());
  return 0;
}

// Nothing runs in the background for a still, so stop, pause, restart and unload only record a
// state.
template <Still K>
std::int32_t SetStateOf(std::int32_t id, std::int32_t state) {
  StillPlayer* p = Find<K>(id);
  if (!p) return -1;
  p->state = state;
  return 0;
}

template <Still K>
std::int32_t Stop(std::int32_t id) {
  return SetStateOf<K>(id, kMediaPrefetched);
}
template <Still K>
std::int32_t Pause(std::int32_t id) {
  return SetStateOf<K>(id, kMediaPaused);
}
template <Still K>
std::int32_t Restart(std::int32_t id) {
  return SetStateOf<K>(id, K == Still::kJpeg ? kMediaStarted : kMediaPrefetched);
}
template <Still K>
std::int32_t Unload(std::int32_t id) {
  return SetStateOf<K>(id, kMediaDataSet);
}
template <Still K>
std::int32_t GetState(std::int32_t id) {
  StillPlayer* p = Find<K>(id);
  return p ? p->state : -1;
}

// Fills both time slots of the handler. The player is not looked up, so an unknown id is answered
// with 0 too.
std::int32_t ZeroTime(std::int32_t, std::int32_t* high, std::int32_t* low) {
  *high = *low = 0;
  return 0;
}
std::int32_t SetTime(std::int32_t, std::int32_t, std::int32_t) { return 0; }

template <Still K>
std::int32_t IncludedContents(std::int32_t id) {
  return Find<K>(id) ? 2 : 0;
}

template <Still K>
std::int32_t Suspend(std::int32_t id) {
  StillPlayer* p = Find<K>(id);
  if (!p) return -1;
  std::int32_t state = p->remembered = p->state;
  if (state == kMediaStarted || state == kMediaPaused) Stop<K>(id);
  // The range test depends on the numeric order of the state constants, from prefetched to paused.
  if (state >= kMediaPrefetched && state <= kMediaPaused) Unload<K>(id);
  // Stop and Unload have changed the state by now; putting it back makes GetState answer as it did
  // before the suspend.
  p->state = state;
  return 0;
}

template <Still K>
std::int32_t Resume(std::int32_t id) {
  StillPlayer* p = Find<K>(id);
  if (!p) return -1;
  std::int32_t state = p->remembered;
  // Cleared at once, so a remembered state is used for one resume only.
  p->remembered = -1;
  if (state < kMediaPrefetched || state > kMediaPaused) return 0;
  Load<K>(id);
  // Only a player that was started is started again, which draws the picture and posts another end
  // event.
  return state == kMediaStarted ? Start<K>(id, p->started) : 0;
}

// Video table.
template <Still K>
std::int32_t ScalingMode(std::int32_t) {
  return K == Still::kJpeg ? 0 : 1;
}
// Does not draw; the new geometry shows at the next Start or Repaint.
template <Still K>
std::int32_t SetBounds(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                       std::int32_t zoomX, std::int32_t zoomY) {
  StillPlayer* p = Find<K>(id);
  if (!p) return -1;
  p->preview.setBounds(x, y, width, height, zoomX, zoomY);
  return 0;
}
template <Still K>
std::int32_t SetOffset(std::int32_t id, std::int32_t x, std::int32_t y) {
  StillPlayer* p = Find<K>(id);
  if (!p) return -1;
  p->preview.setOffset(x, y);
  return 0;
}
// Draws on the repaint target whatever the update flag says, and leaves out the push to the LCD
// window.
template <Still K>
std::int32_t Repaint(std::int32_t id) {
  StillPlayer* p = Find<K>(id);
  if (!p) return -1;
  Draw<K>(p, true);
  return 0;
}
// Start is the one place that reads this flag.
template <Still K>
std::int32_t SetUpdate(std::int32_t id, bool update) {
  StillPlayer* p = Find<K>(id);
  if (!p) return -1;
  p->preview.update = update;
  return 0;
}
template <Still K>
std::int32_t StartUpdate(std::int32_t id) {
  return SetUpdate<K>(id, true);
}
template <Still K>
std::int32_t StopUpdate(std::int32_t id) {
  return SetUpdate<K>(id, false);
}

// Snapshot table.
std::int32_t EncoderCount() { return 1; }
template <Still K>
std::int32_t Prepare(std::int32_t id) {
  return Find<K>(id) ? 0 : -1;
}
template <Still K>
std::int32_t SetEncodeParams(std::int32_t id, const MediaParamPair* pairs, std::int32_t count,
                             const std::uint16_t** text) {
  if (!Find<K>(id)) {
    *text = nullptr;
    return -1;
  }
  return snapshotEncodeParamsStill(pairs, count, text);
}

// The JPEG player's snapshot: a new PNG of the decoded picture at its full size.
std::int32_t EncodeJpegPicture(StillPlayer* p) {
  BmpView bmp{};
  // Fails until Start has decoded the picture, since the snapshot is made from the BMP.
  if (!ReadBmp(p, &bmp)) return -1;
  // The image arrives cleared, so byte 0 of each row is already the filter byte 0, and the loop
  // writes only the colours. Pixel 0 goes to bytes 1 to 3, pixel 1 to bytes 4 to 6.
  RgbImageBuffer* filtered = rgbImageAllocate(bmp.width, bmp.height, 3 * bmp.width + 1, PictureMemory::kPlatform);
  if (!filtered) return -1;
  for (std::int32_t y = 0; y < bmp.height; ++y) {
    std::uint8_t* row = filtered->pixels + static_cast<std::int64_t>(y) * filtered->stride;
    for (std::int32_t x = 0; x < bmp.width; ++x) {
      std::uint32_t rgb = BmpPixel(&bmp, x, y);
      row[1 + 3 * x] = static_cast<std::uint8_t>(rgb >> 16);
      row[2 + 3 * x] = static_cast<std::uint8_t>(rgb >> 8);
      row[3 + 3 * x] = static_cast<std::uint8_t>(rgb);
    }
  }
  // A 5 by 4 picture gives 16 × 4 + 1024 = 1088 bytes.
  std::int64_t capacity = static_cast<std::int64_t>(filtered->stride) * filtered->height + kPngOverhead;
  auto* out = capacity < 0x7FFFFFFF ? static_cast<std::uint8_t*>(allocWorkBuffer(static_cast<std::int32_t>(capacity))) : nullptr;
  std::int32_t length = 0;
  std::int32_t result = out ? pngWriteFiltered(filtered, out, static_cast<std::int32_t>(capacity), &length) : -1;
  rgbImageFree(filtered);
  if (result != 0) {
    freeWorkBuffer(out);
    return -1;
  }
  // The old snapshot is dropped only once the new one is complete, so a failed encode leaves it
  // usable. Pointers handed out earlier by GetImage end here.
  FreeSnapshot(p);
  p->snapshot = out;
  p->snapshotLength = length;
  return 0;
}

template <Still K>
std::int32_t Capture(std::int32_t id) {
  return Find<K>(id) ? 0 : -1;
}
// PNG has nothing to encode, because GetImage hands out its original file bytes.
template <Still K>
std::int32_t Encode(std::int32_t id) {
  StillPlayer* p = Find<K>(id);
  if (!p) return -1;
  return K == Still::kJpeg ? EncodeJpegPicture(p) : 0;
}
// The bytes stay the player's. A JPEG snapshot lasts until ReleaseImage, the next successful
// Encode or Destroy; PNG data lasts until SetData or Destroy.
template <Still K>
const std::uint8_t* GetImage(std::int32_t id, std::int32_t* size) {
  StillPlayer* p = Find<K>(id);
  *size = 0;
  if (!p) return nullptr;
  *size = K == Still::kJpeg ? p->snapshotLength : p->length;
  return K == Still::kJpeg ? p->snapshot : p->data;
}
template <Still K>
std::int32_t ReleaseImage(std::int32_t id) {
  StillPlayer* p = Find<K>(id);
  if (!p) return -1;
  // For PNG the image is the player's own content, which must survive the release.
  if (K == Still::kJpeg) FreeSnapshot(p);
  return 0;
}

// Takes effect on the size read by SetData and the decoding done by Start, so it has to come
// before them. Nothing here turns the check on again.
std::int32_t DisablePngCrcCheck(std::int32_t id) {
  StillPlayer* p = Find<Still::kPng>(id);
  if (!p) return -1;
  p->checkCrc = 0;
  return 0;
}

// One pair of constant tables for each format. They are static, so the pointers that controllers()
// stores stay valid for the whole run.
template <Still K>
struct Tables {
  static constexpr MediaVideoFunctions video = {ScalingMode<K>, SetBounds<K>,   SetOffset<K>,
                                                Repaint<K>,     StartUpdate<K>, StopUpdate<K>};
  static constexpr MediaSnapshotFunctions snapshot = {EncoderCount, snapshotEncoderType, Prepare<K>,
                                                      Prepare<K>,   SetEncodeParams<K>,  Capture<K>,
                                                      Encode<K>,    GetImage<K>,         ReleaseImage<K>};
  static MediaControllerTable controllers() {
    MediaControllerTable t;
    t.video = &video;
    t.snapshot = &snapshot;
    return t;
  }
};

struct CrcControl {
  std::int32_t (*disable)(std::int32_t player);
};
const CrcControl kCrcControl = {DisablePngCrcCheck};
const MediaTypedControl kPngControls[] = {{kPngCrcControl, &kCrcControl}};
// The count has to match the number of entries in kPngControls.
const MediaTypedControlList kPngTyped = {1, kPngControls};
const MediaExtension kPngExtension = {nullptr, nullptr, &kPngTyped};

// The slots are filled by position. Several neighbours, such as Stop, Pause, Restart, Unload and
// GetState, share one signature, so the compiler would not notice a swap.
template <Still K>
MediaHandler MakeHandler(const MediaControllerTable* controllers, const MediaExtension* extension) {
  return {HandlerId<K>(), ContentType<K>, Probe<K>,   CheckOpen<K>,        Check<K>,   CheckClose<K>,
          MediaSize<K>,   Create<K>,      Destroy<K>, SetData<K>,          Load<K>,    Start<K>,
          Stop<K>,        Pause<K>,       Restart<K>, Unload<K>,           GetState<K>, ZeroTime,
          SetTime,        ZeroTime,       IncludedContents<K>, Suspend<K>, Resume<K>,  nullptr,
          nullptr,        nullptr,        extension,  controllers};
}

const MediaControllerTable kJpegControllers = Tables<Still::kJpeg>::controllers();
const MediaControllerTable kPngControllers = Tables<Still::kPng>::controllers();
const MediaHandler kJpeg = MakeHandler<Still::kJpeg>(&kJpegControllers, nullptr);
const MediaHandler kPng = MakeHandler<Still::kPng>(&kPngControllers, &kPngExtension);

}  // namespace

// Both handlers are static objects; callers must not free them.
const MediaHandler* jpegImageHandler() { return &kJpeg; }
const MediaHandler* pngImageHandler() { return &kPng; }

}  // namespace quor
