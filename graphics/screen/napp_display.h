// What the graphics engine uses of the application manager's display: the screen
// layouts and their off-screen surfaces (the virtual screen), the display mode, the
// touch areas and the platform-error exit. The application manager implements these;
// until it does, napp_display_standin.cpp serves programs and tests.
#pragma once

#include <cstdint>

struct GfxSurface;

// The display start and stop: graphics start, screen graphics, the two virtual screens.
void NAppDisplayStart();
void NAppDisplayStop();
// The virtual screen of the current layout: its size + 16 each way (the exact size
// when that cannot be had); none before the display start.
GfxSurface* NAppDisplayGetOffscreen();
void NAppDisplayGetScreenSize(std::int32_t* width, std::int32_t* height);
std::int32_t NAppDisplayGetLayoutWidth();
// At least the status strip height + 30.
std::int32_t NAppDisplayGetLayoutHeight();
// The visible display area given to the application.
std::int32_t NAppDisplayGetWidth();
std::int32_t NAppDisplayGetHeight();
// The height the application area has in a mode (1 full screen, 0 with the soft keys),
// whatever mode is shown now: what a canvas that is not shown yet will get.
std::int32_t NAppDisplayGetHeightForMode(std::int32_t mode);
// 1 full screen, 0 with the soft-key area.
std::int32_t NAppDisplayGetMode();
void NAppDisplaySetMode(std::int32_t displayableKind, std::int32_t mode);
std::int32_t NAppDisplayGetDisplayableKind();
std::int32_t NAppDisplaySelectLayout(std::int32_t width, std::int32_t height);
void NAppDisplayRotateEnd();
// Around the set-up of an OpenGL ES surface: rotation requests wait until the unlock.
void NAppDisplayLockRotation();
void NAppDisplayUnlockRotation();
void NAppVmSetTouchArea(std::int32_t area, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
// Logs "ALERT: Platform API error: %d" and leaves the running VM; does not return.
[[noreturn]] void DmAbortOnPlatformError(std::int32_t code);
