// romdump: lists the classes, fields and methods of the ROM image linked into this program.
#include <cstdio>

#include "vm/memory/heap.h"
#include "vm/rom/rom_dump.h"
#include "vm/support/vm_fatal.h"

int main() {
  return quor::runInExitFrame([] {
    quor::initHeap();
    quor::romDumpImage(stdout);
  });
}
