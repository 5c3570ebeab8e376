// The MNG animation player: a platform media handler that decodes with libmng in its
// display mode, paces the frames with one-shot platform timers, draws each finished
// frame into its preview and loops a given number of times.
#pragma once

#include <cstdint>

#include "media/registry/media_handler.h"

namespace quor {

constexpr std::int32_t kMediaMng = 456;
// Animations longer than this are refused: measuring walks every frame.
constexpr std::int32_t kMngMaxFrames = 10000;
// Canvases larger than this are refused before anything is allocated.
constexpr std::int32_t kMngMaxSide = 4096;
// An animation makes libmng read at most this many chunks and decode at most this many
// pixels in all, each chunk and image counted once per pass of the LOOP chunks around
// it, and nests loops at most this deep; check open, set data and measuring refuse one
// beyond any of them with kMngLoopsBeyondBound.
constexpr std::uint64_t kMngMaxLoopChunks = 100000;
constexpr std::uint64_t kMngMaxDecodedPixels = std::uint64_t{1} << 26;
constexpr std::int32_t kMngMaxLoopNesting = 16;
constexpr std::int32_t kMngLoopsBeyondBound = -2;

const MediaHandler* mngHandler();
std::int32_t mngProbe(const std::uint8_t* data, std::int32_t length);

// Reads and measures an animation as set data does, with no timers and no display: the
// frame count, or a negative value for data libmng cannot read or that loops beyond the
// bound (fuzzing, tests).
std::int32_t mngMeasure(const std::uint8_t* data, std::int32_t length, std::int32_t* width, std::int32_t* height,
                        std::int32_t* playTimeMs);

}  // namespace quor
