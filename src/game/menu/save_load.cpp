/*
 * Holds the save record and hands out the file buffers in console static memory. save_buffers
 * carves them on first use and again when the static generation changes; the address and clear
 * functions go through it, so they follow the current buffers.
 */
#include "game/menu/save_load.h"

#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"

SaveLoadRecord g_SaveLoad;

namespace {
SaveFileBuffers* g_buffers = nullptr;
uint32_t g_buffers_generation = 0;
}  // namespace

SaveFileBuffers& save_buffers() {
  if (!g_buffers || g_buffers_generation != emu::console_static_generation()) {
    g_buffers = emu::console_static<SaveFileBuffers>(1);
    g_buffers_generation = emu::console_static_generation();
    if (!g_buffers) {
      // The static region is full: transfers through these buffers then fail as bad buffers.
      DbgReportOnce("save_load", __LINE__);
      // Stays in use until the generation changes, when carving is tried again.
      static SaveFileBuffers fallback;
      g_buffers = &fallback;
    }
  }
  return *g_buffers;
}

uint32_t save_buffers_addr() {
  SaveFileBuffers& b = save_buffers();
  // Gives 0 for buffers outside console memory, which have no console address.
  return emu::is_console_ptr(&b) ? emu::to_addr(&b) : 0;
}

void save_buffers_clear() { save_buffers() = SaveFileBuffers{}; }
