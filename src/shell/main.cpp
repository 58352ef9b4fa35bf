// Program entry. The game's start-up, window and main loop are not built yet: the program
// shows the emulated memory map, as the real entry does, and ends.
#include <cstdio>

#include "diag/dbg_output.h"
#include "emu/memory/memory_map.h"

int main() {
  for (const emu::MemRegionInfo& r : emu::kMemRegions) {
    DbgPrintf("memory %-8s 0x%08x - 0x%08x (%u KB)\n", r.name, r.base, r.base + r.size - 1,
              r.size / 1024);
  }
  std::fprintf(stderr, "vdr3: the game loop is not built yet (see README, \"Not built yet\").\n");
  return 0;
}
