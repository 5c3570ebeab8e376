// The typing aids' dictionary, IMDic.ini beside the program: one section per constraint
// kind ("ANY", "MIDP_EMAILADDR", "MIDP_PHONENUMBER", "MIDP_URL", "NXCL_INTERNET",
// "NXCL_HANKAKU"; numeric and decimal entries have none), each with up to ten words under
// the keys "1" to "10", most used first. A missing or empty key ends a section's list.
// The file is UTF-8 text; sections and keys compare without regard to ASCII case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kImeDictionaryWords = 10;
constexpr std::size_t kImeDictionaryPathLimit = 1024;

// The section of a constraint kind, or null for a kind that neither completes nor learns.
const char* ImeDictionarySection(std::int32_t constraint);

// The dictionary beside the given program path: false when the path has no folder or
// the result would reach kImeDictionaryPathLimit units (*length then tells how long).
bool ImeDictionaryPathFor(const std::string& programPath, std::string* path, std::size_t* length);
// Builds the path beside the running program; a failure prints its line and ends the
// program with exit code 3, as a window that cannot be made does.
void ImeDictionaryInitPath();
// Points the dictionary elsewhere (tests; an empty path is the one beside the program).
void ImeDictionarySetPath(const std::string& path);
const std::string& ImeDictionaryPath();

// The words of a section in key order (stopping at the first missing or empty key).
std::vector<std::u16string> ImeDictionaryWords(const char* section);
// The first word longer than prefix that begins with it; empty when there is none.
std::u16string ImeDictionaryProposal(std::int32_t constraint, std::u16string_view prefix);
// Learns the word that ends just before position in text (the run of units after the last
// separator): it moves up one key when known, else takes the first free key or key "10".
// Prints each written entry and replaces the section in the file.
void ImeDictionaryLearn(std::int32_t constraint, std::u16string_view text, std::size_t position);

// NUL, tab, line feed, carriage return and space end a word.
bool ImeIsWordSeparator(char16_t unit);
