// ALSA, for the sound chip's "alsa" sink: opened when that sink is first opened. The calls
// fail with -ENODEV (-19); snd_strerror answers with a text of its own.
#include "vm/platform/lazylib/lazy_stub.inc"

LAZY_LIBRARY asound, "libasound.so.2", "the alsa sound sink cannot be opened"
  .pushsection .rodata.quor_lazy, "a", @progbits
.Lno_alsa:
  .asciz "the ALSA library is not installed"
  .popsection
LAZY_SYMBOL snd_pcm_close, -19
LAZY_SYMBOL snd_pcm_drain, -19
LAZY_SYMBOL snd_pcm_open, -19
LAZY_SYMBOL snd_pcm_recover, -19
LAZY_SYMBOL snd_pcm_set_params, -19
LAZY_SYMBOL snd_pcm_writei, -19
LAZY_SYMBOL snd_strerror, .Lno_alsa
