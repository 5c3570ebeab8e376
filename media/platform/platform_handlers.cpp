/*
 * Gathers the platform players' handlers into one static table, built on the first call and kept
 * for the program's life, so the returned pointer stays valid and needs no freeing.
 */
#include "media/platform/platform_handlers.h"

#include "media/platform/barcode_player.h"
#include "media/platform/camera_player.h"
#include "media/platform/mng_player.h"
#include "media/platform/still_image_player.h"

namespace quor {

const MediaHandler* const* platformHandlers(std::int32_t* count) {
  static const MediaHandler* const kHandlers[] = {jpegImageHandler(), pngImageHandler(), mngHandler(),
                                                  cameraHandler(), barcodeHandler()};
  *count = static_cast<std::int32_t>(sizeof kHandlers / sizeof kHandlers[0]);
  return kHandlers;
}

}  // namespace quor
