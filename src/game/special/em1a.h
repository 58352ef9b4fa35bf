#pragma once
// em1a, the special enemy of kind 0x1a: the three-form caster of the arena round (2000, 2000).
// Its kind work and the words it keeps beside it, its init and main, the double it makes of
// itself, its senses, hit handling and think, and the moves and form changes of states 0, 1
// and 5.
#include <cstdint>

#include "game/object/collision_probe.h"

struct GameObject;
struct ActorObject;
struct EnemyObject;

// The kind work, in the order the program keeps it.
struct Em1aWork {
  uint32_t sense_flags;
  int16_t target_offset;  // target_angle - yaw
  uint8_t dist_band;      // 0 below 300.0, 2 above 550.0, else 1
  uint8_t next_form;
  int16_t frames_in_form;
  uint16_t pad;
  uint32_t maker;  // a double's maker (console address)
  uint16_t double_cooldown;
  uint16_t wait_mask;
};
static_assert(sizeof(Em1aWork) == 20);

// The object words em1a keeps that the enemy record has no room for, and the console copies of
// its joint-point description (the joint effects read them by console address).
struct Em1aWords {
  uint8_t copy_mark;  // 1 on a double
  uint8_t pad;
  uint16_t copy_timer;  // a double's life; the maker's double mode
  uint16_t kind_timer;
  uint16_t kind_timer2;
  uint16_t react_timer;
  uint16_t pad2;
};

inline constexpr uint32_t kEm1aJointWords = 54;
inline constexpr uint32_t kEm1aListBytes = 192;
inline constexpr uint32_t kEm1aVolumes = 3;

struct alignas(16) Em1aLayout {
  Em1aWork work;
  Em1aWords words;
  uint32_t joint_points[kEm1aJointWords];
  uint32_t lists[8];  // console addresses of the byte lists (0 and 1 are one list)
  uint8_t list_bytes[kEm1aListBytes];
  CollisionBody body;  // the ground probe and the wall body
};
// The extra work of kind 0x1a's class-2 row.
inline constexpr uint32_t kEm1aExtraWork = 1024;
static_assert(sizeof(Em1aLayout) <= kEm1aExtraWork, "the kind's extra work holds its layout");

// Null without extra work.
Em1aLayout* em1a_layout(GameObject* enemy);
// Each routine works on the block of the object it is given, so a maker and its double running
// in one frame never see each other's work.
Em1aWork* em1a_work(GameObject* enemy);
Em1aWords* em1a_words(GameObject* enemy);

void em1a_init(GameObject* enemy);
void em1a_main(GameObject* enemy);
void em1a_volume_callback(GameObject* enemy);

// The double.
bool em1a_double_blocked(EnemyObject* enemy);
void em1a_make_double(EnemyObject* enemy);
// The maker of a double while it is still that em1a (a live class-2 object of kind 0x1a that is
// no double itself); null once its slot may hold anything else.
EnemyObject* em1a_maker(EnemyObject* double_enemy);

void em1a_form_update(EnemyObject* enemy);
void em1a_sense(EnemyObject* enemy);
void em1a_think_runner(EnemyObject* enemy);
int32_t em1a_hit_handler(EnemyObject* enemy);
int32_t em1a_hit_form0(EnemyObject* enemy);
int32_t em1a_hit_form1(EnemyObject* enemy);
int32_t em1a_hit_form2(EnemyObject* enemy);
void em1a_think_form0(EnemyObject* enemy);
void em1a_think_form1(EnemyObject* enemy);
void em1a_think_form2(EnemyObject* enemy);
// True while the player runs the grab shot's interaction against the enemy.
bool em1a_player_held_by_shot(EnemyObject* enemy);

// The arena.
struct Em1aPoint {
  float x, z;
  uint16_t heading;
};
extern const Em1aPoint Em1aEdgeAnchors[4];
extern const Em1aPoint Em1aCornerAnchors[4];
extern const Em1aPoint Em1aForm1Entry;
inline constexpr int32_t kEm1aHoverPoints = 15;
extern const Em1aPoint Em1aHoverPoints[kEm1aHoverPoints];

// Moves and their helpers.
int32_t em1a_nearest_anchor(EnemyObject* enemy, int32_t corners);
int32_t em1a_glide_to_anchor(EnemyObject* enemy);
int32_t em1a_pick_hover_point(EnemyObject* enemy, int32_t previous);
float em1a_line_distance(const Vec4& point, const Vec4& start, const Vec4& through);

// Sphere 0's two shapes on a joint of the model ('A' or 'B').
void em1a_sphere(EnemyObject* enemy, char shape, uint32_t joint);
// The wall body's radius of em1a, or of the player it holds: at once, or over the frames.
void em1a_wall_radius(ActorObject* actor, float radius, int32_t frames = 0);
// A sound of em1a's at a point (the point is kept for the sound).
void em1a_sound_at(uint32_t id, const Vec4& at);
