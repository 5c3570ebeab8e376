// FluidSynth, for the sound chip's synthesiser: opened when the first voice that needs
// it is made. The makers and finders fail with a null pointer, the calls that answer
// FLUID_OK (0) or an id with FLUID_FAILED (-1); no voice sounds without it.
#include "vm/platform/lazylib/lazy_stub.inc"

LAZY_LIBRARY fluidsynth, "libfluidsynth.so.3", "MIDI and tones cannot be synthesised"
LAZY_SYMBOL delete_fluid_synth
LAZY_SYMBOL fluid_set_log_function
LAZY_SYMBOL fluid_settings_setint, -1
LAZY_SYMBOL fluid_settings_setnum, -1
LAZY_SYMBOL fluid_synth_add_sfont, -1
LAZY_SYMBOL fluid_synth_all_notes_off, -1
LAZY_SYMBOL fluid_synth_all_sounds_off, -1
LAZY_SYMBOL fluid_synth_bank_select, -1
LAZY_SYMBOL fluid_synth_cc, -1
LAZY_SYMBOL fluid_synth_channel_pressure, -1
LAZY_SYMBOL fluid_synth_get_active_voice_count
LAZY_SYMBOL fluid_synth_get_cc, -1
LAZY_SYMBOL fluid_synth_get_sfont_by_id
LAZY_SYMBOL fluid_synth_key_pressure, -1
LAZY_SYMBOL fluid_synth_noteoff, -1
LAZY_SYMBOL fluid_synth_noteon, -1
LAZY_SYMBOL fluid_synth_pitch_bend, -1
LAZY_SYMBOL fluid_synth_program_change, -1
LAZY_SYMBOL fluid_synth_remove_sfont, -1
LAZY_SYMBOL fluid_synth_set_channel_type, -1
LAZY_SYMBOL fluid_synth_sfload, -1
LAZY_SYMBOL fluid_synth_sysex, -1
LAZY_SYMBOL fluid_synth_write_float, -1
LAZY_SYMBOL new_fluid_settings
LAZY_SYMBOL new_fluid_synth
