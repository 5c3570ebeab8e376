// The operation modifiers -T (certificate file type) and -N (index number).
#pragma once

#include "tools/certstore/command_line.h"
#include "pki/certificate.h"

#include <optional>
#include <string>

namespace quor::certstore {

struct Modifiers {
  CertFileType type = CertFileType::Pem;
  bool typeGiven = false;
  int number = 0;  // 0: not given
  bool numberGiven = false;
};

// Applies every -T, then every -N, in command-line order. On a bad or repeated value
// prints the message and gives the exit code in `exitCode`.
std::optional<Modifiers> applyModifiers(const CommandLine& commandLine,
                                        const std::string& programName, int& exitCode);

}  // namespace quor::certstore
