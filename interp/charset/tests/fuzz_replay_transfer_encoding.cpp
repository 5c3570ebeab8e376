// Builds the transfer_encoding fuzzer's entry point into the replay test under its own name.
#define LLVMFuzzerTestOneInput replay_transfer_encoding
#include "../fuzz/transfer_encoding_fuzzer.cpp"
