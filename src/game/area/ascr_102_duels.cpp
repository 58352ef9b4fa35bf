// The sword fights of area 0x102's events: blade trails on the fighters' joints, slash streaks and
// sparks where the blades meet, bursts where they strike the walls. Each fight is a fixed list of
// steps keyed on the event frame; the fights do not look at a skip.
#include <iterator>

#include "game/area/ascr_102_fx.h"
#include "game/area/ascr_stage1.h"
#include "game/effect/effect_families.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"

namespace {

using namespace a102;

constexpr uint16_t kNone = kNoFrame;
constexpr uint32_t kEventEffects = 2;

// Unit vector from B toward A, zero when both stand at the same point. Both slots are read
// unchecked, so a step that uses it must name kA | kB in its mask.
Vec4 between(const Actors& a) { return unit(sub(a.slot[0]->position, a.slot[1]->position)); }

void clash(const Vec4& p, float length, uint16_t life, uint8_t sparks, const Actors& a) {
  const Vec4 d = between(a);
  streak(p, scaled(d, length), life);
  spark(p, &d, sparks, 1);
}

// The streak's vector is given in the space of A's joint 10 and follows that joint's turn; the
// sparks get no direction.
void swing(const Vec4& p, const Vec4& local, uint16_t life, const Actors& a) {
  streak(p, joint_rotation(a.slot[0], 10, local), life);
  spark(p, nullptr, 50, 0);
}

const Vec4 kQ[6] = {point(1461.16f, 1639.26f, 1355.56f), point(1489.93f, 1638.60f, 1639.31f),
                    point(1492.54f, 1638.60f, 1654.99f), point(1493.95f, 1638.60f, 1661.36f),
                    point(1500.52f, 1638.60f, 1674.58f), point(1510.23f, 1674.56f, 1706.15f)};

// The vector's length is 3 whatever the distance. The lives 7, 14 and 5 equal the gaps between
// frames 2730, 2737, 2751 and 2756, so frames and lives must change together.
void run(const Vec4& from, const Vec4& to, uint16_t life) {
  streak(from, scaled(unit(sub(to, from)), 3.0f), life);
}

// Rows run strictly in list order, and a frame is a lower bound tested only when its row's turn
// comes. A row with no action just waits: 2553 passes, and the kNone clash after it runs on the
// following call, frame 2554 at one call a frame.
constexpr Step kDuelB[] = {
    {2500, kB, kSkipEmpty, [](const Actors& a) { blade(a.slot[1], 15, 16, 60); }},
    {2553, 0, kSkipEmpty, nullptr},
    {kNone, kA | kB, kSkipEmpty,
     [](const Actors& a) { clash(point(1468.84f, 1653.68f, 1316.24f), 15, 18, 20, a); }},
    {2568, 0, kSkipEmpty, nullptr},
    {kNone, kA, kSkipEmpty,
     [](const Actors& a) { swing(point(1503.18f, 1634.72f, 1657.03f), {0, -2, 15, 0}, 20, a); }},
    {2600, kB, kSkipEmpty, [](const Actors& a) { blade(a.slot[1], 19, 20, 50); }},
    {2641, 0, kSkipEmpty, nullptr},
    {kNone, kA | kB, kSkipEmpty,
     [](const Actors& a) { clash(point(1514.22f, 1628.83f, 1355.47f), 13, 16, 60, a); }},
    {2654, kB, kSkipEmpty, [](const Actors& a) { blade(a.slot[1], 15, 16, 40); }},
    {2652, 0, kSkipEmpty, nullptr},
    {kNone, kA, kThenNext,
     [](const Actors& a) { swing(point(1514.22f, 1628.83f, 1588.62f), {0, 2, 15, 0}, 23, a); }},
    {2694, 0, kSkipEmpty, nullptr},
    {kNone, kA | kB, kSkipEmpty,
     [](const Actors&) {
       const Vec4 d = unit(sub(kQ[1], kQ[0]));
       streak(kQ[0], scaled(d, 9.5f), 33);
       spark(kQ[0], &d, 60, 1);
     }},
    {2720, 0, kSkipEmpty, nullptr},
    {2730, kA, kWaitEmpty,
     [](const Actors&) {
       // This row and the three after it read no actor, yet they name A with kWaitEmpty, so an
       // empty slot holds up the path instead of dropping part of it.
       run(kQ[1], kQ[2], 7);
       const Vec4 d = unit(Vec4{-1, 0, 0.7f, 0});
       spark(kQ[1], &d, 50, 0);
     }},
    {2737, kA, kWaitEmpty, [](const Actors&) { run(kQ[2], kQ[3], 14); }},
    {2751, kA, kWaitEmpty, [](const Actors&) { run(kQ[3], kQ[4], 5); }},
    {2756, kA, kWaitEmpty, [](const Actors&) { run(kQ[4], kQ[5], 10); }},
    {2759, kA, kSkipEmpty,
     [](const Actors& a) {
       // Aimed at where A's joint 10 is at this moment; without A the sparks are dropped and the
       // list moves on.
       const Vec4 d = unit(sub(joint_position(a.slot[0], 10), kQ[5]));
       spark(kQ[5], &d, 50, 0);
     }},
    {2943, kB, kSkipEmpty, [](const Actors& a) { blade(a.slot[1], 15, 16, 300); }},
};
static_assert(std::size(kDuelB) == 20);

void aimed_streak(const Vec4& p, const Vec4& t, uint16_t life) {
  streak(p, scaled(unit(sub(t, p)), 20.0f), life);
}

// A mask of 0 makes a row independent of the actors, so the bursts come even with the slots empty;
// only the two blade rows look at C.
constexpr Step kDuelC[] = {
    {3497, kC, kSkipEmpty, [](const Actors& a) { blade(a.slot[2], 15, 16, 50); }},
    {3550, 0, kSkipEmpty, nullptr},
    {kNone, 0, kSkipEmpty,
     [](const Actors&) {
       aimed_streak(point(1496.53f, 1673.54f, 1190.47f), point(1273.31f, 1602.97f, 2377.49f), 70);
       aimed_streak(point(1517.85f, 1673.54f, 1190.47f), point(1517.43f, 1602.97f, 2377.49f), 70);
     }},
    {3600, 0, kSkipEmpty, nullptr},
    {kNone, 0, kSkipEmpty, nullptr},
    {3789, 0, kSkipEmpty, [](const Actors&) { burst(point(1504, 1683, 1403)); }},
    {4054, 0, kSkipEmpty, [](const Actors&) { burst(point(1496, 1709, 1366)); }},
    {4106, 0, kSkipEmpty, [](const Actors&) { burst(point(1490, 1707, 1343)); }},
    {4138, 0, kSkipEmpty, [](const Actors&) { burst(point(1479, 1598, 1344)); }},
    {4171, 0, kSkipEmpty, [](const Actors&) { burst(point(1450, 1605, 1442)); }},
    {4296, kC, kSkipEmpty, [](const Actors& a) { blade(a.slot[2], 19, 20, 30); }},
    {4324, 0, kSkipEmpty,
     [](const Actors&) { spark(point(1518.74f, 1642.84f, 1357.14f), nullptr, 30, 0); }},
};
static_assert(std::size(kDuelC) == 12);

// Two rows share these points: the streak leaves at 5383 with a life of 37, and the impact comes
// at 5383 + 37 = 5420.
constexpr Vec4 kStrikeFrom{1277, 1645, 1881, 1}, kStrikeAt{1848, 1607, 1405, 1};

constexpr Step kStrokesD[] = {
    {315, 0, kSkipEmpty,
     [](const Actors&) {
       for (uint32_t n = 23; n <= 25; ++n)
         if (const EffectDescription* d = description(n)) fx03_spawn_from_desc(d, kEventEffects);
     }},
    {5345, kD, kSkipEmpty, [](const Actors& a) { blade(a.slot[3], 19, 20, 38); }},
    {5383, 0, kSkipEmpty,
     [](const Actors&) {
       aimed_streak(kStrikeFrom, kStrikeAt, 37);
       spark(kStrikeFrom, nullptr, 20, 1);
     }},
    {5420, 0, kSkipEmpty,
     [](const Actors&) {
       spark(kStrikeAt, nullptr, 30, 0);
       for (int n = 0; n < 2; ++n) {
         // Each copy starts again from the target, so the offsets do not add up. A fraction of
         // 0.75 shifts an axis by 80 * 0.25 = 20.
         Vec4 p = kStrikeAt;
         p.x += 80.0f * (fast_fraction() - 0.5f);
         p.y += 80.0f * (fast_fraction() - 0.5f);
         p.z += 80.0f * (fast_fraction() - 0.5f);
         spark(p, nullptr, 30, 0);
       }
     }},
};

}  // namespace

void E102B_HALVERIK_VORNADAN(ControllerState* state) { run_steps(state, kDuelB); }

void E102C_HALVERIK_VORNADAN(ControllerState* state) { run_steps(state, kDuelC); }

void E102D_EFFECT_CTRL(ControllerState* state) {
  // Holds the whole list while D is missing or being removed, even the first row, which names no
  // actor; run_steps alone would pass over the blade row on an empty slot.
  if (!usable(actor(3))) return;
  run_steps(state, kStrokesD);
}
