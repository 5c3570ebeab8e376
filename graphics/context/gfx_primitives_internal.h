// What the primitive files share: the draw test and the scoped solid stroke of fills.
#pragma once

#include "graphics/context/gfx_context.h"

bool gfxCanDraw();

// Forces the solid stroke for one fill and restores the caller's style.
class GfxSolidStroke {
 public:
  explicit GfxSolidStroke(GfxContext* context) : context_(context), saved_(context->strokeStyle) {
    context->strokeStyle = kGfxStrokeSolid;
  }
  ~GfxSolidStroke() { context_->strokeStyle = saved_; }
  GfxSolidStroke(const GfxSolidStroke&) = delete;
  GfxSolidStroke& operator=(const GfxSolidStroke&) = delete;

 private:
  GfxContext* context_;
  std::int32_t saved_;
};
