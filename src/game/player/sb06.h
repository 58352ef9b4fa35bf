#pragma once
// Kind sb06: the flying companion that hovers at the player's side, follows, glows through a
// LIGHT GLARE module, brings gifts and pickups, heals, and takes orders from the area's points;
// and kind sb04, its three small followers.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct SbWork;
struct LightGlareModule;
struct TriggerNode;

// The kind's own record (the object's extra work, 272 bytes).
struct Sb06Work {
  Vec4 follow_point;  // the object's target point points here
  uint16_t aim_pitch;
  uint16_t aim_yaw;
  emu::cptr<GameObject> follow_target;
  emu::cptr<GameObject> saved_target;
  uint8_t act;
  uint8_t move_mode;
  uint8_t speed_mode;
  uint8_t spot_sound;
  uint32_t range_band;  // 1 near, 2 far
  Vec4 local_velocity;  // z: the current speed
  uint32_t work_flags;
  uint16_t rest_frames;
  uint16_t act_frames;
  Vec4 default_velocity;
  float cruise_speed;
  float near_dist;
  float max_speed;
  float min_speed;
  emu::cptr<GameObject> found_object;
  uint16_t bob_phase;
  uint8_t glow;
  uint8_t gifts_at_start;
  Vec4 hold_point;
  uint8_t at_spot;
  uint8_t healing;
  uint16_t heal_frames;
  emu::cptr<LightGlareModule> glare;
  uint32_t heal_accum;
  uint8_t reward_stage;
  uint8_t pad[3];
  emu::cptr<GameObject> reward_pickup;
};
static_assert(sizeof(Sb06Work) <= 272);

// work_flags.
inline constexpr uint32_t kSb06OrderPending = 0x1;
inline constexpr uint32_t kSb06Carrying = 0x2;
inline constexpr uint32_t kSb06Moving = 0x4;
inline constexpr uint32_t kSb06AutoOrder = 0x8;
inline constexpr uint32_t kSb06Reset = 0x10;
inline constexpr uint32_t kSb06ActRunning = 0x20;
inline constexpr uint32_t kSb06ModeStepping = 0x40;
inline constexpr uint32_t kSb06AutoArmed = 0x100;
inline constexpr uint32_t kSb06NoBob = 0x200;
inline constexpr uint32_t kSb06GiftsPending = 0x400;

// sb06_flags of the player's fields.
inline constexpr uint8_t kSb06AttackRunning = 0x1;
inline constexpr uint8_t kSb06OrderRuns = 0x10;
inline constexpr uint8_t kSb06Arrived = 0x20;
inline constexpr uint8_t kSb06Delivering = 0x40;

// The sb06 fields of the player's record: the mode is the character block's mode byte (the
// in-game menu's choice); the others are kept here with the player.
struct Sb06PlayerFields {
  emu::cptr<GameObject> order_target;
  uint8_t body_rgb[3];
  uint8_t glare_rgb[3];
  uint8_t glare_rgb2[3];
  uint8_t force_show;
  uint8_t flags;
  uint8_t finds;
};
Sb06PlayerFields& sb06_player_fields();
uint8_t& sb06_mode();

struct Sb06GiftRow {
  uint16_t flag;
  uint8_t item;
  uint8_t count;
};
inline constexpr uint32_t kSb06GiftRows = 4;

// The globals that enemies, menus, pickups, stage objects and the mode machine read or set.
struct Sb06Globals {
  emu::cptr<GameObject> live;
  emu::cptr<GameObject> pickup;
  emu::cptr<TriggerNode> spot_trigger;  // the map trigger of the search spot
  uint8_t dismiss;
  uint8_t interact_wait;
  uint8_t debug_bits;  // the debug switches read for the mode stepping
  uint32_t particles;  // console address of the first sparkle node
  uint32_t warp_frames;
  Sb06GiftRow gifts[kSb06GiftRows];
  Sb06GiftRow gift_copy[kSb06GiftRows];
};
Sb06Globals& sb06_globals();

// A place at a target: the joint's position plus the offset turned by the target's yaw.
struct HoverPoint {
  float x, y, z, w;
  uint8_t joint;
};
inline constexpr uint32_t kHoverRows = 56;
inline constexpr uint32_t kHoverStageRows = 256;
extern const HoverPoint kHoverPointTable[kHoverRows];
extern const HoverPoint kHoverPointRestTable[3];
extern const HoverPoint kHoverPointAlt;
// The row of a class-5 target's kind (joint 0; (0, 0, 0) for the kinds not listed).
const HoverPoint& sb06_stage_hover(uint8_t kind);
extern const HoverPoint kHoverPoint160;

struct Sb06Colours {
  uint8_t glare[3];
  uint8_t glare2[3];
  uint8_t body[3];
};
inline constexpr uint32_t kSb06Modes = 9;
extern const Sb06Colours kSb06ColourTable[kSb06Modes];

struct SpringRewardRow {
  uint32_t flag;
  uint16_t frames;
  uint16_t item;
};
extern const SpringRewardRow kSpringRewardTable[3];

// A sparkle node of the game heap (64 bytes).
struct Sb06Particle {
  Vec4 position;
  Vec4 velocity;
  float size;
  uint16_t angle;
  uint16_t age;
  uint32_t next;  // console address
  uint32_t spin;
  uint32_t pad[4];
};
static_assert(sizeof(Sb06Particle) == 64);

Sb06Work* sb06_work(GameObject* o);
// The model joint's world position (the object's position without one), and the place of a
// hover row at the object: the joint plus the offset turned about the vertical by its yaw.
Vec4 sb06_joint(GameObject* o, uint32_t joint);
Vec4 sb06_hover_at(GameObject* o, const HoverPoint& h);

void sb06_frame_hook(GameObject* o);
void sb06_follow_reset(GameObject* o);
void sb06_order_start(GameObject* o);
void sb06_order_prepare(GameObject* o);
void sb06_idle_check(GameObject* o);
void sb06_hover_point(GameObject* o);
void sb06_move(GameObject* o);
void sb06_st_idle(GameObject* o);
void sb06_st_follow(GameObject* o);
void sb06_colour_update(GameObject* o);
// The glare record's values: those set at creation, and those of one frame.
void sb06_glare_fill_new(LightGlareModule& g);
void sb06_glare_fill_frame(GameObject* o, LightGlareModule& g);
void sb06_glare_create(GameObject* o);
// The speed of the speed mode at the target distance.
float sb06_speed(const Sb06Work& k, uint8_t speed_mode, float target_dist);
// Makes the glare colour word: the bright one adds 64 to each byte, saturating at 255.
uint32_t sb06_glare_colour(const uint8_t rgb[3], bool bright);

void sb06_particle_add();
void sb06_particle_update();
void sb06_particle_clear();
// Forgets the sparkle list without freeing (the heap it lived in was rebuilt).
void sb06_particles_drop();
uint32_t sb06_particle_count();

void sb04_follow_step(GameObject* o);

// Orders, area points and the interaction.
void sb06_pre_step(GameObject* o);
int32_t sb06_order_choose(GameObject* o);
bool sb06_point_condition(const uint8_t* record);
void sb06_pick_act(GameObject* o, const uint8_t* record, uint32_t list);
bool sb06_action_pressed(uint32_t kind);
uint8_t sb06_interact();
void sb06_order_step(GameObject* o);
uint8_t sb06_go_to(GameObject* o, GameObject* target);
void sb06_flag_mark(GameObject* o);
void sb06_warp_start(uint32_t mode);
void sb06_followers_set_step(uint8_t step);
// False (reported) for a slot past the point table.
bool sb06_point_copy(const uint8_t* record, uint32_t index);
bool sb06_find_spot(GameObject* o, const Vec4& point);
bool sb06_find_pickup(GameObject* o);
void sb06_spring_reward(GameObject* o);
bool sb06_point_in_quad(float x, float z, const float (*corners)[2], uint32_t n);
// An object of the room is going away, or the area's objects were all freed: what the
// globals name of it is forgotten.
void sb06_forget_object(GameObject* o);
void sb06_area_reset();

// The state word's step bytes, and the states' two counters.
uint8_t& sb06_step(GameObject* o);
uint8_t& sb06_step2(GameObject* o);
uint16_t& sb06_timer(GameObject* o);
uint16_t& sb06_timer_b(GameObject* o);
