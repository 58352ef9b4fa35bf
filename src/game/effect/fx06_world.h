#pragma once
// What the orbs read and write of the objects above the effect system: the player who draws
// orbs in and takes them, the absorbing enemies and stage objects that store them, and the
// counters of the score and challenge modes. The game's start-up installs these routines; a
// missing one reads as no player, no object, or a call that does nothing.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct Model;

inline constexpr uint8_t kFx06EnemyClass = 2;
inline constexpr uint8_t kFx06StageClass = 5;
inline constexpr uint16_t kFx06ObjectGoing = 0x18;

struct Fx06Player {
  Vec4 position{0, 0, 0, 1};
  Model* model = nullptr;
  uint8_t kind = 0;  // character kind
  int32_t hp = 0, hp_max = 0;
  uint32_t flags = 0;        // 0x1 lock-on held, 0x80 special mode
  bool drawing = false;      // the power state draws orbs in this frame
  uint32_t lock_target = 0;  // console address of the locked object, 0 for none
  uint8_t stock = 0;
  int32_t gauge_max = 0, gauge_need = 0;  // the weapon gauges' full size and what they lack
};

// An object that releases or absorbs orbs. The orb counts (8 bytes: types 0-3, small then
// large) are an enemy's drop counts or a stage object's store; null when it keeps none.
struct Fx06Object {
  uint8_t cls = 0, kind = 0;
  uint16_t flags = 0;
  int16_t yaw = 0;
  Vec4 position{0, 0, 0, 1};
  Model* model = nullptr;
  int32_t hp = 0;
  uint32_t hit_flags = 0, kind_flags = 0;
  uint8_t* orbs = nullptr;
  int32_t* orb_timer = nullptr;
  Vec4* absorb_offset = nullptr;
  uint8_t* absorb_joint = nullptr;
};

struct Fx06World {
  bool (*player)(Fx06Player* out) = nullptr;
  // The player learns that an orb was taken (its power state changes motion).
  void (*player_took)() = nullptr;
  bool (*object)(GameObject* object, Fx06Object* out) = nullptr;
  void (*enemy_add_hp)(GameObject* enemy, int32_t amount) = nullptr;
  void (*pickup)(int32_t type, int32_t size) = nullptr;
  void (*mode_score_add)(int32_t points) = nullptr;
  void (*challenge_mark_add)() = nullptr;
  int32_t (*challenge_number)() = nullptr;
  // How far (0-2048) the heading from (x1, z1) to (x2, z2) lies off the angle.
  int32_t (*angle_diff)(int32_t angle, float x1, float z1, float x2, float z2) = nullptr;
  // The ground height under the point; false when there is none.
  bool (*ground)(const Vec4& point, float* height) = nullptr;
};
void fx06_set_world(const Fx06World& world);
const Fx06World& fx06_world();

bool fx06_player(Fx06Player* out);
bool fx06_object(GameObject* object, Fx06Object* out);
// The player's draw point by character kind: an offset on one joint (row 0 for an unknown
// kind; the position for a joint the model lacks).
Vec4 fx06_draw_point(const Fx06Player& p);
// The point `offset` on joint `joint` of the model, or the position when the model lacks it.
Vec4 fx06_joint_point(Model* model, uint32_t joint, const Vec4& offset, const Vec4& position);
// Where an absorber draws orbs to: an enemy's absorb point, any other object's first joint.
Vec4 fx06_absorb_point(const Fx06Object& o);
// The absorber of this frame (the manager's absorber word), null when none is set.
GameObject* fx06_absorber();
