/*
 * Turns the recorded -T and -N options into a Modifiers value, or stops at the first bad one. Each
 * pass over the options handles one letter, and the given flags serve both as the duplicate check
 * and as the sign to later code that a value was set. Messages go to stderr here, so the caller
 * only has to pass on the exit code.
 */
#include "tools/certstore/modifiers.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace quor::certstore {

namespace {

// Case is ignored, so "pem" and "PEM" both select Pem. A second -T is refused even when it repeats
// the same type.
bool applyType(Modifiers& modifiers, const std::string& value, const std::string& programName) {
  if (modifiers.typeGiven) {
    std::fprintf(stderr, "%s: already indicated cert type\n", programName.c_str());
    return false;
  }
  if (strcasecmp(value.c_str(), "PEM") == 0) {
    modifiers.type = CertFileType::Pem;
  } else if (strcasecmp(value.c_str(), "DER") == 0) {
    modifiers.type = CertFileType::Der;
  } else {
    std::fprintf(stderr, "%s: unknown option value -- %s\n", programName.c_str(), value.c_str());
    return false;
  }
  modifiers.typeGiven = true;
  return true;
}

// strtol as a 32-bit long would read it: out-of-range values saturate instead of
// wrapping, so "-N 4294967297" can never select certificate 1.
long parseDecimal32(const char* text, char** end) {
  long value = std::strtol(text, end, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return value;
}

bool applyNumber(Modifiers& modifiers, const std::string& value, const std::string& programName) {
  if (modifiers.numberGiven) {
    std::fprintf(stderr, "%s: already indicated index number\n", programName.c_str());
    return false;
  }
  char* end = nullptr;
  long number = parseDecimal32(value.c_str(), &end);
  // Trailing text is refused, since "12x" stops at the x; an empty value reads as 0 and fails the
  // lower bound.
  if (number < 1 || *end != '\0') {
    std::fprintf(stderr, "%s: invalid option value -- %s\n", programName.c_str(), value.c_str());
    return false;
  }
  modifiers.number = static_cast<int>(number);
  modifiers.numberGiven = true;
  return true;
}

bool applyAll(Modifiers& modifiers, const CommandLine& commandLine, char letter,
              const std::string& programName) {
  for (const OptionRecord& record : commandLine.options) {
    if (record.letter != letter) continue;
    const std::string& value = record.value.value();  // both modifiers require a value
    bool applied = letter == 'T' ? applyType(modifiers, value, programName)
                                 : applyNumber(modifiers, value, programName);
    if (!applied) return false;
  }
  return true;
}

}  // namespace

std::optional<Modifiers> applyModifiers(const CommandLine& commandLine,
                                        const std::string& programName, int& exitCode) {
  Modifiers modifiers;
  // With "-N 0 -T XYZ" the type error is the one printed, because the -T pass runs first.
  if (!applyAll(modifiers, commandLine, 'T', programName) ||
      !applyAll(modifiers, commandLine, 'N', programName)) {
    exitCode = 1;
    return std::nullopt;
  }
  return modifiers;
}

}  // namespace quor::certstore
