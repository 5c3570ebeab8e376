// The LCD frame record belongs to the platform layer, which hands it to the graphics engine.
#pragma once

#include "vm/platform/LcdFrameDescriptor.h"
