// The image encoder classes from Java: a program run by vmrun (which starts the display)
// encodes a painted off-screen image and a region of it as JPEG; the bytes it prints are
// decoded here by libjpeg and must show the painted colours at the region's size. The
// refusals (PNG, bad quality, bad regions, null image, a disposed encoder) are printed too.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace {

struct Decoded {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  int channel(int x, int y, int k) const { return rgb[(std::size_t(y) * width + x) * 3 + k]; }
};

std::vector<std::uint8_t> fromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

bool decode(const std::vector<std::uint8_t>& jpeg, Decoded* out) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || jpeg[jpeg.size() - 2] != 0xFF || jpeg.back() != 0xD9)
    return false;
  jpeg_decompress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, jpeg.data(), jpeg.size());
  jpeg_read_header(&c, TRUE);
  c.out_color_space = JCS_RGB;
  jpeg_start_decompress(&c);
  out->width = int(c.output_width);
  out->height = int(c.output_height);
  out->rgb.resize(std::size_t(out->width) * out->height * 3);
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = out->rgb.data() + std::size_t(c.output_scanline) * out->width * 3;
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_compress(reinterpret_cast<j_compress_ptr>(&c));
  return true;
}

// The pixel is near the colour (JPEG is lossy; these are flat areas away from the edge).
bool near(const Decoded& d, int x, int y, int r, int g, int b) {
  return std::abs(d.channel(x, y, 0) - r) < 40 && std::abs(d.channel(x, y, 1) - g) < 40 &&
         std::abs(d.channel(x, y, 2) - b) < 40;
}

// A run that does not end within a minute is ended, so that a hang fails here.
std::string runSteps(const std::string& folder) {
  std::string command = "cd " + folder + " && timeout 60 " VMRUN_PATH " -classpath " ENCODER_CLASSES " EncoderSteps 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  pclose(pipe);
  return output;
}

std::string lineAfter(const std::string& output, const std::string& label) {
  std::size_t at = output.find("\n" + label + " ");
  if (at == std::string::npos) return std::string();
  at += label.size() + 2;
  return output.substr(at, output.find('\n', at) - at);
}

TEST(ImageEncoderJava, JpegOfAPaintedImageAndItsRegionAndTheRefusals) {
  char pattern[] = "/tmp/encoder_java_test.XXXXXX";
  std::string folder = mkdtemp(pattern);  // the encoder's scratch file goes here
  std::string output = "\n" + runSteps(folder);
  std::filesystem::remove_all(folder);

  Decoded whole, right;
  ASSERT_TRUE(decode(fromHex(lineAfter(output, "whole")), &whole)) << output;
  EXPECT_EQ(whole.width, 16);
  EXPECT_EQ(whole.height, 8);
  EXPECT_TRUE(near(whole, 2, 4, 255, 0, 0)) << whole.channel(2, 4, 0) << "," << whole.channel(2, 4, 1);
  EXPECT_TRUE(near(whole, 13, 4, 0, 0, 255));
  ASSERT_TRUE(decode(fromHex(lineAfter(output, "right half")), &right)) << output;
  EXPECT_EQ(right.width, 8);
  EXPECT_EQ(right.height, 8);
  EXPECT_TRUE(near(right, 4, 4, 0, 0, 255));

  std::istringstream lines(output);
  std::string line, rest;
  while (std::getline(lines, line))
    if (line.rfind("whole ", 0) != 0 && line.rfind("right half ", 0) != 0 && !line.empty()) rest += line + "\n";
  EXPECT_EQ(rest,
            "png false jpeg true other false\n"
            "png encoder: NullPointerException\n"
            "high quality larger true\n"
            "decoded 16x8\n"
            "quality 5: IllegalArgumentException\n"
            "quality -1: IllegalArgumentException\n"
            "region 0: IllegalArgumentException\n"
            "region 1: IllegalArgumentException\n"
            "region 2: IllegalArgumentException\n"
            "region 3: IllegalArgumentException\n"
            "null image: NullPointerException\n"
            "after dispose: IllegalStateException\n"
            "done\n");
}

// A link or a FIFO planted at the scratch file's name: the encoder neither writes through
// the link nor waits on the FIFO; the refusal is named and the application gets the
// encoder's exception at once.
TEST(ImageEncoderJava, APlantedScratchFileIsNeitherFollowedNorWaitedOn) {
  struct Planted {
    const char* what;
    const char* refusal;
  };
  for (const Planted& p : {Planted{"link", "a symbolic link, never followed"},
                           Planted{"fifo", "a FIFO, not a regular file"}}) {
    SCOPED_TRACE(p.what);
    char pattern[] = "/tmp/encoder_java_test.XXXXXX";
    std::string folder = mkdtemp(pattern);
    std::string scratch = folder + "/JPEGENC.DAT", victim = folder + "/victim.txt";
    std::FILE* f = std::fopen(victim.c_str(), "w");
    std::fputs("untouched", f);
    std::fclose(f);
    if (std::string(p.what) == "link") std::filesystem::create_symlink(victim, scratch);
    else {
      ASSERT_EQ(mkfifo(scratch.c_str(), 0600), 0);
    }
    std::string output = runSteps(folder);
    std::string kept;
    f = std::fopen(victim.c_str(), "r");
    char buffer[64] = {};
    kept = std::fgets(buffer, sizeof buffer, f) ? buffer : "";
    std::fclose(f);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(kept, "untouched");
    EXPECT_NE(output.find("cannot open JPEGENC.DAT: " + std::string(p.refusal)), std::string::npos) << output;
    EXPECT_NE(output.find("java/lang/RuntimeException: encoding failed."), std::string::npos) << output;
  }
}

}  // namespace
