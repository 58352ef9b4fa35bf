#pragma once
// What em30's main, states and effects share: its tables, its sounds and the summoner lookup.
#include <cstdint>

#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/em30.h"

namespace em30 {

inline constexpr uint32_t kFormationRows = 19;
inline constexpr uint32_t kEscortRow = 15;
// Rows 0-11 by order + 4 x sub-state of state 0, rows 15-18 the escort; rows 12-14 are empty.
inline constexpr Vec4 kFormation[kFormationRows] = {
    {100, 310, 80, 1},   {-100, 310, 80, 1}, {160, 150, 80, 1},    {-160, 150, 80, 1},
    {60, 420, 80, 1},    {-60, 420, 80, 1},  {150, 390, 80, 1},    {-150, 390, 80, 1},
    {100, 310, 80, 1},   {-100, 310, 80, 1}, {160, 150, 80, 1},    {-160, 150, 80, 1},
    {0, 0, 0, 0},        {0, 0, 0, 0},       {0, 0, 0, 0},         {120, 400, -120, 1},
    {-120, 400, -120, 1}, {120, 400, 120, 1}, {-120, 400, 120, 1},
};
inline constexpr Vec4 kChase[4] = {
    {40, 155, 120, 1}, {-40, 155, 120, 1}, {40, 95, 120, 1}, {-40, 95, 120, 1}};
// By attack sub-state, then order.
inline constexpr Vec4 kAttack[4][4] = {
    {{300, 300, 0, 1}, {-300, 300, 0, 1}, {0, 300, -300, 1}, {0, 300, 300, 1}},
    {{100, 300, 150, 1}, {-100, 320, 150, 1}, {300, 320, 150, 1}, {-300, 300, 150, 1}},
    {{50, 370, 150, 1}, {-50, 370, 150, 1}, {100, 270, 100, 1}, {-100, 270, 100, 1}},
    {{75, 370, 200, 1}, {-75, 370, 200, 1}, {150, 370, 200, 1}, {-150, 370, 200, 1}},
};
inline constexpr float kSideOffset[4] = {-45.0f, 45.0f, -400.0f, 400.0f};

// By difficulty 0-3.
inline constexpr float kShotSpeedA[4] = {14.0f, 18.0f, 20.0f, 22.0f};
inline constexpr float kShotSpeedB[4] = {13.0f, 15.0f, 18.0f, 21.0f};
inline constexpr uint16_t kStagger1[4] = {50, 50, 35, 20};
inline constexpr uint16_t kReload1[4] = {100, 200, 140, 80};
inline constexpr int32_t kSweep2[4] = {16, 32, 36, 40};
inline constexpr int32_t kSweep3[4] = {24, 32, 37, 41};
inline constexpr int16_t kChargeWait3[4] = {40, 30, 20, 10};
inline constexpr uint16_t kStagger3[4] = {50, 40, 30, 20};

inline constexpr float kMinSummonerDistance = 80.0f;

inline constexpr uint32_t kSoundMove = 0x1200f105;
inline constexpr uint32_t kSoundSlot[5] = {0x1300f105, 0x1400f105, 0x1500f105, 0x1600f105,
                                           0x1700f105};
inline constexpr uint32_t kSoundShield = 0x1b00f105;
inline constexpr uint32_t kSoundHurtFlagged = 0x0d00f105, kSoundHurt = 0x0e00f105;
inline constexpr uint32_t kSoundDeath = 0x0f00f105;
inline constexpr uint32_t kSoundShared = 0x02001d02;
inline constexpr uint32_t kSoundCharge[5] = {0x0a00f105, 0x1d00f105, 0x2000f105, 0x2300f105,
                                             0x2600f105};

// The effect kinds.
enum FxKind : uint8_t {
  kFxCharge = 0,
  kFxBurst = 1,
  kFxSegment = 2,
  kFxJoints = 3,
  kFxShards = 4,
  kFxSharedSound = 5,
};

// The summoner (the owner) while it is a valid object, else null.
GameObject* summoner_of(GameObject* minion);
// order & 3: the counter is the summoner's, and a summoner that does not reset it every frame
// would otherwise run order past its four rows.
inline uint32_t order_row(const Em30KindWork& w) { return w.order & 3u; }

// The state table's routine for the minion's state.
void state_step(GameObject* minion);
// The formation offset is row n.
void set_spot(Em30KindWork& w, const Vec4& offset);

}  // namespace em30
