#include "vm/platform/lazylib/lazy_stub.inc"

LAZY_LIBRARY absent, "libquor_not_installed.so.0", "nothing absent can be done"
LAZY_SYMBOL lazy_absent_open, 7
LAZY_SYMBOL lazy_absent_pointer
