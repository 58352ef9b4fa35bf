#pragma once
// What em17's units share among themselves: the program's tables, the damage model, the think
// and its probes, and the small helpers of their steps. em18 runs the same routines.
#include <cstdint>

#include "game/special/em17.h"
#include "game/special/kind_program.h"

struct GameObject;
struct EnemyObject;
struct Vec4;

inline constexpr uint16_t kEm17AreaArena = 0x70b, kEm17AreaTower = 0x911;
inline constexpr uint32_t kEm17BrokenFlag = 755;  // + part

// The program em17.cpp puts together from the tables below.
const KindProgram& em17_program();

// ---- Shared helpers ----

uint8_t em17_difficulty();
bool em17_in_area(uint16_t area);
bool em17_part_broken(const Em17Work* w, uint32_t part);
// The part's hit points at the start, by area and difficulty.
int16_t em17_part_start_hp(uint32_t part);
// The sequence whose motion-table entry is `entry` played from its first entry.
void em17_play(EnemyObject* enemy, uint32_t entry, bool no_blend = false);
// A sound at a point (kept for the sound's lifetime).
void em17_sound_at(uint32_t id, const Vec4& point);
// Sphere 1's two forms.
void em17_sphere_large(EnemyObject* enemy);
void em17_sphere_small(EnemyObject* enemy);
// The target's hit-state word (the character block's for the player).
uint32_t em17_target_hit_state(const GameObject* target);
// The horizontal distance.
float em17_hdist(const Vec4& a, const Vec4& b);
// The turn toward target_angle by at most step this frame.
void em17_turn_to_target(EnemyObject* enemy, int32_t step);

// ---- Damage and the action state ----

// 1 when a reaction started this frame.
int32_t em17_hit_handler(EnemyObject* enemy);
bool em17_damage(EnemyObject* enemy);
// The hit on one part with its row (model parts A and B, the effect joint).
bool em17_part_hit(EnemyObject* enemy, uint32_t part, uint32_t model_a, uint32_t model_b,
                   uint32_t joint);
uint8_t em17_reaction_class(EnemyObject* enemy);
bool em17_facing_test(const GameObject* enemy, const GameObject* player);
bool em17_stagger_test(EnemyObject* enemy, uint32_t part);
// The ground burst tables.
enum class Em17Burst : uint8_t { kCrackRear, kCrackFront, kBreakRear, kBreakFront };
void em17_ground_burst(EnemyObject* enemy, uint32_t joint, Em17Burst table);
// The frames em17 lies stunned, by difficulty and hit-point band (at most 300).
uint16_t em17_down_time(const EnemyObject* enemy);

inline constexpr uint32_t kEm17Actions = 36;
extern const KindStep Em17Actions[kEm17Actions];

// ---- Think and movement ----

inline constexpr uint32_t kEm17ThinkModes = 8;
extern const KindStep Em17Think[kEm17ThinkModes];
extern const KindStep Em17ThinkSub[2];
extern const KindStep Em17State0[3];
extern const KindStep Em17State1[6];
extern const KindStep Em17State4[3];

bool em17_wall_probe(EnemyObject* enemy, uint32_t side);
bool em17_throw_probe(EnemyObject* enemy, uint32_t mode);
GameObject* em17_shard_find(EnemyObject* enemy);
bool em17_late_test(EnemyObject* enemy);
enum class Em17Chance : uint8_t { kBackStomp, kMaskC, kMaskD };
bool em17_chance(Em17Chance mask);
bool em17_back_try(EnemyObject* enemy);
// The chain counter-attack when the player's chain holds em17: true when it was chosen.
bool em17_throw_choice(EnemyObject* enemy);
void em17_think_fight(EnemyObject* enemy);
bool em17_think_band(EnemyObject* enemy);
bool em17_think_special(EnemyObject* enemy, uint32_t band);
bool em17_think_near(EnemyObject* enemy);
bool em17_think_mid(EnemyObject* enemy);

// Free shards (class 4, kind 0xf5, variant 0) near joints 12 and 15 are smashed into new sets.
void em17_shard_smash(EnemyObject* enemy);
// The same about the player's joint 0, within 150.
void em17_shard_smash2(EnemyObject* enemy, GameObject* player);

// ---- Attacks ----

inline constexpr uint32_t kEm17Attacks = 10;
extern const KindStep Em17State2[kEm17Attacks];
// target_angle becomes the heading from the joint to the target.
void em17_face_joint(EnemyObject* enemy, uint32_t joint);
// The weapon (child 0) dealt a hit this frame.
bool em17_weapon_hit(EnemyObject* enemy);
// The two rushes (sub-states 0 and 8).
void em17_rush(EnemyObject* enemy);
void em17_glow_rush(EnemyObject* enemy);
// The target held against a wall ahead of em17: pin_frames and pinned.
void em17_pin_test(EnemyObject* enemy);
// The orb attack's three sprite records: bound to effect bank 22 at init, spun and handed to the
// per-frame sprite list each frame of the attack; both do nothing while the bank is missing.
void em17_trail_setup(EnemyObject* enemy);
void em17_trail_step(EnemyObject* enemy);
// The interaction step a counter-throw runs on the player; 1 when it ends.
int32_t em17_throw_step(GameObject* player);
