// Where the handset's keys lie on the keypad picture, in the order hits are searched.
#pragma once

#include <QSize>

struct KeypadKey {
  int code;  // the handset key it sends
  int left, top, right, bottom;  // skin pixels; right and bottom exclusive
  const char* label;
};

inline constexpr KeypadKey kKeypadLayout[] = {
    {113, 31, 5, 99, 23, "SOFT1"}, {115, 101, 5, 179, 23, "MENU"}, {114, 181, 5, 249, 23, "SOFT2"},
    {122, 0, 33, 52, 54, "F1"},     {123, 228, 33, 280, 54, "F2"},   {137, 0, 63, 52, 84, "CLR"},
    {19, 228, 63, 280, 84, "POWER"}, {42, 68, 33, 109, 54, "↖"},      {38, 109, 34, 169, 53, "↑"},
    {41, 170, 33, 210, 54, "↗"},     {37, 68, 54, 108, 74, "←"},      {13, 109, 53, 170, 75, "SEL"},
    {39, 172, 54, 212, 74, "→"},     {44, 68, 74, 109, 95, "↙"},      {40, 109, 76, 169, 95, "↓"},
    {43, 170, 74, 210, 95, "↘"},     {97, 51, 105, 108, 122, "1"},    {98, 111, 105, 168, 122, "2"},
    {99, 171, 105, 228, 122, "3"},   {100, 51, 125, 108, 142, "4"},   {101, 111, 125, 168, 142, "5"},
    {102, 171, 125, 228, 142, "6"},  {103, 51, 145, 108, 162, "7"},   {104, 111, 145, 168, 162, "8"},
    {105, 171, 145, 228, 162, "9"},  {106, 51, 165, 108, 182, "*"},   {96, 111, 165, 168, 182, "0"},
    {95, 171, 165, 228, 182, "#"},
};
static_assert(sizeof(kKeypadLayout) / sizeof(kKeypadLayout[0]) == 28);

// Large enough for every rectangle above.
inline constexpr QSize kKeypadSkinSize(281, 190);
