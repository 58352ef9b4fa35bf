/*
 * Holds one table of callbacks and passes the extras screens' sound, music, message and flag
 * requests through it. Installing copies the whole table, replacing the former one. An unset entry
 * makes a command do nothing and a query answer false or 0.
 */
#include "game/menu/extras_link.h"

ExtraModeBytes g_ExtraModeBytes;

namespace {
ExtrasLink g_link;
}  // namespace

void extras_link_install(const ExtrasLink& link) { g_link = link; }
const ExtrasLink& extras_link() { return g_link; }

namespace extras {

void sound(uint32_t id) {
  if (g_link.sound) g_link.sound(id);
}
void music(uint32_t command, int32_t volume, int32_t file) {
  if (g_link.music) g_link.music(command, volume, file);
}
void message_open(int32_t message, uint32_t window_flags) {
  if (g_link.message_open) g_link.message_open(message, window_flags);
}
void message_open_bank2(int32_t message, uint32_t window_flags) {
  if (g_link.message_open_bank2) g_link.message_open_bank2(message, window_flags);
}
// Without the callback a message counts as closed, so states waiting for it go on.
bool message_active() { return g_link.message_active && g_link.message_active() != 0; }
int32_t message_choice() { return g_link.message_choice ? g_link.message_choice() : 0; }
bool game_flag(int32_t n) { return g_link.game_flag && g_link.game_flag(n); }

}  // namespace extras
