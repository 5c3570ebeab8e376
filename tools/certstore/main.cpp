// certstore: lists, imports, exports and removes the certificates of the PKCS#7
// store file that the emulator's TLS client trusts. A changed store is written to a
// new file that is renamed over the old one. The Japanese help is kept in UTF-8 in
// text/ and built into the program as Shift_JIS, the console encoding of the handset
// tools.
#include "tools/certstore/command_line.h"
#include "tools/certstore/invocation.h"
#include "tools/certstore/messages.h"
#include "tools/certstore/modes.h"
#include "tools/certstore/program_name.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

using namespace quor::certstore;

namespace {

int printUsage(const std::string& programName) {
  std::fputs(usageText(programName).c_str(), stdout);
  std::fputs(kAttributionNotice, stdout);
  return kExitSuccess;
}

bool isMode(char letter) {
  for (const OptionEntry& entry : optionTable()) {
    if (entry.letter == letter) return entry.role == OptionRole::Mode;
  }
  return false;
}

// The one mode option of the command line; prints why when there is not exactly one.
const OptionRecord* findSingleMode(const Invocation& invocation) {
  const OptionRecord* mode = nullptr;
  int count = 0;
  for (const OptionRecord& record : invocation.commandLine.options) {
    if (isMode(record.letter) && count++ == 0) mode = &record;
  }
  if (count == 0) {
    std::fprintf(stderr, "%s: operation mode is not indicated\n", invocation.programName.c_str());
  } else if (count > 1) {
    std::fprintf(stderr, "%s: operation mode was indicated two or more times\n",
                 invocation.programName.c_str());
  }
  return count == 1 ? mode : nullptr;
}

int runMode(char letter, const Invocation& invocation) {
  switch (letter) {
    case 'L': return runListMode(invocation);
    case 'I': return runImportMode(invocation);
    case 'E': return runExportMode(invocation);
    case 'R': return runRemoveMode(invocation);
    default: return runHelpMode(invocation);
  }
}

int run(int argc, char** argv) {
  // getopt names the program by argv[0] in its own messages, so it gets the short name too.
  static std::string programName = programNameFromPath(argc > 0 ? argv[0] : "certstore");
  if (argc > 0) argv[0] = programName.data();
  if (argc <= 1) return printUsage(programName);

  Invocation invocation;
  invocation.programName = programName;
  std::optional<CommandLine> commandLine = parseCommandLine(argc, argv);
  if (!commandLine) return kExitSuccess;  // getopt has said what was wrong
  if (commandLine->options.empty()) return printUsage(programName);
  invocation.commandLine = std::move(*commandLine);

  int exitCode = kExitSuccess;
  std::optional<Modifiers> modifiers = applyModifiers(invocation.commandLine, programName, exitCode);
  if (!modifiers) return exitCode;
  invocation.modifiers = *modifiers;

  const OptionRecord* mode = findSingleMode(invocation);
  if (!mode) return kExitSuccess;
  invocation.modeValue = mode->value;
  return runMode(mode->letter, invocation);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", std::strerror(ENOMEM));
    return kExitFailure;
  }
}
