/*
 * Keeps one copy of the installed WarpLink for the warp code to call through.
 */
#include "game/menu/warp_link.h"

namespace {
WarpLink g_link;
}  // namespace

void warp_link_install(const WarpLink& link) { g_link = link; }
const WarpLink& warp_link() { return g_link; }
