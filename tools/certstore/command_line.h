// The command line of certstore: the option table, GNU getopt_long parsing with
// argument permutation, and the usage text built from the table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quor::certstore {

enum class OptionRole { Mode, Modifier };
enum class OptionArgument { None, Required, Optional };

struct OptionEntry {
  char letter;
  const char* longName;
  OptionArgument argument;
  OptionRole role;
  const char* argumentName;  // shown in the usage line; nullptr for none
  const char* helpText;
};

// In usage order: modes, then modifiers.
std::span<const OptionEntry> optionTable();
// The getopt short-option string made from the table ("H::LI:E:RT:N:").
std::string shortOptionString();

struct OptionRecord {
  char letter;
  std::optional<std::string> value;
};

struct CommandLine {
  std::vector<OptionRecord> options;  // in command-line order
  std::vector<std::string> operands;  // non-option arguments after permutation
};

// Parses argv (argv[0] already the program name, which getopt puts in its own
// messages). nullopt when getopt reported an unknown option or a missing argument.
std::optional<CommandLine> parseCommandLine(int argc, char** argv);

std::string usageText(const std::string& programName);

}  // namespace quor::certstore
