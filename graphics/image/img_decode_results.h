// Results of the decoder-table decodes: 0 success; these on failure (*out none).
#pragma once

#include <cstdint>

constexpr std::int32_t kImgDecodeUndecodable = -3;
constexpr std::int32_t kImgDecodeNoMemory = -2;
