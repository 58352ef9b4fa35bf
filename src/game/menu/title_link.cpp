/*
 * Keeps one copy of the installed link and hands out read-only access to it.
 */
#include "game/menu/title_link.h"

namespace {
TitleLink g_link;
}  // namespace

void title_link_install(const TitleLink& link) { g_link = link; }
const TitleLink& title_link() { return g_link; }
