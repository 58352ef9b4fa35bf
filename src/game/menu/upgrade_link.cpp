/*
 * Keeps one copy of the installed UpgradeLink; the screen reads its callbacks through it.
 */
#include "game/menu/upgrade_screen.h"

namespace {
UpgradeLink g_link;
}  // namespace

void upgrade_link_install(const UpgradeLink& link) { g_link = link; }
const UpgradeLink& upgrade_link() { return g_link; }
