// The soft-key bar the handset draws under the application: three labels, the scroll
// and focus marks, and the touch areas of the keys and marks.
#pragma once

#include <cstdint>

// Bad arguments end the VM with platform error 3, exhausted work memory with 2.
std::int32_t RkSoftLabelSet(const char16_t* text, std::int32_t length, std::int32_t key);
void RkSoftLabelsReset();
// Bit 1: something above; bit 2: something below.
void RkSoftkeySetScrollState(std::int32_t bits);
void RkSoftkeySetFocusState(std::int32_t bits);
void RkSoftkeyPaint();
std::int32_t RkSoftkeyCount();
// The label mask (bit k - 1 for key k).
std::int32_t RkSoftLabelMask();
