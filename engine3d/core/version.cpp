// Build identification.
#include "backend.h"
#include "lumi3d/lumi3d_api.h"

extern "C" {
// Asks the linked back end's traits, so the number differs per build.
int32_t Util3D_getVersion(void) { return l3d::backend::traits().version; }
int32_t Util3D_getBuildNo(void) { return 0; }
}
