/*
 * Stores copies of the game layer's hook table and skip-draw callback; an unset callback reads as
 * not skipped.
 */
#include "class/c_system_hooks.h"

namespace {
SysGameHooks g_hooks;
SysSkipDrawFn g_skip_draw = nullptr;
}  // namespace

void sys_set_game_hooks(const SysGameHooks& hooks) { g_hooks = hooks; }
const SysGameHooks& sys_game_hooks() { return g_hooks; }

void sys_set_skip_draw_hook(SysSkipDrawFn fn) { g_skip_draw = fn; }
bool sys_skip_draw() { return g_skip_draw && g_skip_draw(); }
