#pragma once
// The river crossing's carriers and the chain's hook points: the raft (class-5 kind 0x99) that
// floats, carries what stands on it, is pulled by the chain and rides the river with its stops,
// and the winged hook points (kind 0x1e) that the chain character hooks onto.
#include <cstddef>
#include <cstdint>

#include "emu/memory/console_memory.h"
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
