// The check box (class bit 0x40000, type 2, tag "CKBX", several items may be checked),
// the radio button (0x80000, type 3, "RDBT", exactly one item is chosen) and the
// implicit list (0x800000, type 7, "IMPL", choosing an item is the command itself):
// list boxes with a thin part of their own. Each class has a record of message
// handlers, key and pointer handlers, a colour scheme and soft-key labels. In the
// implicit list focus and selection always name the same item.
#pragma once

#include <cstdint>

#include "ui/widgets/wex_list_box.h"

constexpr std::int32_t kWexCheckBoxType = 2;
constexpr std::int32_t kWexRadioButtonType = 3;
constexpr std::int32_t kWexImplicitListType = 7;
constexpr std::int32_t kWexChoiceSlots = 44;

// The three classes (item, list and list box included).
void wexChoiceLists_install();

WexHandle wexCheckBox_create(std::int32_t userData);
void wexCheckBox_delete(WexHandle box);
void wexCheckBox_setHandler(std::int32_t message, WexMessageHandler handler);
void wexCheckBox_setKeyHandler(WexKeyHandler handler);
void wexCheckBox_setActiveKeyHandler(WexKeyHandler handler);
void wexCheckBox_setPointerHandler(WexPointerHandler handler);
void wexCheckBox_setProperty(std::int32_t property, std::int32_t value1, std::int32_t value2);
void wexCheckBox_paintItems(WexHandle box, std::int32_t graphics);

WexHandle wexRadioButton_create(std::int32_t userData);
void wexRadioButton_delete(WexHandle box);
void wexRadioButton_setHandler(std::int32_t message, WexMessageHandler handler);
void wexRadioButton_setKeyHandler(WexKeyHandler handler);
void wexRadioButton_setActiveKeyHandler(WexKeyHandler handler);
void wexRadioButton_setPointerHandler(WexPointerHandler handler);
void wexRadioButton_setProperty(std::int32_t property, std::int32_t value1, std::int32_t value2);
void wexRadioButton_paintItems(WexHandle box, std::int32_t graphics);

WexHandle wexImplicitList_create(std::int32_t userData);
void wexImplicitList_delete(WexHandle list);
void wexImplicitList_setHandler(std::int32_t message, WexMessageHandler handler);
void wexImplicitList_setActiveKeyHandler(WexKeyHandler handler);
void wexImplicitList_setPointerHandler(WexPointerHandler handler);
void wexImplicitList_setProperty(std::int32_t property, std::int32_t value1, std::int32_t value2);
void wexImplicitList_paintItems(WexHandle list, std::int32_t graphics);
