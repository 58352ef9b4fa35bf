#pragma once
// The action steps that end an enemy in a special way or hand it to the player's special
// attacks: the flying-part, limb and split deaths, the player's throws, the vortex, being blown
// away and the enemy's grab of the player. They keep the conventions of the shared action steps
// (enemy_actions.h); records are kind data, fields in order.
#include <array>
#include <cstdint>

struct GameObject;
struct Vec4;

// A part row of the special deaths: the row and its two values.
struct DeathPartRow {
  uint8_t row;
  uint8_t values[2];
};
struct ActPartFlyDeath {
  uint8_t motion;
  uint8_t start_frame;
  int16_t pitch_offset;
  float vertical_speed;
  float vertical_accel;
  uint8_t flying_joint;
  uint8_t attached_joint;
  DeathPartRow row_a;  // its values are also effect joints A1 and A2
  DeathPartRow row_b;
};
// The limb death's record; the split death reads its motion, flying joint and landing motion.
struct ActLimbDeath {
  uint8_t motion;
  uint8_t flying_joint;
  uint8_t attached_joint;
  DeathPartRow row_a;
  DeathPartRow row_b;
  uint8_t landing_motion;
};
struct ActThrown {
  uint8_t thrown_motion;
  uint8_t get_up_motion;
};
struct ActThrown2 {
  uint8_t thrown_motion[3];  // attacks 99, 100, 101
  uint8_t follow_up_motion;
  uint8_t get_up_motion;
  uint8_t other_motion[2];  // any other attack: attacker outside, inside 1024 of the facing
};
struct ActSwept {
  uint8_t motion;
  uint8_t blend;
  uint16_t start_frame;
  uint16_t last_frame;
};
struct ActBlown {
  uint16_t blown_motion;
  uint16_t second_motion;
  uint8_t act_index;
  uint8_t get_up_motion;
  uint16_t wall_motion;
  uint8_t wall_act_index;
  uint8_t wall_get_up_motion;
  uint16_t lying_frames;
  int8_t push_distance;
  uint8_t push_frames;
};
struct ActBlownLedge {
  uint8_t blown_motion;
  uint8_t falling_motion;
  uint8_t landing_motion_a;
  uint8_t act_index_a;
  uint8_t get_up_motion_a;
  uint8_t joint_a;
  uint8_t landing_motion_b;
  uint8_t act_index_b;
  uint8_t get_up_motion_b;
  uint8_t joint_b;
  uint8_t wall_motion;
  uint8_t wall_act_index;  // 255: no wall reaction
  uint8_t wall_get_up_motion;
  uint16_t lying_frames;
};
// Hold start, struggle in phase 1, struggle in phase 0, end after phase 1, end after phase 0,
// time-out.
struct ActGrabPlayer {
  uint32_t motion[6];
};

// The vortex's rise per frame and angular factor by class_row2: alive, then after death.
struct SweepRow {
  float rise, factor;
  float dead_rise, dead_factor;
};
inline constexpr std::array<SweepRow, 6> SweepTable = {{
    {5.0f, 0.7f, 8.0f, 0.8f},
    {4.0f, 0.6f, 7.0f, 0.7f},
    {2.5f, 0.5f, 6.0f, 0.6f},
    {1.5f, 0.3f, 5.0f, 0.5f},
    {0.0f, 0.1f, 0.0f, 0.2f},
    {4.0f, 0.6f, 7.0f, 0.7f},
}};

// The model's part-row weight operation as the special deaths hand it a record's row.
void enemy_part_row_weight(GameObject* enemy, uint8_t row, uint8_t value_a, uint8_t value_b);

// Special deaths.
int32_t enemy_act_part_fly_death(GameObject* enemy, const ActPartFlyDeath* record);
int32_t enemy_act_limb_death(GameObject* enemy, const ActLimbDeath* record);
int32_t enemy_act_split_death(GameObject* enemy, const ActLimbDeath* record);
// Swing of a flying part: 1 when it hit -1000, 2 when it hit 1000, else 0.
int32_t enemy_swing_step(GameObject* enemy, int32_t bounce);
// A flying part against the floor: -2 no floor, -1 came to rest, 1 or 2 (velocity reversed)
// bounced, 0 in the air.
int32_t enemy_part_bounce(Vec4* position, Vec4* velocity, const Vec4* acceleration,
                          int32_t with_floor);
// Hides the other half's side of the half's vertex copy and sends it apart.
void enemy_split_mesh(GameObject* half);

// Throws by the player.
int32_t enemy_act_thrown(GameObject* enemy, const ActThrown* record);
int32_t enemy_act_thrown2(GameObject* enemy, const ActThrown2* record);

// Carried away by a vortex; blown away.
int32_t enemy_act_swept(GameObject* enemy, const ActSwept* record);
int32_t enemy_act_blown(GameObject* enemy, const ActBlown* record);
int32_t enemy_act_blown_ledge(GameObject* enemy, const ActBlownLedge* record);
int32_t enemy_wall_hit(GameObject* enemy, const ActBlownLedge* record);
// 2 caught by joint A, 3 by joint B, 0 by neither.
int32_t enemy_ledge_catch(GameObject* enemy, const ActBlownLedge* record);

// The enemy's grab of the player and the step it hands the player (run on the player, the
// enemy its interaction object; non-zero when the hold ends).
int32_t enemy_act_grab_player(GameObject* enemy, const ActGrabPlayer* record);
int32_t enemy_grab_player_cb(GameObject* player);
