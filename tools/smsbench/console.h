// smsbench's command loop: "TX kind file", "RX ON|OFF|LOOPBACK", "AUTO", "END".
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class BenchServer;
class AutoTest;

// Splits a console line at blanks and tabs into at most five words; the fifth
// takes the rest of the line.
std::vector<std::string> BenchSplitWords(const std::string& line);

// Reads commands from input until "END" or the end of input.
void BenchRunConsole(std::FILE* input, BenchServer& server, AutoTest& autoTest);
