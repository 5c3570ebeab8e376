// The decoder fuzzers' inputs run cleanly: the kept fixtures (PNG files built from the
// PNG rules, JPEG and BMP seeds, and whatever a campaign found), generated JPEG variants
// and deterministic mutations of them. Broken files give errors, never a crash, and leave
// no platform memory behind (the fuzz bodies abort otherwise).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "graphics/image/fuzz/image_fuzz_targets.h"
#include "graphics/image/img_png.h"
#include "graphics/image/tests/jpeg_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

void runAllTargets(const Bytes& bytes) {
  fuzzPngDecode(bytes.data(), bytes.size());
  fuzzJpegDecode(bytes.data(), bytes.size());
  fuzzBmpEncode(bytes.data(), bytes.size());
  fuzzImageData(bytes.data(), bytes.size());
}

TEST(ImageFuzzReplay, KeptFixturesRunCleanlyThroughEveryTarget) {
  int replayed = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(IMAGE_FIXTURES)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    runAllTargets(readFile(entry.path()));
    ++replayed;
  }
  EXPECT_GT(replayed, 40);
}

// Names as in the PngSuite: files whose name starts with x are broken.
TEST(ImageFuzzReplay, RuleBuiltPngsDecodeAndTheBrokenOnesAreRefused) {
  int good = 0, broken = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(IMAGE_FIXTURES) + "/png")) {
    std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    Bytes bytes = readFile(entry.path());
    GfxSurface* surface = nullptr;
    std::int32_t result = ImgPngDecode(&surface, bytes.data(), std::int32_t(bytes.size()));
    if (startsWith(name, "png_x")) {
      EXPECT_NE(result, 0);
      ++broken;
    } else {
      EXPECT_EQ(result, 0);
      ++good;
    }
    if (surface) GfxSurfaceFree(surface);
  }
  EXPECT_GE(good, 30);
  EXPECT_GE(broken, 9);
}

std::vector<Bytes> jpegSeeds() {
  using jpeg_fixture::encode;
  return {encode({"baseline", 17, 9}), encode({"progressive", 16, 12, false, true}),
          encode({"restarts", 24, 16, false, false, 1}), encode({"gray", 9, 9, true}),
          encode({"4:2:2", 20, 8, false, false, 0, 2, 1}), encode({"4:4:4 progressive", 8, 8, false, true, 0, 1, 1})};
}

TEST(ImageFuzzReplay, MutatedJpegsAndBmpsRunCleanly) {
  std::vector<Bytes> seeds = jpegSeeds();
  // QUOR_IMAGE_SEED_DIR writes the seeds out, for a fuzzing campaign's corpus.
  if (const char* folder = std::getenv("QUOR_IMAGE_SEED_DIR")) {
    for (std::size_t i = 0; i < seeds.size(); ++i)
      std::ofstream(std::string(folder) + "/jpeg_seed" + std::to_string(i) + ".jpg", std::ios::binary)
          .write(reinterpret_cast<const char*>(seeds[i].data()), std::streamsize(seeds[i].size()));
  }
  std::mt19937 random(20261215);
  for (int round = 0; round < 3000; ++round) {
    Bytes bytes = seeds[round % seeds.size()];
    int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e) {
      std::size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0: bytes[at] ^= std::uint8_t(1u << (random() % 8)); break;
        case 1: bytes[at] = std::uint8_t(random()); break;
        case 2: bytes.resize(std::max<std::size_t>(at, 2)); break;
        default: bytes[at] = 0xFF; break;  // fake markers
      }
    }
    SCOPED_TRACE(round);
    fuzzJpegDecode(bytes.data(), bytes.size());
    fuzzImageData(bytes.data(), bytes.size());
    fuzzBmpEncode(bytes.data(), bytes.size());
  }
}

}  // namespace
