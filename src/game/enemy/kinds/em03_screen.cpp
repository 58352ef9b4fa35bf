// em03's per-frame extras: the sparks along a powered weapon, the guard bursts, the power-up's
// loop sound, and kind 0x31's screen module with the mark on its weapon part's model.
#include "game/enemy/kinds/em03_screen.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_hit_player.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/enemy/kinds/em03_internal.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/wpac.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace {

// Runs an enemy's sparks, bursts, loop sound and screen module, with the state kept in its work
// block. em03_screen_upkeep drives the module: while none is held it tries to attach one, and once
// one is held it fades the colour on each call. Attaching finds or adds a module by kind and
// parameter, marks the weapon part's model with that parameter, then records the module's address
// in screen_module. The throw code steers the colour from outside by setting and clearing
// glow_colour.
constexpr int32_t kModuleKind = 9;
constexpr uint8_t kParamFirst = 2, kParamSecond = 3;
constexpr uint32_t kModeEventCategory = 0x40000000;
constexpr uint32_t kBurstColour = 0x7f3080ff;
constexpr uint32_t kBurstSpreads = 0xfff07ff;
constexpr int32_t kSparkEvery = 6;
constexpr uint32_t kSeUpdate = 0x4;

const Em03ScreenModules kModules{screfc_find_module, screfc_add_module};
// Not null at any time, because the setter swaps null for kModules, so em03_screen_attach calls
// through it unchecked.
const Em03ScreenModules* g_modules = &kModules;

ScreenEffectModule* module_of(const Em03Work* w) {
  return emu::cptr<ScreenEffectModule>(w->screen_module).get();
}

// A live kind-0x31 enemy other than this one holding the module.
bool held_by_other(const GameObject* self, const ScreenEffectModule* m) {
  const uint32_t addr = emu::to_addr(m);
  // obj_next takes no argument, so the walk's position is kept outside this loop; starting another
  // object walk in the body could lose it.
  for (GameObject* o = obj_first(2); o != nullptr; o = obj_next()) {
    // Enemies that are no longer alive don't count as holders, so the module of a dead one can be
    // taken over.
    if (o == self || o->kind != kEm31Kind || !o->alive || (o->flags & 0x18)) continue;
    const Em03Work* w = em03_work(o);
    if (w != nullptr && w->screen_module == addr) return true;
  }
  return false;
}

// The enemy's own kind-0xad part among its children, whatever its key.
PartObject* own_wpad(GameObject* e) {
  for (auto& slot : e->children) {
    GameObject* c = slot.get();
    // Sitting in a child slot isn't enough: the part must also name this enemy as its owner.
    if (c != nullptr && c->class_id == 4 && c->kind == kEm31WeaponKind && c->owner.get() == e)
      return static_cast<PartObject*>(c);
  }
  return nullptr;
}

}  // namespace

void em03_screen_modules_set(const Em03ScreenModules* modules) {
  // The pointer is kept, not the struct, so a caller's table has to outlive its use here.
  g_modules = modules != nullptr ? modules : &kModules;
}

Em03ScreenView& em03_screen_view(ScreenEffectModule* m) {
  static_assert(sizeof(Em03ScreenView) <= sizeof(ScreenEffectModule::params));
  // Writes through the view land directly in the module's parameter block; the assert keeps the
  // view from reaching past its end.
  return *reinterpret_cast<Em03ScreenView*>(m->params);
}

void em03_weapon_sparks(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const Em03Work* w = em03_work(e);
  if (w == nullptr || (e->kind_flags & kKindSplitHalf) || !w->powered || e->routine == 2 ||
      e->routine == 3)
    return;
  PartObject* p = em03_weapon(e);
  // Fires when the weapon's turn count is a multiple of 6, with 0 included.
  if (p == nullptr || wpac_turn_count(p) % kSparkEvery != 0) return;
  em03_weapon_fx(e);
  em03_guard_burst(0, kind_joint_at(p, 0));
  const Model* m = p->model.get();
  const Mat4* j = m != nullptr && m->joint_count != 0 ? model_world_matrix(m, 0) : nullptr;
  // The second burst sits 18 units along the joint's z axis; w is 1 so that the joint's
  // translation applies too. Without a usable joint it falls back to the part's position.
  Vec4 tip{0.0f, 0.0f, 18.0f, 1.0f};
  if (j != nullptr)
    Vu0ApplyMatrix(tip, *j, Vec4{0.0f, 0.0f, 18.0f, 1.0f});
  else
    tip = p->position;
  em03_guard_burst(0, tip);
}

void em03_guard_burst(uint32_t mode, const Vec4& point) {
  // The bursts draw from the second in-place word, as the other particle code does.
  const uint32_t extra = (frand_step(g_System.fast_random[1]) >> 8) & 3;
  // Mode 0 gives 2 to 5 particles, any other mode 6 to 9.
  const uint32_t count = (mode == 0 ? 2 : 6) + extra;
  // Four counts are packed one to a byte with the random one lowest: a count of 5 gives
  // 0x02010105.
  const uint32_t counts = count | 1u << 8 | 1u << 16 | 2u << 24;
  const uint32_t category = (mode_flags() & kModeEventCategory) ? 2 : 0x600;
  const Vec4 gravity{0.0f, mode == 0 ? -0.2f : -0.3f, 0.0f, 0.0f};
  fx00_spawn_burst(point, gravity, category, kBurstColour, counts, kBurstSpreads, 0, 0,
                   mode == 0 ? 1.6f : 3.2f, 0.0f);
}

void em03_loop_sound(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em03Work* w = em03_work(e);
  if (w == nullptr || e->main_mode != 0) return;
  // The enemy's address identifies the sound's owner, so the start, update and stop must pass the
  // same value.
  const int32_t self = int32_t(emu::to_addr(e));
  const Vec4 at = kind_joint_at(e, em03::kVoiceJoint);
  if (w->loop_sound == 0) {
    if (!w->powered) return;
    w->loop_sound = 1;
    se_request(em03::kSoundLoop, self, &at, 0, 0, 0, 0);
    return;
  }
  // Clearing loop_sound lets a later power-up start the loop afresh.
  if (!w->powered) {
    w->loop_sound = 0;
    se_stop(em03::kSoundLoop, self);
    return;
  }
  se_request(em03::kSoundLoop, self, &at, kSeUpdate, 0, 0, 0);
}

bool em03_screen_mark(GameObject* o, uint8_t value) {
  PartObject* p = own_wpad(o);
  if (p == nullptr) return false;
  // A part without a model still counts as success; false means that no own weapon part was found.
  if (Model* m = p->model.get()) em03_part_mode_set(m, 0, value);
  return true;
}

void em03_screen_setup(GameObject* o, ScreenEffectModule* m, uint8_t parameter) {
  Em03Work* w = em03_work(o);
  if (w == nullptr || m == nullptr) return;
  w->screen_module = emu::to_addr(m);
  // The module stays off after setup; em03_throw switches it on.
  m->enable = 0;
  Em03ScreenView& v = em03_screen_view(m);
  v.colour = 0;
  v.first[0] = 35, v.first[1] = 64;
  v.second[0] = 0, v.second[1] = 255;
  v.mode = 2;
  // em03_screen_attach finds an existing module by comparing this field with its parameter.
  m->priority = parameter;
  v.value = 3;
  v.word = 0;
  for (uint8_t& l : v.levels) l = 0;
  // Parameter 2 sets levels[1] to 128; the range check keeps 0 and values above 10 from indexing
  // outside the ten entries.
  if (parameter >= 1 && parameter <= 10) v.levels[parameter - 1] = 128;
  w->glow_colour = 0;
}

bool em03_screen_attach(GameObject* o, int32_t kind, uint8_t parameter) {
  for (ScreenEffectModule* m = g_modules->find(kind, nullptr); m != nullptr;
       m = g_modules->find(kind, m)) {
    if (m->priority != parameter) continue;
    // The holder test comes first so that a refusal leaves this enemy's mark untouched.
    if (held_by_other(o, m) || !em03_screen_mark(o, parameter)) return false;
    em03_screen_setup(o, m, parameter);
    return true;
  }
  // Marking before adding means that an enemy without its weapon part takes no module slot.
  if (!em03_screen_mark(o, parameter)) return false;
  ScreenEffectModule* m = g_modules->add(kind, 1);
  // No free slot: the mark is taken back by the caller's last resort.
  if (m == nullptr) return false;
  em03_screen_setup(o, m, parameter);
  return true;
}

void em03_screen_fade(GameObject* o, uint32_t step) {
  const Em03Work* w = em03_work(o);
  ScreenEffectModule* m = w != nullptr ? module_of(w) : nullptr;
  if (m == nullptr) return;
  Em03ScreenView& v = em03_screen_view(m);
  // While a glow is set it is copied in whole, so the fade starts from the full colour once the
  // glow is cleared.
  if (w->glow_colour != 0) {
    v.colour = w->glow_colour;
    return;
  }
  uint32_t c = v.colour;
  bool all_low = true;
  for (uint32_t i = 0; i < 4; ++i) {
    uint32_t b = c >> (8 * i) & 0xff;
    // With a step of 4, a byte of 127 reaches 3 after 31 calls. A step above 5 would take a byte
    // of 5 below zero.
    if (b >= 5) b -= step;
    if (b >= 4) all_low = false;
    c = (c & ~(0xffu << (8 * i))) | b << (8 * i);
  }
  v.colour = c;
  if (all_low) m->enable = 0;
}

void em03_screen_upkeep(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const Em03Work* w = em03_work(e);
  if (w == nullptr || e->kind == kEm03Kind) return;
  if (w->screen_module != 0) {
    em03_screen_fade(e, 4);
    return;
  }
  if ((e->routine == 1 && e->state == em03::kStateReaction) || e->hp < 0 || e->routine == 2 ||
      e->routine == 3 || e->main_mode != 0)
    return;
  // Parameter 3 is tried when 2 fails, for instance because another enemy holds that module. If
  // both fail, screen_module stays 0 and a later call tries again.
  if (em03_screen_attach(e, kModuleKind, kParamFirst)) return;
  if (em03_screen_attach(e, kModuleKind, kParamSecond)) return;
  em03_screen_mark(e, 0);
}
