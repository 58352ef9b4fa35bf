#pragma once
// The river crossing's carriers and the chain's hook points: the raft (class-5 kind 0x99) that
// floats, carries what stands on it, is pulled by the chain and rides the river with its stops,
// the winged hook points (kind 0x1e) that the chain character hooks onto, and the platform
// (kind 0x4c) that sinks under a heavy enemy.
#include <cstddef>
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/object/collision_world.h"
#include "game/object/stage_kind_sets.h"
#include "sdk/vu0_types.h"

struct GameObject;

// The raft's work. Its tables are the program's own, so the route row, the next segment, the
// pull list and the stop list are kept as indices.
struct RaftWork {
  uint32_t wait_a;  // segment type 3: the game flag waited for; type 4: the boarding quadrilateral
  uint32_t wait_b;  // segment type 4: the game flag set once both riders are on board
  uint32_t start_groups[4];  // group-move requests of the segment's start (255 none)
  uint32_t end_groups[3];    // and of its arrival
  uint32_t end_flag;         // a set flag ends a timed move early (0 none)
  uint32_t bob_phase;        // 12-bit
  float end_x, end_z;
  Vec4 vel;  // the route velocity (x, z)
  Vec4 pull_step;
  float cruise_vx, cruise_vz;  // the ride's route velocity
  uint32_t pull_frames;        // left in the current pull
  uint32_t timer0, timer1;
  uint32_t wait_frames;
  uint16_t counter;  // pulls made
  uint16_t stops;    // the ride's stops passed: it indexes the markers and stop points
  uint8_t wait_enemies;
  uint8_t enemy_set;
  uint8_t no_bob;
  uint8_t look;
  uint8_t route_row;     // 255 none
  uint8_t next_segment;  // 255 none
  uint8_t entry;         // the pull list and the stop list, chosen by the area entry
  uint8_t spare;
};
static_assert(sizeof(RaftWork) == kRaftWorkBytes);

void sobj5_99_run(GameObject* object);

// ---- The hook points.

struct HookRouteEntry;

// The area scripts' record of a hook point (24 bytes, never written).
struct HookPointRecord {
  uint16_t
      wait_type;  // 0 at once; 1 the companion; 2 and 4 a flag; 3 an enemy carries it; 5 a flag
  uint16_t route_variant;
  uint32_t entry_count;
  uint32_t done_flag;  // while set the point is dark and inert (0 none)
  emu::cptr<const HookRouteEntry> entries;
  emu::cptr<const uint8_t> wait_data;
  uint32_t last;
};
static_assert(sizeof(HookPointRecord) == 24);

// A resting spot of the route (60 bytes): the chain character reads it as its type record.
struct HookRouteEntry {
  uint32_t action;  // 0-8; its low byte is the grab's action number
  float rest[3];
  int16_t yaw;  // at rest while dark
  uint16_t spare;
  float reach[4];  // centre and radius; a negative radius measures x and z only
  uint32_t words[5];
  emu::cptr<const uint8_t> action_data;
};
static_assert(sizeof(HookRouteEntry) == 60);

// The hook point's work. Its head is what the chain character reads: the record, the entry in
// use, the carry count of a move the chain makes with it, and whether the throw may aim at it.
struct HookWork {
  HookPointRecord record;
  emu::cptr<const HookRouteEntry> entry;
  uint16_t move_frames, move_total;
  uint8_t hook_ready;
  uint8_t brightness;  // 0-128
  uint8_t index;       // the route entry it belongs to now
  uint8_t steer;       // 255 at a flight's start, counting down
  float bob_phase;     // 0-120 frames
  float grab_phase;
  float ease;  // 16 down to 0 after hooking
  float wing_phase;
  float speed;
  uint16_t timer0, timer1;
  uint8_t step;  // the hooked action's own step
  uint8_t carrier_class, carrier_kind;
  uint8_t spare;
  emu::cptr<GameObject> carrier;  // wait type 3: the enemy that carries it
  uint32_t spare2;
};
static_assert(sizeof(HookWork) == kHookWorkBytes);

// The reach brightness of a sphere (x, y, z, r): 128 inside, 0 beyond 150 more, between falling
// off; measured from the player, or in area 0xa02 from the raft.
uint8_t hook_reach_brightness(const float (&sphere)[4]);
// The route entry nearest the player; ties keep the lower index. 0 without entries.
uint32_t hook_nearest_entry(const HookPointRecord& record);

void sobj5_1e_run(GameObject* object);

// ---- The sinking platform (class-5 kind 0x4c).

struct PlatformWork {
  uint8_t slot, prev_slot;  // the group slot that collides now and last frame
  uint8_t stage;            // 0-3
  uint8_t rise_sound;       // the rising sound played once
  float target;             // the stage's height
  int16_t z_angle;          // last frame's z angle
  uint16_t timer0, timer1;
  uint16_t spare;
  float vel_y;
  uint32_t spare2;
  CollisionGroupRequest move;  // carries the four groups by the platform's motion
};
static_assert(sizeof(PlatformWork) == kPlatformWorkBytes);

void sobj5_4c_run(GameObject* object);

// ---- The pushed raft (class-5 kind 0x55) of areas 0x403-0x405.

struct PushedRaftWork {
  CollisionBody body;  // the ground probe and the wall body
  uint32_t idle;       // frames nobody has pushed
  int16_t wave_timer, wave_length;
  uint16_t timer0;  // the push sound's clock
  uint16_t spare;
  Vec4 vel, accel;  // the arrival's drift
};
static_assert(sizeof(PushedRaftWork) == kPushedRaftWorkBytes);

void sobj5_55_run(GameObject* object);
