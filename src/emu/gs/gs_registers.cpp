/*
 * Formats four register types as one line of text each, reading the fields through their
 * accessors, so the text shows decoded values and not bit positions.
 */
#include "emu/gs/gs_registers.h"

#include <cstdio>

std::string GsPrim::describe() const {
  char buf[128];
  // GsPrimType is a scoped enum, which is not promoted to a number in a variadic call, hence the
  // cast; bools are promoted to int and match %d.
  std::snprintf(buf, sizeof buf,
                "PRIM prim:%u iip:%d tme:%d fge:%d abe:%d aa1:%d fst:%d ctxt:%u fix:%d",
                unsigned(prim()), iip(), tme(), fge(), abe(), aa1(), fst(), ctxt(), fix());
  return buf;
}

std::string GsTex0::describe() const {
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "TEX0 tbp0:%u tbw:%u psm:%u tw:%u th:%u tcc:%d tfx:%u cbp:%u cpsm:%u csm:%d "
                "csa:%u cld:%u",
                tbp0(), tbw(), psm(), tw(), th(), tcc(), tfx(), cbp(), cpsm(), csm(), csa(), cld());
  return buf;
}

std::string GsBitbltbuf::describe() const {
  char buf[128];
  std::snprintf(buf, sizeof buf, "BITBLTBUF sbp:%u sbw:%u spsm:%u dbp:%u dbw:%u dpsm:%u", sbp(),
                sbw(), spsm(), dbp(), dbw(), dpsm());
  return buf;
}

std::string GifTag::describe() const {
  char buf[128];
  // nreg() is printed decoded, so a zero field shows as 16.
  std::snprintf(buf, sizeof buf,
                "GIFTAG nloop:%u eop:%d pre:%d prim:%x flg:%u nreg:%u regs:%016llx", nloop(), eop(),
                pre(), prim(), unsigned(flg()), nreg(), static_cast<unsigned long long>(hi));
  return buf;
}
