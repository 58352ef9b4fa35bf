#pragma once
// The nine companion kinds' routines and the hit-reaction steps the shared main calls.
#include <cstdint>

struct GameObject;

void sb00_init(GameObject* o);
void sb00_main(GameObject* o);
void sb01_init(GameObject* o);
void sb01_main(GameObject* o);
void sb02_init(GameObject* o);
void sb02_main(GameObject* o);
void sb03_init(GameObject* o);
void sb03_main(GameObject* o);
void sb04_init(GameObject* o);
void sb04_main(GameObject* o);
void sb05_init(GameObject* o);
void sb05_main(GameObject* o);
void sb06_init(GameObject* o);
void sb06_main(GameObject* o);
void sb07_init(GameObject* o);
void sb07_main(GameObject* o);
void sb08_init(GameObject* o);
void sb08_main(GameObject* o);

// A received hit: the grab attempt first (true: the player grabbed the character), then the
// guard chance (true: guard state 5) or the reaction state.
bool sb_grab_try(GameObject* o);
bool sb_guard_chance(GameObject* o);
void sb_hit_react(GameObject* o);
// The carrying mode the flying companion keeps on the player (3: it carries the orbs).
uint8_t sb06_player_mode(GameObject* player);
// The duel opponent (kind 3, variant 1) whose weapon struck the player takes the low byte of its
// duel guard window as its own guard window.
void sb03_duel_guard_window_copy(GameObject* companion);
// Kind sb00's part of the idle reset: its running sequence stops.
void sb00_seq_stop(GameObject* o);
