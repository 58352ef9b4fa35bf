// What em03's routines share: its block, the sequence words, the weapon part, the random draws
// and the hit-effect tables.
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/kinds/em03_data.h"
#include "game/enemy/kinds/em03_internal.h"
#include "game/object/game_object.h"
#include "game/part/part.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"

namespace {

// Turns sequence words into steps and gives em03's routines guarded access to what they share.
// em03::play stores a word in the kind's block and switches the state; em03_step_of splits such a
// word into sequence and step and finds the entry in the data tables. The lookups of the block,
// the layered controller and the weapon answer null when the object does not fit, so callers must
// test the result. The point lists at the top feed the hit effects.
constexpr uint16_t kJointTranslation = 0x8000;

// The lists below name these entries by position, so inserting one shifts those after it. Entries
// 0 to 20 stand alone, 21 to 30 join two numbers.
constexpr KindFxPoint kPoints[] = {
    {0, kFxAlone, 22},  {1, kFxAlone, 16},  {2, kFxAlone, 24},  {3, kFxAlone, 6},
    {4, kFxAlone, 6},   {5, kFxAlone, 16},  {6, kFxAlone, 24},  {7, kFxAlone, 6},
    {8, kFxAlone, 6},   {9, kFxAlone, 22},  {10, kFxAlone, 22}, {11, kFxAlone, 20},
    {12, kFxAlone, 14}, {13, kFxAlone, 20}, {14, kFxAlone, 10}, {15, kFxAlone, 8},
    {16, kFxAlone, 8},  {13, kFxAlone, 20}, {14, kFxAlone, 10}, {15, kFxAlone, 8},
    {16, kFxAlone, 8},  {1, 2, 20},         {2, 3, 6},          {5, 6, 20},
    {6, 7, 6},          {13, 14, 10},       {14, 15, 9},        {15, 16, 8},
    {10, 18, 10},       {18, 19, 9},        {19, 20, 8},
};

constexpr uint8_t G = kFxGroup, E = kFxListEnd;
constexpr uint8_t kAll[] = {0,  1,  21, 2,  22, 3,  4,  5,  23, 6,  24, 7,  8,  10, 11, 12,
                            25, 13, 14, 26, 15, 27, 16, 28, 17, 18, 29, 19, 30, 20, E};
constexpr uint8_t kOutward[] = {0,  G,  10, 1,  5,  25, 28, G,  11, 21, 23, 13, 14, 17, 18, G,
                                12, 2,  6,  26, 29, G,  22, 24, 15, 19, G,  3,  7,  27, 30, G,
                                4,  8,  16, 20, E};
constexpr uint8_t kInward[] = {4,  8,  16, 20, G,  3,  7,  24, 30, G,  22, 24, 15, 16, G,
                               2,  6,  26, 29, 12, G,  21, 23, 14, 13, 18, 17, 11, G,  1,
                               5,  25, 28, 10, G,  0,  E};
// Pairs sit between their ends: entry 26 joins 14 and 15 and is listed between those two.
constexpr uint8_t kLimb4[] = {13, 14, 26, 15, 27, 16, E};
constexpr uint8_t kLimb5[] = {17, 18, 29, 19, 30, 20, E};
constexpr uint8_t kLimb6[] = {1, 21, 2, 22, 3, 4, E};
constexpr uint8_t kLimb7[] = {5, 23, 6, 24, 7, 8, E};

const Em03SeqStep* sequence(uint32_t seq) {
  // The ranges lean on the enum's order: 3 is Em03MoveSeqs[3], 8 is Em03AttackSeqs[2], and from 26
  // on the sequences go by name.
  if (seq < kEm03SeqAttack) return Em03MoveSeqs[seq].data();
  if (seq < kEm03SeqComboA) return Em03AttackSeqs[seq - kEm03SeqAttack].data();
  switch (seq) {
    case kEm03SeqComboA: return Em03ComboA.data();
    case kEm03SeqComboB: return Em03ComboB.data();
    case kEm03SeqComboC: return Em03ComboC.data();
    case kEm03SeqCounter: return Em03CounterSeqs[0].data();
    case kEm03SeqCounterFollow: return Em03CounterSeqs[1].data();
    case kEm03SeqCounterSecond: return Em03CounterSeqs[2].data();
    case kEm03SeqSlamRecovery: return Em03SlamRecovery.data();
    case kEm03SeqPowerUp: return Em03PowerUp.data();
    case kEm03SeqBreak: return Em03BreakSeq.data();
    case kEm03SeqGuarded: return Em03GuardedSeq.data();
    default: return nullptr;
  }
}

}  // namespace

const KindFxSource Em03HitFx{
    {30, 12, 11, 10},
    kPoints,
    sizeof kPoints / sizeof kPoints[0],
    kind_fx_lists(kAll, kOutward, kInward, kLimb4, kLimb5, kLimb6, kLimb7),
    {{2, {4, 8}, 30.0f}, {1, {10, 0}, 30.0f}},
    {0, 1, 2, 1},
};

Em03Work* em03_work(GameObject* o) {
  if (o == nullptr || o->class_id != 2 || (o->kind != kEm03Kind && o->kind != kEm31Kind))
    return nullptr;
  return emu::cptr<Em03Work>(enemy_of(o)->kind_work).get();
}

const Em03SeqStep* em03_step_of(uint32_t word) {
  const Em03SeqStep* s = sequence(word >> 8);
  if (s == nullptr) return nullptr;
  // Looks for an end mark before the wanted step, so a step past the end gives null, while the end
  // mark itself can be returned. Word 0x1a01 is sequence 26, step 1: the second step of
  // Em03ComboA.
  for (uint32_t i = 0; i < (word & 0xff); ++i)
    if (s[i].motion == kEm03SeqEnd) return nullptr;
  return &s[word & 0xff];
}

PartObject* em03_weapon(GameObject* o) {
  const uint8_t kind = o->kind == kEm31Kind ? kEm31WeaponKind : kEm03WeaponKind;
  PartObject* p = part_find(o, kind, 0);
  // Either bit of 0x18 makes the weapon count as gone.
  return p != nullptr && p->alive && !(p->flags & 0x18) ? p : nullptr;
}

namespace em03 {

uint8_t difficulty() { return game_record().difficulty & 3; }
uint32_t next_word() { return frand_step(g_System.fast_random[0]); }
bool chance(const uint32_t (&masks)[4]) {
  // Each set bit of the mask is worth 1 in 32: 0xff passes 8 times in 32, a quarter, and 0 never
  // passes.
  return (masks[difficulty()] >> (rand_int32() & 31)) & 1u;
}

MotionControllerLayers* layers(GameObject* o) {
  MotionController* c = act::controller(o);
  // The cast holds only for kind 1, so other controllers give null.
  return c != nullptr && c->kind == 1 ? static_cast<MotionControllerLayers*>(c) : nullptr;
}

void play(GameObject* o, uint32_t word, uint8_t state, uint8_t sub_state) {
  // Both words are set, so the sequence begins at this step; an object without the block still
  // changes state.
  if (Em03Work* w = em03_work(o)) w->seq_first = w->seq_cur = word;
  enemy_state_set(o, state, sub_state);
}


bool weapon_point(GameObject* o, Vec4* out) {
  PartObject* p = em03_weapon(o);
  // out is left unwritten here, so the caller must check the result.
  if (p == nullptr) return false;
  *out = kind_joint_at(p, 0);
  return true;
}

void sound_at_joint(GameObject* o, uint32_t id) { sound_at_joint(o, id, kVoiceJoint); }

void sound_at_joint(GameObject* o, uint32_t id, uint32_t joint) {
  const Model* m = o->model.get();
  const Mat4* j = m != nullptr && joint < m->joint_count ? model_world_matrix(m, joint) : nullptr;
  // A missing model or a joint past its count falls back to the object's own position.
  se_request(id, 0, j != nullptr ? static_cast<const void*>(&j->row[3]) : &o->position, 0, 0, 0,
             0);
}

}  // namespace em03
