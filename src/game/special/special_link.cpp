/*
 * Holds the one link table that the special area's code calls through.
 */
#include "game/special/special_link.h"

namespace {
SpecialLink g_link;
}  // namespace

void special_link_install(const SpecialLink& link) { g_link = link; }
const SpecialLink& special_link() { return g_link; }
