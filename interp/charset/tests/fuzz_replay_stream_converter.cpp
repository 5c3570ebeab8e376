// Builds the stream_converter fuzzer's entry point into the replay test under its own name.
#define LLVMFuzzerTestOneInput replay_stream_converter
#include "../fuzz/stream_converter_fuzzer.cpp"
