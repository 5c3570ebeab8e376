// The CVCL SVG image stub. SVG is not rendered: the application's data is a small text
// that describes a dummy image ("[Dummy SVG]", "width=", "height=", "error=" lines), a
// placeholder box with "<SVG>" is drawn where the image would be, and the 3×3 user
// transform built with pan, rotate and zoom is kept so that coordinate conversions
// behave. Images are named by small handles, never by address: an int that names no
// image is refused, not followed.
#pragma once

#include <cstdint>

struct GfxContext;

struct SvgDummyImage {
  std::int32_t width, height;
  float transform[9];  // row order, initially the identity
  std::int32_t error;  // the simulated error, kept for the later calls
};

// What a developer answers to the question of error value 7 (Yes, No, Cancel).
enum SvgDeveloperAnswer : std::int32_t { kSvgAnswerYes = 6, kSvgAnswerNo = 7, kSvgAnswerCancel = 2 };
// Asks with a caption, a text and Yes, No and Cancel buttons. Without one installed the
// question cannot be shown, which counts as neither Yes nor Cancel.
using SvgDeveloperQuestion = std::int32_t (*)(const char* caption, const char* text);
void SvgSetDeveloperQuestion(SvgDeveloperQuestion question);

// PFSVGImageCreate: the image's handle, or -1 with *error set: -1 out of memory (also
// data of 512 bytes or more), -2 format error, -4 interrupted.
std::int32_t RkCvclSvgImageCreate(const std::uint8_t* data, std::int32_t length, std::int32_t* error);
void RkCvclSvgImageDelete(std::int32_t image);
// Error value 5: -1; 6: -3; otherwise the placeholder at (x, y) and 0 (-1 for no image).
std::int32_t RkCvclSvgImageDraw(std::int32_t image, GfxContext* context, std::int32_t x, std::int32_t y);
std::int32_t RkCvclSvgImageGetViewportWidth(std::int32_t image);
std::int32_t RkCvclSvgImageGetViewportHeight(std::int32_t image);
// Error value 3: -1; 4: -3; otherwise stores both and 0.
std::int32_t RkCvclSvgImageSetViewportSize(std::int32_t image, std::int32_t width, std::int32_t height);
// M becomes T(tx, ty) × M.
void RkCvclSvgImagePan(std::int32_t image, float tx, float ty);
// M becomes T(cx, cy) × R(angle degrees) × T(−cx, −cy) × M.
void RkCvclSvgImageRotate(std::int32_t image, float angle, float cx, float cy);
// M becomes S(s) × M.
void RkCvclSvgImageZoom(std::int32_t image, float s);
void RkCvclSvgImageResetUserTransform(std::int32_t image);
// The integers as floats; the transform is not applied.
void RkCvclSvgImageToUserSpace(std::int32_t image, std::int32_t x, std::int32_t y, float* fx, float* fy);
// Through the first two rows of M, each truncated toward zero.
void RkCvclSvgImageToViewportSpace(std::int32_t image, float fx, float fy, std::int32_t* x, std::int32_t* y);
// The image behind a handle; null for none.
const SvgDummyImage* SvgDummyImageOf(std::int32_t image);
