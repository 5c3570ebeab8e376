// romizer: builds the ROM image assembly from the Java library's class files.
//
//   romizer --classes DIR [--natives TABLE|DIR]... --output IMAGE.S
//
// A natives folder stands for every *.txt table in it (one table per library area).
// Prints the room each class-table bucket leaves for application classes.
// Exit status 1 with "romizer: error: ..." for an inconsistent library.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "vm/romizer/rom_builder.h"

namespace fs = std::filesystem;
using namespace quor::romizer;

static std::vector<std::uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Tables in a stable order, so that the image does not depend on directory order.
static std::vector<fs::path> expandNativeTables(const std::vector<std::string>& arguments) {
  std::vector<fs::path> tables;
  for (const std::string& argument : arguments) {
    if (!fs::is_directory(argument)) {
      tables.emplace_back(argument);
      continue;
    }
    std::vector<fs::path> inFolder;
    for (const auto& entry : fs::directory_iterator(argument)) {
      if (entry.is_regular_file() && entry.path().extension() == ".txt") inFolder.push_back(entry.path());
    }
    std::sort(inFolder.begin(), inFolder.end());
    tables.insert(tables.end(), inFolder.begin(), inFolder.end());
  }
  return tables;
}

int main(int argc, char** argv) {
  std::string classes, output;
  std::vector<std::string> nativeTables;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 < argc && arg == "--classes") classes = argv[++i];
    else if (i + 1 < argc && arg == "--natives") nativeTables.push_back(argv[++i]);
    else if (i + 1 < argc && arg == "--output") output = argv[++i];
    else {
      std::cerr << "usage: romizer --classes DIR [--natives TABLE|DIR]... --output IMAGE.S\n";
      return 2;
    }
  }
  if (classes.empty() || output.empty()) {
    std::cerr << "usage: romizer --classes DIR [--natives TABLE|DIR]... --output IMAGE.S\n";
    return 2;
  }
  try {
    RomBuilder builder;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(classes)) {
      if (entry.is_regular_file() && entry.path().extension() == ".class") files.push_back(entry.path());
    }
    for (const fs::path& file : files) {
      try {
        builder.addClassFile(parseClassFile(readFile(file)));
      } catch (const ClassFileError& e) {
        throw RomError(file.string() + ": " + e.what());
      }
    }
    std::vector<NativeBinding> natives;
    for (const fs::path& table : expandNativeTables(nativeTables)) {
      std::vector<NativeBinding> part = readNativeTable(table.string());
      natives.insert(natives.end(), part.begin(), part.end());
    }
    builder.setNatives(std::move(natives));
    builder.build();
    std::ostringstream image;
    builder.emitAssembly(image);
    std::string temporary = output + ".tmp";
    {
      std::ofstream out(temporary, std::ios::binary);
      out << image.str();
      if (!out) throw RomError("cannot write " + output);
    }
    fs::rename(temporary, output);
    std::vector<BucketRoom> rooms = builder.classBucketRoom();
    std::printf("romizer: %zu class records, %zu natives bound\n", builder.classCount(), builder.nativeCount());
    std::printf("romizer: %zu ROM call sites\n", builder.callSiteCount());
    for (std::size_t b = 0; b < rooms.size(); ++b) {
      std::printf("class table bucket %2zu: %3u classes, room for %3u more\n", b, rooms[b].classes, rooms[b].room);
    }
  } catch (const std::exception& e) {
    std::cerr << "romizer: error: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
