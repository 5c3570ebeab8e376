// What one run of certstore was asked to do, as the modes see it.
#pragma once

#include "tools/certstore/command_line.h"
#include "tools/certstore/modifiers.h"

#include <optional>
#include <string>

namespace quor::certstore {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;

struct Invocation {
  std::string programName;
  CommandLine commandLine;
  Modifiers modifiers;
  std::optional<std::string> modeValue;  // the argument of the mode option

  // The store file is the first non-option argument; later ones are ignored.
  const std::string* storeFile() const {
    return commandLine.operands.empty() ? nullptr : &commandLine.operands.front();
  }
  // The index that export and remove work on: -N, else the first certificate.
  int indexOrFirst() const { return modifiers.numberGiven ? modifiers.number : 1; }
};

}  // namespace quor::certstore
