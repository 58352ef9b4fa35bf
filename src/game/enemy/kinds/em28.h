#pragma once
// em28 (kind codes 0x28 and 0x33): a blade fighter on foot with a guard part, motion attacks and
// chains, a leap, a lunge, a thrown blade and a spin that drives it across the floor. It appears
// standing, growing in, growing straight into a spin or out of an ambush; kind 0x33 thinks by
// rules of its own and keeps to its ledges in areas 0x0d04 and 0x0d08.
#include <cstdint>

struct GameObject;

inline constexpr uint8_t kEm28Kind = 0x28, kEm33Kind = 0x33;
inline constexpr uint8_t kEm28WeaponDrawn = 0x1;  // kind_bits
inline constexpr uint32_t kEm28GuardPart = 216, kEm33GuardPart = 219;
inline constexpr uint32_t kEm28BladePart = 217, kEm28ThrownPart = 218;
inline constexpr uint32_t kEm28SpinMesh = 14;  // model part shown while the spin winds up

// The kind work, at the front of the enemy's extra work.
struct Em28KindWork {
  uint16_t think_count;  // think frames of modes 1-3, modulo 0x8000
  uint16_t pad;
};
// The enemy's kind work; a zeroed stand-in (reported once) for an enemy without extra work.
Em28KindWork& em28_kw(GameObject* enemy);

void em28_init(GameObject* enemy);
void em28_main(GameObject* enemy);
void em28_draw_cb(GameObject* enemy);
// Draws the model scaled by the enemy's scale vector; the main undoes it the next frame.
void em28_extra_cb(GameObject* enemy);
uint8_t em28_strike_cb(GameObject* enemy);
// 1 a hit took over, -1 the guard or a guarded volume took it, 0 nothing.
int32_t em28_hit_step(GameObject* enemy);

// Think.
void em28_think_start(GameObject* enemy);
void em28_think(GameObject* enemy);
// 1 when it wrote the state word itself.
int32_t em28_sight_step(GameObject* enemy);
void em28_think_near(GameObject* enemy);
void em28_think_far(GameObject* enemy);
void em28_think_drawn(GameObject* enemy);
void em33_think(GameObject* enemy);

// State routines and the kind's own steps.
void em28_state_stand(GameObject* enemy);   // states 0, 6, 7, 8
void em28_state_walk(GameObject* enemy);    // state 1
void em28_state_attack(GameObject* enemy);  // state 2
void em28_state_react(GameObject* enemy);   // state 3
void em28_state_appear(GameObject* enemy);  // state 4
void em28_state_draw(GameObject* enemy);    // state 5
void em28_spin(GameObject* enemy);
void em28_spin_b(GameObject* enemy);
void em28_spin_route(GameObject* enemy);
void em28_leap(GameObject* enemy);
void em28_lunge(GameObject* enemy);
void em28_throw(GameObject* enemy);
void em28_appear_grow(GameObject* enemy);
void em28_appear_spin(GameObject* enemy);
void em28_ambush(GameObject* enemy);
void em28_draw_weapon(GameObject* enemy);

// What the files share: the spinning-blade part with its key, and model part 14 shown or hidden.
void em28_blade_part(GameObject* enemy, uint8_t key);
void em28_spin_mesh(GameObject* enemy, bool shown);
// The controller's posture-hold flag 0x2.
void em28_hold_posture(GameObject* enemy, bool on);
