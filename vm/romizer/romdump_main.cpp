// romdump: lists the classes, fields and methods of the ROM image linked into this program.
#include <cstdio>

#include "vm/heap.h"
#include "vm/rom_dump.h"
#include "vm/vm_fatal.h"

int main() {
  return quor::runInExitFrame([] {
    quor::initHeap();
    quor::romDumpImage(stdout);
  });
}
