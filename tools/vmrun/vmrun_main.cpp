// vmrun: one VM run from the command line, for tests and developers.
//   vmrun [-jar FILE] [VM options] MAINCLASS [ARGS...]
// -jar registers FILE as the archive "/app.jar" and puts it on the class path, as the
// application manager does; the console goes to standard output; the process exits
// with the run's exit code.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "interp/engine/interpreter.h"
#include "tools/vmrun/class_dir_archive.h"
#include "vm/mem_stream.h"
#include "vm/vm_data_sections.h"
#include "vm/vm_startup.h"

int main(int argc, char** argv) {
  std::vector<std::string> args = {"kvm"};
  std::vector<char> archive;
  int i = 1;
  if (i + 1 < argc && !std::strcmp(argv[i], "-jar")) {
    std::ifstream in(argv[i + 1], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "vmrun: cannot read %s\n", argv[i + 1]);
      return 2;
    }
    archive.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    i += 2;
    args.push_back("-classpath");
    args.push_back("/app.jar");
  }
  for (; i < argc; ++i) args.push_back(argv[i]);
  // Directories on the class path become in-memory archives under their own names.
  std::vector<std::pair<std::string, std::vector<char>>> directories;
  for (std::size_t k = 1; k + 1 < args.size(); ++k) {
    if (args[k] != "-classpath") continue;
    std::string path = args[k + 1];
    for (std::size_t start = 0; start <= path.size();) {
      std::size_t end = path.find(';', start);
      if (end == std::string::npos) end = path.size();
      std::string segment = path.substr(start, end - start);
      std::vector<char> zip = quor::packDirectoryAsZip(segment);
      if (!zip.empty()) directories.emplace_back(segment, std::move(zip));
      start = end + 1;
    }
    break;
  }
  std::int32_t sections = 0;
  RkSectionGetInfoR2(&sections);
  omVm_resetDataSections();
  if (!archive.empty()) {
    quor::omMemStream_register("/app.jar", archive.data(), nullptr, static_cast<std::uint32_t>(archive.size()));
  }
  for (auto& [name, zip] : directories) {
    quor::omMemStream_register(name.c_str(), zip.data(), nullptr, static_cast<std::uint32_t>(zip.size()));
  }
  std::vector<char*> argvCopy;
  for (std::string& a : args) argvCopy.push_back(a.data());
  quor::setInterpreterLoop(quor::interpret);
  int code = quor::parseVmCommandLine(static_cast<int>(argvCopy.size()), argvCopy.data());
  std::fflush(stdout);
  return code & 0xFF;
}
