#pragma once
// What em13's files share: its states, records and the steps of its pieces.
#include <cstdint>

#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/em13.h"

namespace em13 {

inline constexpr uint8_t kStateWait = 0, kStateWalk = 1, kStateAttack = 2, kStateReaction = 3,
                         kStateAppear = 4;
inline constexpr uint8_t kSubPair = 0, kSubChain = 1, kSubThrow = 2;
inline constexpr uint8_t kReactFallApart = 32, kReactGuard = 33, kReactClash = 34;
inline constexpr uint16_t kMotionStand = 0x19, kMotionThrow = 0x58;
inline constexpr uint32_t kModeStand = 0x10;
inline constexpr uint32_t kFastSpeed = 0x200;
inline constexpr float kViewMargin = 100.0f;
inline constexpr uint32_t kFlagsShown = 0x42;
inline constexpr uint32_t kObjSettled = 0x10;

// The block, or a zeroed stand-in (reported once) for a warrior without extra work.
Em13Work& work(GameObject* enemy);
uint32_t rnd();
// The next word of the in-place generator.
uint32_t fast_word();
// The kind's own sound group: 0x13 for em13, 0x14 for the others.
uint32_t sound_group(const GameObject* enemy);
void sound_at_enemy(EnemyObject* e, uint32_t id);
// The model's look-at point lies inside the view widened by the margin.
bool on_screen(EnemyObject* e);
// The line from model joint 12 to the target's model origin is clear.
bool line_clear(EnemyObject* e);
// obj_flags 0x42 on the enemy (when `self`) and its children.
void shown_flags(EnemyObject* e, bool on, bool self);
// The aura effects made again, fx_count counted.
void aura(EnemyObject* e);
void wait_turn(EnemyObject* e);

// The pieces: detached with their matrices saved, placed, flown home, rebuilt.
void pieces_detach(EnemyObject* e);
void pieces_rebuild(EnemyObject* e);
void pieces_attach_all(EnemyObject* e);
// One frame of the flight home: true once every piece is home (and re-attached).
bool pieces_fly_home(EnemyObject* e);

// The sub-state steps.
void wait(GameObject* o);
void throw_attack(GameObject* o);
void fall_apart(GameObject* o);
void assemble(GameObject* o);
void throw_in(GameObject* o);
void prop(GameObject* o);

extern const EnemyStepTable kReactionSteps;
extern const EnemyStepTable kAppearSteps;

}  // namespace em13
