// Builds the string_conversion fuzzer's entry point into the replay test under its own name.
#define LLVMFuzzerTestOneInput replay_string_conversion
#include "../fuzz/string_conversion_fuzzer.cpp"
