#pragma once
// em13 (kind codes 0x13, 0x14 and 0x2e): armed warriors whose bodies are separate pieces. They
// guard against blows, throw their weapon, fight with two-part and chained attacks, and while
// their master (class 2, kind 0x19) lives a killing blow only makes them fall apart: the pieces
// scatter and lie until the master raises them, then fly back together with full hit points.
// Kind 0x13 also has a scripted entrance in which its pieces fly together at a fixed place.
#include <cstdint>

#include "class/c_model_ops.h"
#include "sdk/vu0_types.h"

struct GameObject;

inline constexpr uint8_t kEm13Kind = 0x13, kEm14Kind = 0x14, kEm2eKind = 0x2e;
inline constexpr uint8_t kEm13MasterKind = 0x19;
inline constexpr uint8_t kEm13WeaponPart = 0xd1, kEm13BoltPart = 0xc1;
inline constexpr uint32_t kEm13Joints = 23;
inline constexpr uint32_t kEm13Layers = 5;

// kind_bits: the warrior's form.
inline constexpr uint8_t kEm13Whole = 1, kEm13InPieces = 2, kEm13Raised = 3;
// The master's forms in which every warrior dies.
inline constexpr uint8_t kEm13MasterEndA = 4, kEm13MasterEndB = 5;

// A translucent texture layer on one model part (the pass node the model drawing reads).
struct Em13Layer {
  ModelPartNode node;
  uint32_t tex0[2];
  uint32_t alpha[2];
  uint32_t colour;
  float scroll;
};
static_assert(sizeof(Em13Layer) == 32);

// The kind's block at kind_work.
struct Em13Work {
  Mat4 saved_matrix[kEm13Joints];
  float saved_position[kEm13Joints][3];
  float piece_position[kEm13Joints][3];
  float piece_velocity[kEm13Joints][3];
  Em13Layer layers[kEm13Layers];
  float piece_gravity;
  uint16_t revive_count;
  uint8_t route_hold;
  uint8_t fast_throw;  // the running throw is the fast one
  uint8_t fx_count;    // how often the aura effects were made
  uint8_t layer_count;
  uint8_t pad[2];
};

void em13_init(GameObject* enemy);
void em13_main(GameObject* enemy);
// Kind 0x13's extra routine: the scripted entrance, run while an event holds the enemy.
void em13_entrance(GameObject* enemy);
// The aura an event's end makes again, counted; start-up installs it for the object layer.
void em13_event_reset(GameObject* enemy);
// The block of a warrior (null for another object).
Em13Work* em13_work(GameObject* enemy);
// The master, when one is in the world.
GameObject* em13_master();

// The rules the main runs, open to the tests.
// -1 a clash or a guarded hit, 1 the hit took over, 0 nothing (or a hit that only pushed).
int32_t em13_hit_step(GameObject* enemy);
void em13_think(GameObject* enemy);
void em13_choose(GameObject* enemy);
void em13_draw_cb(GameObject* enemy);
// The guard window of the kind at the difficulty.
int32_t em13_guard_window(uint8_t kind, uint8_t difficulty);
