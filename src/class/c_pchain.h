#pragma once
// Point chains: strings of points hung from the joints of an object's model and swung once per
// frame (hair, tails, ropes, straps), which then turn the joints so that the skin follows.
// The records live in console memory: objects point at them with 32-bit words.
#include <cstdint>

#include "class/c_jcr.h"
#include "sdk/vu0_types.h"

struct Model;

// One chain: n + 1 points for a row of n joints; point i sits on joint pchain_joint_of(row, i),
// point n is a free tip. rest[i] (i >= 1) is the length of the link from point i - 1 to i.
struct PointChainHeader {
  uint32_t count;       // points
  uint32_t positions;   // console address of count Vec4 (16-byte aligned)
  uint32_t velocities;  // right after the positions
  uint32_t rests;       // count floats and a spare one, right after the velocities
};
static_assert(sizeof(PointChainHeader) == 16);

struct PointChain {
  uint32_t model;  // console address of the owner's Model
  uint32_t user;   // handed to the callbacks (pchain_current_user)
  uint8_t cls, kind, variant;
  uint8_t drive;         // 0: the joints keep the motion's pose, no settled states
  uint32_t first_row;    // table index of the first matching row
  uint32_t chain_count;  // matching rows = chains
  uint32_t headers;      // console address of chain_count headers, in row order
  uint32_t first_use;    // 1: the next step loads the points and pre-runs
  uint32_t hold;         // OR-ed into every step's freeze argument
  uint32_t frame_counter;
};

inline constexpr uint32_t kPchainPreRunSteps = 64;
inline constexpr uint16_t kPchainHiddenSkipArea = 0x102;
// SystemStateB bits the step reads.
inline constexpr uint32_t kStateBCameraCut = 0x10000000;
inline constexpr uint32_t kStateBEventPlaying = 0x40000000;
// Freeze-word bit that stops the world's simulations.
inline constexpr uint32_t kFreezeWorld = 0x2000000;

// Bytes of chain data (besides the PointChain record) an object of this class and kind needs;
// 0 when the table has no row for it.
int32_t pchain_buffer_size(uint8_t cls, uint8_t kind);
// Fills the record and lays the headers and arrays out in buffer (console address, zero-filled
// by the caller); returns the end of the used buffer, 16-byte aligned.
uint32_t pchain_setup(PointChain* chain, uint32_t buffer, Model* model, uint8_t cls, uint8_t kind,
                      uint8_t variant);
// One step of all chains of the object; freeze is the object's flag bit 0x200.
void pchain_simulate(PointChain* chain, uint32_t freeze);
// Adds the vector to every point of every chain (velocities untouched).
void pchain_translate(PointChain* chain, const Vec4& v);
void pchain_set_presettle(PointChain* chain, uint8_t on);
void pchain_set_user(PointChain* chain, uint32_t user);
void pchain_set_update_flags(PointChain* chain, uint32_t word);

// For the callbacks: the chain being stepped.
uint32_t pchain_current_user();
uint32_t pchain_frame_counter();
// 1 while a first-use pre-run runs.
int32_t pchain_presettling();

// The settled state of the running event's current frame, when the store has one.
void pchain_restore_settled(PointChain* chain);
// The store group a chain's owner reads.
uint8_t pchain_settle_group(uint8_t cls, uint8_t kind);

// True when the model has every joint the row names (and its matrices and rest offsets).
bool pchain_row_fits(const Model* model, const JointConstraintRecord* row);
// The pieces of a step, one chain at a time. row_index is the row's place in the table (it sets
// the wind's phase); counter is the frame counter.
void pchain_load_points(Model* model, const JointConstraintRecord* row, PointChainHeader* h);
void pchain_step(Model* model, const JointConstraintRecord* row, int32_t row_index,
                 PointChainHeader* h, uint32_t counter);
void pchain_write_joints(Model* model, const JointConstraintRecord* row, PointChainHeader* h);
