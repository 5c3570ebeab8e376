// libmng, for the MNG animation player and encoder: opened at the first MNG played or
// written. mng_initialize fails with a null handle, the calls that answer an
// mng_retcode with 1 (MNG_OUTOFMEMORY, never MNG_NOERROR), the status and user-data
// reads with 0.
#include "vm/platform/lazylib/lazy_stub.inc"

LAZY_LIBRARY mng, "libmng.so.1", "no MNG animation can be played or written"
LAZY_SYMBOL mng_cleanup, 1
LAZY_SYMBOL mng_create, 1
LAZY_SYMBOL mng_display, 1
LAZY_SYMBOL mng_display_freeze, 1
LAZY_SYMBOL mng_display_reset, 1
LAZY_SYMBOL mng_display_resume, 1
LAZY_SYMBOL mng_get_userdata
LAZY_SYMBOL mng_initialize
LAZY_SYMBOL mng_putchunk_idat, 1
LAZY_SYMBOL mng_putchunk_iend, 1
LAZY_SYMBOL mng_putchunk_ihdr, 1
LAZY_SYMBOL mng_read, 1
LAZY_SYMBOL mng_set_bgcolor, 1
LAZY_SYMBOL mng_set_canvasstyle, 1
LAZY_SYMBOL mng_set_storechunks, 1
LAZY_SYMBOL mng_set_usebkgd, 1
LAZY_SYMBOL mng_setcb_closestream, 1
LAZY_SYMBOL mng_setcb_errorproc, 1
LAZY_SYMBOL mng_setcb_getcanvasline, 1
LAZY_SYMBOL mng_setcb_gettickcount, 1
LAZY_SYMBOL mng_setcb_openstream, 1
LAZY_SYMBOL mng_setcb_processheader, 1
LAZY_SYMBOL mng_setcb_readdata, 1
LAZY_SYMBOL mng_setcb_refresh, 1
LAZY_SYMBOL mng_setcb_settimer, 1
LAZY_SYMBOL mng_setcb_writedata, 1
LAZY_SYMBOL mng_status_running
LAZY_SYMBOL mng_write, 1
