/*
 * One table of options drives everything here: the short and long forms handed to getopt_long, and
 * the lines of the usage text. Parsing turns argv into option records and operands without judging
 * them, so repeated or conflicting options all reach the caller in the order given. A new table
 * row is therefore both parsed and shown in the usage text with no other change here than the
 * array's size.
 */
#include "tools/certstore/command_line.h"

#include <getopt.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace quor::certstore {

namespace {

constexpr std::array<OptionEntry, 7> kOptions{{
    {'H', "help", OptionArgument::Optional, OptionRole::Mode, nullptr, "display detail help message"},
    {'L', "list", OptionArgument::None, OptionRole::Mode, nullptr, "list the cert of a pkcs7 file"},
    {'I', "import", OptionArgument::Required, OptionRole::Mode, "filename",
     "import from the cert file into a pkcs7 file"},
    {'E', "export", OptionArgument::Required, OptionRole::Mode, "filename",
     "export cert file from a pkcs7 file"},
    {'R', "remove", OptionArgument::None, OptionRole::Mode, nullptr, "remove cert from a pkcs7 file"},
    {'T', "type", OptionArgument::Required, OptionRole::Modifier, "PEM | DER",
     "indicate the cert file type"},
    {'N', "number", OptionArgument::Required, OptionRole::Modifier, "digit(1-)",
     "indicate an index number in the pkcs7 file"},
}};

int getoptArgumentKind(OptionArgument argument) {
  switch (argument) {
    case OptionArgument::None: return no_argument;
    case OptionArgument::Required: return required_argument;
    case OptionArgument::Optional: return optional_argument;
  }
  return no_argument;
}

// The null flag pointer makes getopt_long return the entry's letter, so "-L" and "--list" both
// come back as 'L' and the parsing loop needs no case for long names.
std::vector<option> longOptions() {
  std::vector<option> options;
  for (const OptionEntry& entry : kOptions) {
    options.push_back({entry.longName, getoptArgumentKind(entry.argument), nullptr, entry.letter});
  }
  // getopt_long finds the end of the array by this all-zero entry; without it an unknown long name
  // would be searched for past the end.
  options.push_back({nullptr, 0, nullptr, 0});
  return options;
}

std::string usageLine(const OptionEntry& entry) {
  std::string name = entry.longName;
  if (entry.argumentName) name = name + "=" + entry.argumentName;
  char line[256];
  std::snprintf(line, sizeof line, "  -%c, --%-24s %s\n", entry.letter, name.c_str(), entry.helpText);
  return line;
}

std::string usageLines(OptionRole role) {
  std::string lines;
  for (const OptionEntry& entry : kOptions) {
    if (entry.role == role) lines += usageLine(entry);
  }
  return lines;
}

}  // namespace

std::span<const OptionEntry> optionTable() { return kOptions; }

// Two colons mark an optional argument, which getopt takes only when attached: "-Hen" gives 'H'
// the value "en", while "-H en" leaves "en" among the operands.
std::string shortOptionString() {
  std::string letters;
  for (const OptionEntry& entry : kOptions) {
    letters += entry.letter;
    if (entry.argument == OptionArgument::Required) letters += ":";
    if (entry.argument == OptionArgument::Optional) letters += "::";
  }
  return letters;
}

std::optional<CommandLine> parseCommandLine(int argc, char** argv) {
  // Options and the store file may come in any order; POSIXLY_CORRECT would make
  // getopt stop at the first file name.
  unsetenv("POSIXLY_CORRECT");
  const std::string shortOptions = shortOptionString();
  const std::vector<option> options = longOptions();
  CommandLine commandLine;
  // getopt keeps its position in globals, so scanning is set back to the first argument after the
  // program name.
  optind = 1;
  int letter;
  while ((letter = getopt_long(argc, argv, shortOptions.c_str(), options.data(), nullptr)) != -1) {
    if (letter == '?' || letter == ':') return std::nullopt;
    OptionRecord record{static_cast<char>(letter), std::nullopt};
    if (optarg) record.value = optarg;
    commandLine.options.push_back(std::move(record));
  }
  // By now getopt_long has moved the non-options to the end of argv: "certstore a.p7 -N 2" becomes
  // "certstore -N 2 a.p7" with optind 3, so a.p7 is the one operand.
  for (int i = optind; i < argc; ++i) commandLine.operands.emplace_back(argv[i]);
  return commandLine;
}

std::string usageText(const std::string& programName) {
  return "Usage: " + programName + " [OPTION] <pkcs7 filename>\n"
         "\n"
         "Certs is listed, imported, exported, and it removed for the \"pkcs7 file\".\n"
         "\n"
         "Main operation mode: (must)\n" +
         usageLines(OptionRole::Mode) +
         "\n"
         "Operation modifiers: (optional)\n" +
         usageLines(OptionRole::Modifier) + "\n";
}

}  // namespace quor::certstore
