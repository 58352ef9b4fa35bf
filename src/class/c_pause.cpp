/*
 * Sets or clears bits of one pause source, then rebuilds the freeze word from all four, so a bit
 * cleared in one source stays frozen while another still holds it.
 */
#include "class/c_pause.h"

#include "diag/dbg_output.h"

namespace {

void write(uint32_t source, uint32_t bits, bool set) {
  if (source >= kPauseSourceCount) {
    DbgReportOnce("c_pause", __LINE__);  // no such source
    return;
  }
  uint32_t& s = g_System.freeze[1 + source];
  s = set ? (s | bits) : (s & ~bits);
  g_System.freeze[0] =
      g_System.freeze[1] | g_System.freeze[2] | g_System.freeze[3] | g_System.freeze[4];
}

}  // namespace

void pause_source_set(uint32_t source, uint32_t bits) { write(source, bits, true); }
void pause_source_clear(uint32_t source, uint32_t bits) { write(source, bits, false); }
