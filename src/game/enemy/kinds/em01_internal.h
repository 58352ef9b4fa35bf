#pragma once
// What em01's files share: its states, the limb joints and the running step.
#include <cstdint>

#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/object_code.h"
#include "game/enemy/kinds/kind_joint.h"
#include "game/enemy/kinds/em01.h"

struct MotionControllerLayers;
struct ActMotionMove;

namespace em01 {

inline constexpr uint8_t kStateStand = 0, kStateWalk = 1, kStateAttack = 2, kStateReaction = 3,
                         kStateAppear = 4;
inline constexpr uint8_t kSubPlain = 0, kSubSequence = 1, kSubUnfold = 2, kSubThrow = 2;
inline constexpr uint8_t kBusyNear = 2;
inline constexpr uint32_t kHiddenPart = 5;
inline constexpr uint32_t kMotionLift = 0x2;  // the controller's flag word
inline constexpr uint32_t kGlowColour = 0x4000007f;
inline constexpr int16_t kLimbOpen = 398;
inline constexpr int32_t kTurnWhileMoving = 36;
inline constexpr uint8_t kWeaponKind = 0xa4;

extern const EnemyStepTable kStandSteps, kWalkSteps, kAttackSteps, kReactionSteps, kAppearSteps;

// What sets a kind on em01's routines apart: where its block keeps the three runs, its tables,
// and its own steps at the points where it departs from em01's.
struct Profile {
  uint32_t seq_offset, move_offset, view_offset;  // of the runs in the kind's block
  const SeqStep* const* sequences;
  uint8_t sequence_count;
  const Em01Band* bands;
  uint8_t mode2_base;
  int32_t speed_bonus;       // fast mode, outside the reaction state
  bool hidden_part;          // model part 5 hides until a motion or a hit shows it
  bool unfold_always;        // the opening plays through the unfold whatever fast_mode
  bool staged_strike;        // motion 86's hit parameter changes three times
  bool throws;               // mode-1 pick 6 is the throw
  uint32_t glow_colour;
  const EnemyStepTable* states[5];
  void (*hit_begin)(GameObject* enemy);       // first thing of a hit that is taken
  void (*after_retaliate)(GameObject* enemy);  // may split
  void (*extras)(GameObject* enemy);          // after the push, before the state
  // At the end of a turn-round step's motion; true when the step stops there.
  bool (*turn_round_end)(GameObject* enemy);
  void (*seq_after)(GameObject* enemy);  // after every sequence-player frame
};
extern const Profile kEm01Profile, kEm32Profile;
const Profile& profile(const GameObject* enemy);

// The stand and walk of state 0 and 1, sub-state 0, by the parameter's record.
void stand_with(GameObject* enemy, const ActMotionMove* records, uint32_t count);
void walk_with(GameObject* enemy, const ActMotionMove* records, uint32_t count);
// The appearance steps that take em32's colour and its own rules of fast mode and the part.
void rise_in(GameObject* enemy, bool fast_kind, uint32_t colour);
void wake_in(GameObject* enemy, uint32_t colour);

// Every frame of an appearance keeps the enemy unhittable until it ends.
template <EnemyStep Step>
void appearing(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->no_hit_frames = 255;
  Step(o);
  if (e->state != kStateAppear) e->no_hit_frames = 0;
}

// The kind main, hit step and set-up of em01's design for the enemy's profile.
void kind_main(GameObject* enemy);
void kind_init(GameObject* enemy, ObjCodeFn draw_cb);

uint8_t difficulty();
MotionControllerLayers* layers(GameObject* enemy);
// Plays sequence n from its first step (the sub-state's step then starts it).
void play(GameObject* enemy, uint32_t sequence, uint8_t state, uint8_t sub_state);
// The z rotation of joint j set (masked to 12 bits) or grown by delta, its matrix rebuilt from
// its three angles; nothing for a joint the model lacks.
void joint_z_set(GameObject* enemy, uint32_t j, int32_t z);
void joint_z_add(GameObject* enemy, uint32_t j, int32_t delta);
// The four limb joints snapped open.
void limbs_open(GameObject* enemy);
bool part_hidden(GameObject* enemy, uint32_t part);
void part_show(GameObject* enemy, uint32_t part, bool shown);
void lift_set(GameObject* enemy, bool on);
// The steering turn after a sequence frame.
void steer(GameObject* enemy, uint16_t step);
// The kind's two shapes for the shared steps' glides (sphere 0), and the glides themselves.
void shapes_set(GameObject* enemy);
void shape_standing(GameObject* enemy, int32_t frames);
void shape_lying(GameObject* enemy, int32_t frames);

}  // namespace em01
