// application_reach: which library classes an application of a given kind may use, as the
// emulator's own module start decides it (restricted classes by application kind, internal
// packages, the classes the project's option packs hide), for the boundary test.
//
//   application_reach standard|extended|bluetooth default|all   < class names (one a line)
//
// The kind is the descriptor's: no MIDqlet-API; "MIDqlet-API: NXCL"; the same with
// "MIDqlet-Bluetooth: Y". The packs are a new project's or every one switched on. Each
// name (internal form) comes back as "open NAME", "restricted NAME" or "internal NAME".
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "settings/hidden_class_list.h"
#include "settings/project_data.h"
#include "vm/classfile/class_restriction.h"
#include "vm/native/event_queues.h"
#include "vm/platform/RkPlatformServices.h"
#include "vm/support/vm_fatal.h"
#include "vm/tests/vm_test_support.h"
#include "vmhost/vm_launch.h"
#include "vmhost/vm_modules.h"

namespace {

const char* descriptorOf(const std::string& kind) {
  if (kind == "standard") return "MIDlet-Name: T\nMIDlet-Vendor: V\nMIDlet-Version: 1.0\n";
  if (kind == "extended") return "MIDlet-Name: T\nMIDlet-Vendor: V\nMIDlet-Version: 1.0\nMIDqlet-API: NXCL\n";
  if (kind == "bluetooth")
    return "MIDlet-Name: T\nMIDlet-Vendor: V\nMIDlet-Version: 1.0\nMIDqlet-API: NXCL\nMIDqlet-Bluetooth: Y\n";
  return nullptr;
}

// The module start of one VM run, as the VM host runs it for an application of that kind.
bool startModules(const char* descriptor) {
  quor::test::resetVmDataSections();
  quor::test::startFreshHeap(512 * 1024);
  quor::omEvent_initialize();
  quor::resetInternalPackageLists();
  quor::resetClassRestriction();
  quor::omModules_reset();
  quor::omAppProperty_setSources(0, nullptr, nullptr, static_cast<std::int32_t>(std::strlen(descriptor)), descriptor,
                                 nullptr);
  return quor::runInExitFrame([] { quor::omModules_initialize(); }) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* descriptor = argc == 3 ? descriptorOf(argv[1]) : nullptr;
  if (!descriptor || (std::strcmp(argv[2], "default") != 0 && std::strcmp(argv[2], "all") != 0)) {
    std::fputs("usage: application_reach standard|extended|bluetooth default|all < class names\n", stderr);
    return 2;
  }
  auto project = std::make_unique<CProjectData>();
  if (!std::strcmp(argv[2], "all")) {
    for (auto& flag : project->m_handset.m_optionPack.m_flags) flag = 1;
  }
  SetCurrentProject(project.get());
  RkSetHiddenClassListSource([] { return GetHiddenClassList().Build(); });
  if (!startModules(descriptor)) {
    std::fputs("application_reach: the module start ended the run\n", stderr);
    return 1;
  }
  std::string name;
  while (std::getline(std::cin, name)) {
    if (name.empty()) continue;
    quor::NameRule rule = quor::applicationNameRule(name.c_str()).rule;
    const char* verdict = rule == quor::NameRule::kInternal ? "internal"
                          : rule == quor::NameRule::kOpen   ? "open"
                                                            : "restricted";
    std::printf("%s %s\n", verdict, name.c_str());
  }
  quor::omEvent_finalize();
  SetCurrentProject(nullptr);
  return 0;
}
