// libmng as a shared library: its header declares the chunk writer and chunk access only
// when told that the library is used as one. libjpeg's header, which it includes, needs
// FILE first.
#pragma once

#include <cstdio>

#ifndef MNG_USE_SO
#define MNG_USE_SO
#endif
#include <libmng.h>
