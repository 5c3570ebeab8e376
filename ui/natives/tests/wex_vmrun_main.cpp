// wex_vmrun CLASSDIR MAINCLASS: one VM run of MAINCLASS from CLASSDIR after the display
// start, as the handset's launch does, so that the toolkit finds its screen and fonts.
// The console goes to standard output; the exit code is the run's.
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/screen/napp_display.h"
#include "interp/engine/interpreter.h"
#include "interp/precheck/precheck_method.h"
#include "tools/vmrun/class_dir_archive.h"
#include "vm/mem_stream.h"
#include "vm/native/event_queues.h"
#include "vm/startup/vm_startup.h"
#include "vm/vm_data_sections.h"

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc != 3) {
    std::fputs("usage: wex_vmrun CLASSDIR MAINCLASS\n", stderr);
    return 2;
  }
  std::vector<char> zip = quor::packDirectoryAsZip(argv[1]);
  std::int32_t sections = 0;
  RkSectionGetInfoR2(&sections);
  omVm_resetDataSections();
  NAppDisplayStart();
  quor::omVm_setEventsActive(1);
  quor::omMemStream_register(argv[1], zip.data(), nullptr, static_cast<std::uint32_t>(zip.size()));
  std::vector<std::string> args = {"kvm", "-classpath", argv[1], argv[2]};
  std::vector<char*> argvCopy;
  for (std::string& a : args) argvCopy.push_back(a.data());
  quor::setInterpreterLoop(quor::interpret);
  quor::installPrecheckRewriter();
  int code = quor::parseVmCommandLine(static_cast<int>(argvCopy.size()), argvCopy.data());
  std::fflush(stdout);
  return code & 0xFF;
}
