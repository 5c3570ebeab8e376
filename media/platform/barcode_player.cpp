// The barcode reader (see barcode_player.h). Every barcode function reads the ini file
// anew, as the developer edits it while the application runs.
#include "media/platform/barcode_player.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "graphics/context/gfx_font_hooks.h"
#include "graphics/context/gfx_primitives.h"
#include "graphics/screen/gfx_screen_graphics.h"
#include "media/platform/platform_family.h"
#include "media/platform/snapshot_encoding.h"
#include "media/registry/media_registry.h"
#include "settings/file_functions.h"
#include "settings/private_profile.h"
#include "vm/platform/VirtualPlatformHost.h"
#include "vm/platform/host_file_open.h"

namespace quor {
namespace {

constexpr const char* kIniFile = "./cvcl20_barcode.ini";
// Counts the terminating zero, so a data file name keeps at most 260 bytes.
constexpr std::int32_t kDataFileSize = 261;
// kTypeBytes is both the limit GetCodeType passes to GetString and the length of gCodeType. The
// two must stay equal, because the copy loop there has no bound check of its own.
constexpr std::int32_t kDataBytes = 256, kTypeBytes = 16;
constexpr std::int32_t kDelayedCaptureMs = 3000;

QUOR_MEDIA_TEXT(kBarcode, "barcode")
QUOR_MEDIA_TEXT(kOctetStream, "application/octet-stream")
QUOR_MEDIA_TEXT(kBarcodeText, "<Barcode>")
constexpr char16_t kUpc[] = u"upc";

struct BarcodePlayer {
  BarcodePlayer* link = nullptr;
  std::int32_t id = 0;
  std::int32_t state = kMediaNoData;
  PreviewValues preview;
  PlayClock clock;
  // The state Suspend saved for Resume, or -1 when none is saved.
  std::int32_t remembered = -1;
  // Set while this player accounts for the count in gLoaded; Unload and Destroy give the count
  // back only then.
  bool loaded = false;
};

PlayerFamily<BarcodePlayer> gFamily;
using Shared = LiveInputFunctions<gFamily>;
// Load refuses once this is 1, so one reader at a time is loaded.
std::int32_t gLoaded = 0;
// Guards gDataFile, which a delayed capture writes from its own thread.
std::mutex gDataFileMutex;
char gDataFile[kDataFileSize];
// The delayed capture under way: 0 for none, the player's id while it waits, the negated id once
// Suspend has cancelled it. This needs ids above 0.
std::atomic<std::int32_t> gPending{0};
// The block last handed out by GetData. It is shared by all readers and stays valid until
// ReleaseData or the next GetData that gets past its forced failure.
std::uint8_t* gData = nullptr;
std::uint16_t gCodeType[kTypeBytes];
std::atomic<BarcodeFilePicker> gPicker{nullptr};

// An ini-format file, read whole when it is there and not too large; otherwise empty
// (every value its default), with a line in the log.
CPrivateProfile ReadProfile(const std::string& name) {
  std::string path = name;
  ResolveProgramRelativePath(path);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    std::fprintf(stderr, "barcode: %s not found, defaults used\n", name.c_str());
    return CPrivateProfile::FromText("");
  }
  // The limit itself is still accepted: a file of 65536 bytes is read, one of 65537 is not.
  if (!S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > kBarcodeMaxIniBytes) {
    std::fprintf(stderr, "barcode: %s is not a readable ini file of at most %zu bytes, defaults used\n", name.c_str(),
                 kBarcodeMaxIniBytes);
    return CPrivateProfile::FromText("");
  }
  return CPrivateProfile(path);
}

// A missing file or key gives 0, which leaves the step to run normally.
std::int32_t Debug(const char* key) { return ReadProfile(kIniFile).GetInt("debug", key, 0); }

// Returns a copy made under the lock, so the caller can go on using the name while a capture
// thread replaces it.
std::string DataFileName() {
  std::lock_guard<std::mutex> lock(gDataFileMutex);
  return gDataFile;
}

void SetDataFile(const char* name) {
  std::lock_guard<std::mutex> lock(gDataFileMutex);
  std::snprintf(gDataFile, sizeof gDataFile, "%s", name);
}

BarcodePlayer* Find(std::int32_t id) { return gFamily.find(id); }

std::int32_t ContentType(const std::uint16_t** text) { return mediaTextAnswer(kBarcode, text); }
// The reader probes nothing: taking every byte string as barcode content would hand
// unknown data a barcode reader instead of refusing it.
std::int32_t MediaSize(std::int32_t, std::int32_t* width, std::int32_t* height) {
  *width = 84;
  *height = 70;
  return 0;
}


std::int32_t SetStateTimed(std::int32_t id, std::int32_t state) {
  BarcodePlayer* p = Find(id);
  if (!p) return -1;
  p->state = state;
  p->clock.hold();
  return 0;
}
std::int32_t Stop(std::int32_t id) { return SetStateTimed(id, kMediaPrefetched); }
std::int32_t Pause(std::int32_t id) { return SetStateTimed(id, kMediaPaused); }

// Stopping and giving back the load count need the player's fields, so both come before it is
// unlinked and deleted.
std::int32_t Destroy(std::int32_t id) {
  BarcodePlayer* p = Find(id);
  if (!p) return -1;
  if (p->state == kMediaStarted || p->state == kMediaPaused) Stop(id);
  if (p->loaded) --gLoaded;
  std::lock_guard<std::recursive_mutex> lock(gFamily.mutex);
  gFamily.players.unlink(p);
  deletePlayer(p);
  return 0;
}


// Fails while any reader is loaded, this one included; a second Load needs an Unload first.
std::int32_t Load(std::int32_t id) {
  BarcodePlayer* p = Find(id);
  if (!p || gLoaded >= 1) return -1;
  ++gLoaded;
  p->loaded = true;
  p->state = kMediaPrefetched;
  return 0;
}

// Outlines the preview rectangle on the screen, then starts the clock. Without a screen the
// drawing is skipped and the start still succeeds.
std::int32_t Start(std::int32_t id, std::int32_t) {
  BarcodePlayer* p = Find(id);
  if (!p) return -1;
  if (GfxScreenGraphics* screen = GfxScreenGraphicsGet()) {
    GfxContext* previous = GfxContextSelect(&screen->context);
    const PreviewGeometry& g = p->preview.geometry;
    GfxDrawRect(g.x, g.y, g.width, g.height);
    // Drawing goes to the selected context, so the one selected before is put back for whoever was
    // using it.
    if (previous) GfxContextSelect(previous);
  }
  p->state = kMediaStarted;
  p->clock.begin();
  return 0;
}

// Continues after a pause without drawing the outline again, which is the difference from Start.
std::int32_t Restart(std::int32_t id) {
  BarcodePlayer* p = Find(id);
  if (!p) return -1;
  p->state = kMediaStarted;
  p->clock.begin();
  return 0;
}

std::int32_t Unload(std::int32_t id) {
  BarcodePlayer* p = Find(id);
  if (!p) return -1;
  // Testing the flag keeps a repeated Unload from taking gLoaded below its true count.
  if (p->loaded) --gLoaded;
  p->loaded = false;
  p->state = kMediaNoData;
  return 0;
}



void PostBarcodeEvent(std::int32_t id, std::int32_t code) {
  std::int32_t event[5] = {id, kMediaBarcode, code, -1, -1};
  DmmNotifyMediaEvent(event);
}

// Saves the state, then stops and unloads the player so that its load count is free for another
// reader. A waiting delayed capture is cancelled too, whichever reader asked for it.
std::int32_t Suspend(std::int32_t id) {
  BarcodePlayer* p = Find(id);
  if (!p) return -1;
  std::int32_t state = p->remembered = p->state;
  if (state == kMediaStarted || state == kMediaPaused) Stop(id);
  if (state >= kMediaPrefetched && state <= kMediaPaused) Unload(id);
  std::int32_t pending = gPending.load();
  // With 7 pending, the exchange stores -7 and the cancelled event goes out for 7. If the capture
  // thread has finished in between, the exchange fails and nothing is posted, so a capture reports
  // one outcome and not two.
  if (pending > 0 && gPending.compare_exchange_strong(pending, -pending)) PostBarcodeEvent(pending, kBarcodeCancelled);
  // Stop and Unload have changed the state; the earlier one is put back so that the suspended
  // player still shows it.
  p->state = state;
  return 0;
}

// Loads the player again if it was loaded when suspended, and starts it if it was running. A
// paused player comes back prefetched, as Load leaves it.
std::int32_t Resume(std::int32_t id) {
  BarcodePlayer* p = Find(id);
  if (!p) return -1;
  std::int32_t state = p->remembered;
  p->remembered = -1;
  if (state < kMediaPrefetched || state > kMediaPaused) return 0;
  // If Load then fails, the player is left without data instead of showing a state it no longer
  // has.
  p->state = kMediaNoData;
  if (Load(id) != 0) return -1;
  return state == kMediaStarted ? Start(id, 0) : 0;
}

// Video table.
std::int32_t ScalingMode(std::int32_t) { return 0; }

// The reader's mark: a green rectangle with a black outline and "<Barcode>" in it.
std::int32_t Repaint(std::int32_t id) {
  BarcodePlayer* p = Find(id);
  GfxScreenGraphics* screen = GfxScreenGraphicsGet();
  // An unknown player is an error, but a missing screen only means there is nothing to draw on.
  if (!p || !screen) return p ? 0 : -1;
  GfxContext* context = &screen->context;
  // Kept because the two colours set below would otherwise remain in the screen's context.
  std::uint32_t colour = GfxContextGetColor(context);
  GfxContext* previous = GfxContextSelect(context);
  const PreviewGeometry& g = p->preview.geometry;
  GfxContextSetColor(context, 0x00FF00);
  GfxFillRect(g.x, g.y, g.width, g.height);
  GfxContextSetColor(context, 0);
  GfxDrawRect(g.x, g.y, g.width, g.height);
  // Without a font both sizes stay 0 and the text starts at the middle of the rectangle.
  std::int32_t charWidth = 0, charHeight = 0;
  if (context->font) GfxFontStringExtent(context->font, u"0", 1, &charWidth, &charHeight);
  GfxDrawText(g.x + g.width / 2 - (kBarcodeText.length * charWidth) / 4, g.y + g.height / 2 - charHeight / 2,
              reinterpret_cast<const char16_t*>(kBarcodeText.chars), kBarcodeText.length);
  GfxContextSetColor(context, colour);
  if (previous) GfxContextSelect(previous);
  return 0;
}


// Decode parameters: every key "type", every value one of the five code types.
bool DecodeParamsValid(const MediaParamPair* pairs, std::int32_t count) {
  static const char* const kTypes[] = {"upc", "jan", "ean", "qrcode", "datamatrix"};
  // Null pairs or a count of 0 pass as valid, since the loop never runs. One bad pair refuses the
  // whole list.
  for (std::int32_t i = 0; pairs && i < count; ++i) {
    if (!mediaTextEquals(pairs[i].key, pairs[i].keyLength, "type")) return false;
    bool known = false;
    for (const char* type : kTypes) known = known || mediaTextEquals(pairs[i].value, pairs[i].valueLength, type);
    if (!known) return false;
  }
  return true;
}

// Input device table.
std::int32_t InputMime(const std::uint16_t** text) { return mediaTextAnswer(kOctetStream, text); }
// The parameters are checked but not kept; a capture does not depend on them.
std::int32_t InputSetParams(const MediaParamPair* pairs, std::int32_t count) {
  return DecodeParamsValid(pairs, count) ? 0 : -1;
}

// What a capture does, by common.behavior.
std::int32_t CaptureBehaviour() {
  // Without the ini file or the key the behaviour is 1: the message box, then the same as 0.
  std::int32_t behaviour = ReadProfile(kIniFile).GetInt("common", "behavior", 1);
  switch (behaviour) {
    case 1:
      GetVirtualPlatformHost().ShowMessageBox("BarcodeControl#capture()", "BarcodeControl#capture() is called.");
      [[fallthrough]];
    case 0:
      // Makes the ini file the data source again, undoing a file chosen earlier under behaviour 2.
      SetDataFile(kIniFile);
      return 0;
    case 2: {
      char chosen[kDataFileSize] = {};
      BarcodeFilePicker picker = gPicker.load();
      // With no picker, or when it returns false, the capture fails and the earlier data file
      // stays in use.
      if (!picker || !picker("バーコードデータファイル選択", chosen, sizeof chosen)) return -1;
      SetDataFile(chosen);
      return 0;
    }
    default:
      return -1;
  }
}

// Completes a capture late. The sign of the argument carries the outcome: 7 runs the configured
// behaviour for player 7 after the delay, -7 reports failure for the same player.
void CaptureThread(std::int32_t signedId) {
  std::int32_t id = signedId < 0 ? -signedId : signedId;
  std::int32_t code = kBarcodeCaptured;
  gPending = id;
  std::this_thread::sleep_for(std::chrono::milliseconds(kDelayedCaptureMs));
  // The sign is tested first, so a forced failure neither shows the message box nor opens the
  // picker.
  if (signedId < 1 || CaptureBehaviour() != 0) code = kBarcodeFailed;
  std::int32_t pending = id;
  // The exchange succeeds only if the capture is still pending. For player 7 cancelled by Suspend
  // it fails and loads -7 into pending; the cancelled event has already gone out, so the next line
  // just clears the mark.
  if (gPending.compare_exchange_strong(pending, 0)) PostBarcodeEvent(id, code);
  else if (pending < 0 && pending == -id) gPending = 0;
}

// Barcode table.
std::int32_t Prepare(std::int32_t) { return Debug("prepare") == 1 ? -1 : 0; }
std::int32_t Unprepare(std::int32_t) { return Debug("unprepare") == 1 ? -1 : 0; }
std::int32_t SetDecodeParams(std::int32_t, const MediaParamPair* pairs, std::int32_t count) {
  return DecodeParamsValid(pairs, count) ? 0 : -1;
}
// Answers 1 or 0 as a yes or no, unlike SetDecodeParams, which answers 0 or -1 for the same check.
std::int32_t ParamsSupported(std::int32_t, const MediaParamPair* pairs, std::int32_t count) {
  return DecodeParamsValid(pairs, count) ? 1 : 0;
}

// The debug value picks the course: 1 fails at once, 2 runs the behaviour late, 3 fails late, and
// others run it here. A result of 1 means the outcome follows as an event, 0 that the capture is
// already done.
std::int32_t Capture(std::int32_t id) {
  std::int32_t mode = Debug("capture");
  if (mode == 1) return -1;
  if (mode == 2 || mode == 3) {
    try {
      // Starting a thread can throw when the system has no room for one; the handler below turns
      // that into a failed capture. The thread is detached, and uses the id it was given and not
      // the player object.
      std::thread(CaptureThread, mode == 2 ? id : -id).detach();
    } catch (...) {
      return -1;
    }
    return 1;
  }
  return CaptureBehaviour();
}

void FreeData() {
  if (gData) PsaiMemoryFree(gData);
  // Cleared so that a second release does not free the same block again.
  gData = nullptr;
}

// The caller owns the block; null means the allocation failed.
std::uint8_t* CopyToPlatform(const void* bytes, std::size_t n) {
  auto* block = static_cast<std::uint8_t*>(PsaiMemoryAlloc(n));
  if (block) std::memcpy(block, bytes, n);
  return block;
}

// The bytes of a data file named in the ini file (relative names against the current
// folder), whole; none for a missing, empty, refused or too large file.
std::uint8_t* ReadContentFile(const char* name, std::int32_t* length) {
  std::string bytes;
  if (!PsaiHostFileRead(name, PsaiFileKind::kBarcodeContent, &bytes) || bytes.empty()) return nullptr;
  std::uint8_t* block = CopyToPlatform(bytes.data(), bytes.size());
  if (block) *length = static_cast<std::int32_t>(bytes.size());
  return block;
}

// The profile's dataType decides what its data entry means: with 0 the text itself is the content,
// with 1 it names a file holding the content. Other types fail.
std::int32_t GetData(std::int32_t, const std::uint8_t** address, std::int32_t* size) {
  *address = nullptr;
  *size = 0;
  std::int32_t mode = Debug("getdata");
  if (mode == 1) return -1;
  // From here on the address given out by the previous call is no longer valid.
  FreeData();
  if (mode == 2) {
    gData = CopyToPlatform("abcde", 6);
    *address = gData;
    return 0;
  }
  // Until a capture has set a data file, the ini file itself supplies the data. If the file cannot
  // be read the defaults apply: type 0 and the five bytes of "abcde".
  CPrivateProfile data = ReadProfile(DataFileName().empty() ? kIniFile : DataFileName());
  std::int32_t type = data.GetInt("barcode_data", "dataType", 0);
  std::string text = data.GetString("barcode_data", "data", "abcde", kDataBytes);
  if (type == 0) {
    // Empty text succeeds with a null address and size 0, so a null block counts as a failure only
    // when there was something to copy.
    if (!text.empty()) {
      gData = CopyToPlatform(text.data(), text.size());
      if (!gData) return -1;
    }
    *address = gData;
    *size = static_cast<std::int32_t>(text.size());
    return 0;
  }
  if (type != 1) return -1;
  std::int32_t length = 0;
  gData = ReadContentFile(text.c_str(), &length);
  if (!gData) return -1;
  *address = gData;
  *size = length;
  return 0;
}

std::int32_t GetCodeType(std::int32_t, const std::uint16_t** chars, std::int32_t* count) {
  *chars = nullptr;
  *count = 0;
  std::int32_t mode = Debug("gettype");
  if (mode == 1) return -1;
  if (mode == 2) {
    *chars = reinterpret_cast<const std::uint16_t*>(kUpc);
    return 0;
  }
  std::string type =
      ReadProfile(DataFileName().empty() ? kIniFile : DataFileName()).GetString("barcode_data", "type", "JAN", kTypeBytes);
  // Going through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9 becomes
  // 0x00E9 and not 0xFFE9. "JAN" gives three units, with no terminator added, so callers must go
  // by the count.
  for (std::size_t i = 0; i < type.size(); ++i) gCodeType[i] = static_cast<unsigned char>(type[i]);
  *count = static_cast<std::int32_t>(type.size());
  *chars = type.empty() ? nullptr : gCodeType;
  return 0;
}

std::int32_t ReleaseData(std::int32_t) {
  FreeData();
  return 0;
}

const MediaVideoFunctions kVideoTable = {ScalingMode,       Shared::setBounds,   Shared::setOffset,
                                         Repaint,           Shared::startUpdate, Shared::stopUpdate};
const MediaInputDeviceFunctions kInputTable = {InputMime, InputSetParams, Shared::inputNothing, Shared::inputNothing};
// The entries are matched by position, so their order must follow the fields of
// MediaBarcodeFunctions.
const MediaBarcodeFunctions kBarcodeTable = {Prepare, Unprepare, SetDecodeParams, ParamsSupported,
                                             Capture, GetData,   GetCodeType,     ReleaseData};
// The barcode functions have no field of their own among the controllers; they are reached by this
// control number through the handler's extension.
const MediaTypedControl kControls[] = {{kBarcodeControl, &kBarcodeTable}};
const MediaTypedControlList kTyped = {1, kControls};
const MediaExtension kExtension = {nullptr, nullptr, &kTyped};

MediaControllerTable MakeControllers() {
  MediaControllerTable t;
  t.video = &kVideoTable;
  t.inputDevice = &kInputTable;
  return t;
}
const MediaControllerTable kControllers = MakeControllers();

const MediaHandler kReader = {kMediaBarcode,      ContentType,       Shared::probe,   Shared::checkOpen, Shared::check,
                              Shared::checkClose, MediaSize,         Shared::create,  Destroy,           Shared::setData,
                              Load,               Start,             Stop,            Pause,             Restart,
                              Unload,             Shared::getState,  Shared::duration, Shared::setTime,  Shared::getTime,
                              Shared::includedContents, Suspend,     Resume,          nullptr,           nullptr,
                              nullptr,            &kExtension,       &kControllers};

}  // namespace

// The picker is stored atomically because a delayed capture loads it on its own thread.
void barcodeSetFilePicker(BarcodeFilePicker picker) { gPicker = picker; }

const MediaHandler* barcodeHandler() { return &kReader; }

}  // namespace quor
