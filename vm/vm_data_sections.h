// VM-run globals live in two linker sections so that every VM run can start from
// the state the program file holds: "vmdata" for initialised data (copied back from
// a pristine copy taken before the first run) and "vmbss" for zero-initialised data
// (zeroed before each run). Tag every mutable VM global with one of these.
#pragma once

#define VM_DATA __attribute__((section("vmdata"), used))
#define VM_BSS __attribute__((section("vmbss"), used))
