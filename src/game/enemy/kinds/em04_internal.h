#pragma once
// What em04's files share: its records, the state numbers and the small readings of the enemy.
#include <cstdint>

#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/kind_joint.h"
#include "game/enemy/kinds/em04.h"

namespace em04 {

inline constexpr uint8_t kStateStand = 0, kStateWalk = 1, kStateAttack = 2, kStateReact = 3,
                         kStateAppear = 4, kStateSpecial = 5;
inline constexpr uint8_t kSubCharge = 1, kSubSpit = 2, kSubPair = 3, kSubChain = 4,
                         kSubPounce = 5;
inline constexpr uint8_t kSubSurface = 12, kStepLeapOut = 10, kStepSurfaceEnd = 13;
inline constexpr uint8_t kSubTurnBack = 0, kSubTurnJump = 1, kSubClimb = 2;
inline constexpr uint16_t kAreaPit = 0x404, kAreaClimbA = 0x205, kAreaClimbB = 0x025;
inline constexpr uint32_t kKindFlagChosen = 0x20000;

struct LeapRow {
  float start_speed, per_frame, forward;
};
inline constexpr LeapRow LeapTable[3] = {{8.0f, -0.65f, 8.0f}, {13.0f, -0.65f, 13.0f},
                                         {20.0f, -0.9f, 2.0f}};

inline constexpr ActMotionMove StandRecords[3] = {
    {0x18, 0, 0x100, 2}, {0xd6, 0, 0x100, 1}, {0x18, 0, 0x140, 2}};
inline constexpr ActMotionMove WalkRecords[9] = {
    {0x20, 40, 0x100, 2}, {0x20, 40, 0x0c0, 2}, {0x23, 40, 0x100, 1},
    {0x24, 50, 0x100, 1}, {0x22, 50, 0x100, 1}, {0x26, 50, 0x100, 1},
    {0x21, 50, 0x100, 1}, {0x25, 50, 0x100, 1}, {0x20, 40, 0x1c0, 2}};
inline constexpr ActMotion AttackRecords[2][7] = {
    {{0x52, 0, 50}, {0x50, 1, 50}, {0x51, 2, 40}, {0x58, 3, 35}, {0x53, 4, 50}, {0xd7, 5, 50},
     {0xd9, 6, 50}},
    {{0x52, 128, 50}, {0x50, 129, 50}, {0x51, 130, 40}, {0x58, 131, 35}, {0x53, 132, 50},
     {0xd7, 133, 50}, {0xd9, 134, 50}}};
inline constexpr ActMotionPair PairRecords[2] = {{0x20, 0, 18, 0x52, 0, 8, 8, 30},
                                                 {0x20, 128, 18, 0x52, 128, 8, 8, 30}};

// The chains; every entry turns at 50, and the repeats bite again from frame 29.
inline constexpr uint16_t kLast = kChainEnd16;
inline constexpr ActChainEntry kBite{0x51, {161, 161}, 50, 29, 10, 58};
inline constexpr ActChainEntry kBiteLast{0x51, {161, 161}, 50, 29, 10, kLast};
inline constexpr ActChainEntry kFirstBite{0x51, {161, 161}, 50, 0, 4, 58};
inline constexpr ActChainEntry Chain0[] = {{0x20, {160, 160}, 50, 0, 4, 18},
                                           {0x52, {160, 160}, 50, 8, 8, 48},
                                           {0x51, {161, 161}, 50, 13, 10, kLast}};
inline constexpr ActChainEntry Chain1[] = {{0x20, {160, 160}, 50, 0, 4, 18},
                                           {0x52, {160, 160}, 50, 8, 8, 48},
                                           {0x51, {161, 161}, 50, 13, 10, 58},
                                           kBiteLast};
inline constexpr ActChainEntry Chain2[] = {kFirstBite, kBite, kBiteLast};
inline constexpr ActChainEntry Chain3[] = {kFirstBite, kBite, kBite, kBiteLast};
inline constexpr ActChainEntry Chain4[] = {kFirstBite, kBite, kBite, kBite,
                                           kBite,      kBite, kBite, kBiteLast};
inline constexpr const ActChainEntry* Chains[5] = {Chain0, Chain1, Chain2, Chain3, Chain4};

inline constexpr ActMotionThink AppearThink{0x18, 1, 0, 0, 682, 200, 300};
inline constexpr ActAppear AppearRise{0x20, {1, 0, 0}, 512, 200, 250, 250, 50};
inline constexpr ActAppear AppearDepth{0x18, {1, 0, 0}, 512, 200, 250, 250, 160};
inline constexpr EnemyWindow DropWindow{0, 0, 200, 600};
inline constexpr EnemyWindow BurrowWindow{0, 0, 100, 0};
inline constexpr EnemyWindow SurfaceWindow{0, 0, 200, 0};

inline bool strong(const GameObject* o) { return o->kind == kEm04KindStrong; }
// A fresh random number.
uint32_t rnd();
// The target's model root (its position without a model).
Vec4 model_root(GameObject* target);
// The floor under the point within reach above and below; false when none.
bool floor_under(const Vec4& at, float above, float below, float* floor);
// The appearance's bits out of play and in play.
void out_of_play(EnemyObject* e);
void in_play(EnemyObject* e);
// Shown: drawn with a shadow; unseen: neither.
void show(EnemyObject* e, bool shown);
// The signed turn step toward the target (0 only when it is dead ahead).
int32_t turn_sign(GameObject* enemy);
bool off_facing(GameObject* enemy, int32_t window);

// The spit's aim point, kept in move_vel until its shots.
void spit_aim(EnemyObject* enemy);

extern const EnemyStepTable kReactionSteps;
extern const EnemyStepTable kAppearSteps;

}  // namespace em04
