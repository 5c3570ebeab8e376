/*
 * Drives the MNG handler with one input through measuring, probing and a whole player life.
 * Loading, starting and the snapshot follow only if the data is accepted. The player is destroyed
 * either way, so nothing of it carries over to the next input.
 */
#include "media/platform/fuzz/mng_fuzz_target.h"

#include <chrono>
#include <thread>

#include "media/platform/mng_player.h"
#include "media/platform/platform_family.h"

int MngFuzzOne(const std::uint8_t* data, std::size_t size) {
  using namespace quor;
  // Inputs over 1048576 bytes are skipped, which also keeps the cast below in range.
  if (size > (1u << 20)) return 0;
  auto length = static_cast<std::int32_t>(size);
  std::int32_t width = 0, height = 0, playTime = 0;
  mngMeasure(data, length, &width, &height, &playTime);
  const MediaHandler* h = mngHandler();
  h->probe(data, length);
  std::int32_t check = h->checkOpen(data, length);
  if (check > 0) h->checkClose(check);
  std::int32_t player = h->create();
  if (player <= 0) return 0;
  if (h->setData(player, data, length, 0) == 0) {
    h->load(player);
    // Gives the frame timer a moment to fire before the snapshot.
    if (h->start(player, 2) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto* snapshot = static_cast<const MediaSnapshotFunctions*>(h->controllers->snapshot);
    if (snapshot->capture(player) == 0) snapshot->encode(player);
    snapshot->releaseImage(player);
    h->stop(player);
  }
  h->destroy(player);
  return 0;
}
