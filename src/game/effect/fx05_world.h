#pragma once
// What family 5 asks of the subsystems above the effect core: the struck objects it binds to,
// the game mode word, the player's weapon, the enemy code's own hit effect and kind counts, and
// the stage object that follows a struck object. The game's start-up installs what exists; a
// missing answer reads as absent (objects), 0 (words and counts) or not made (the enemy effect).
#include <cstdint>

#include "sdk/vu0_types.h"

struct Model;
struct CollisionBody;

// The fields of a game object that the family reads.
struct Fx05Object {
  uint8_t cls = 0;
  uint8_t kind = 0;
  uint16_t flags = 0;
  Vec4 position{0, 0, 0, 1};
  Vec4 prev_position{0, 0, 0, 1};
  int16_t yaw = 0;
  Model* model = nullptr;
  CollisionBody* body = nullptr;  // actors' background collision body, null for none
  uint8_t hit_joint_main = 0;     // the joints that hit directions 0 and 4 strike
  uint8_t hit_joint_alt = 0;
  uint32_t parent = 0;  // console address of the owner object, 0 for none
  uint8_t attack_roll = 0;
};

// The enemy kind's counts that decide whether joints 10 and 19 take a hit.
struct Fx05KindCounts {
  uint8_t joint10 = 0;
  uint8_t joint19 = 0;
};

// What the stage object that follows a struck object is handed; `variant` is its answer.
struct Fx05Follower {
  uint32_t struck = 0;  // console address
  uint32_t hit_value = 0;
  int16_t angle = 0;
  uint8_t weapon_flag = 0;
  uint8_t variant = 0;
};

struct Fx05World {
  bool (*object)(uint32_t object, Fx05Object* out) = nullptr;
  uint32_t (*game_mode_word)() = nullptr;
  // The player's part in child slot 3 is of kind 18.
  bool (*player_weapon_18)() = nullptr;
  // The enemy code's hit effect of kinds 19, 20 and 46: value = angle x 256 + roll.
  void (*enemy_hit_effect)(uint32_t struck, uint32_t value) = nullptr;
  Fx05KindCounts (*kind_counts)(uint32_t struck) = nullptr;
  // Creates the follower and hands it the record; false when none could be made.
  bool (*follower)(Fx05Follower* record) = nullptr;
};
void fx05_set_world(const Fx05World& world);
const Fx05World& fx05_world();

// Game mode bits the family reads.
inline constexpr uint32_t kGameModeRed = 0x1000000;
inline constexpr uint32_t kGameModeNoHitEffects = 0x2000000;

// The object at a console address, or false for none.
bool fx05_object(uint32_t object, Fx05Object* out);
uint32_t fx05_game_mode_word();
// The last record handed to a follower while no follower maker is installed: the record is kept
// and the follower counts as made.
const Fx05Follower& fx05_follower_kept();
