// The item pickup (class-5 kind 0xa3): the item that pops out of its source, bounces to the
// floor and waits (or hangs on whoever carries it) until the player takes it through the
// item-get screen; unless permanent it fades away ten seconds after it is made.
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/effect2/fx30.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/obj_angle.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/player/sb06.h"
#include "game/record/game_record.h"
#include "game/stageobj/object_services.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint8_t kPickupClass = 5, kPickupKind = 0xa3;
enum Variant : uint8_t { kCarried = 0, kFree = 1, kHanded = 2, kOnJoint = 3, kPlaced = 4 };
enum FallStage : uint8_t { kFallStart = 0, kLying = 4 };

constexpr float kScale = 0.8f;
constexpr uint32_t kModelUnlit = 0x4;
constexpr float kHopUp = 13.0f, kHopForward = 3.0f, kGravity = -0.8f;
constexpr float kSecondHop = 5.0f, kThirdHop = 10.0f / 3.0f;
constexpr float kNearPlayer = 300.0f, kTakeReach = 50.0f, kWallRadius = 30.0f;
constexpr uint32_t kWallMask = 0x10001100;
constexpr uint16_t kLifeFrames = 600;
constexpr int16_t kOpaque = 128;
constexpr uint32_t kFadeBlend = 0x64;
constexpr uint8_t kDropHoldOff = 8;
constexpr float kPutDownSpeed = 5.0f;
constexpr Vec4 kCarryOffset{0.0f, -35.0f, 10.0f, 1.0f};

constexpr uint32_t kActionButton = 0x1000;
constexpr uint32_t kTakingItem = 0x800000;  // system flags: a pickup's screen is up
constexpr uint32_t kHideSystem = 0x10000000 | 0x40000000;
constexpr uint32_t kHideFreeze3 = 0x40;
constexpr uint32_t kHiddenFlag = 6;
constexpr uint32_t kPickupFreeze = 0x6ff00000;
constexpr uint8_t kLockAfterTake = 2;
constexpr uint8_t kCompanionCarries = 0x40;

constexpr uint16_t kGlowItem = 383, kQuadItem = 399;
constexpr uint32_t kGlowTextureArea = 0, kGlowTextureSet = 0xa305, kGlowPalette = 1;
constexpr uint16_t kNoDriftKind1 = 0xee, kNoDriftKind2 = 0x54, kLidKind = 0x53;
constexpr Vec4 kLidOffset{0.0f, 10.0f, 48.0f, 1.0f};

// Item 399 lands on a ledge: a drop inside this quadrilateral moves to its near edge.
constexpr Vec4 kQuad399[4] = {{851.89f, 0.0f, 1080.0f, 1.0f},
                              {1161.89f, 0.0f, 1080.0f, 1.0f},
                              {1161.89f, 0.0f, 1220.0f, 1.0f},
                              {851.89f, 0.0f, 1240.0f, 1.0f}};
constexpr float kQuad399NearZ = 1080.0f;

ActorObject* actor_of(GameObject* o) { return static_cast<ActorObject*>(o); }
PickupWork* work_of(GameObject* o) { return reinterpret_cast<PickupWork*>(o->extra_work.get()); }

bool permanent_item(uint16_t item) { return (item >= 368 && item <= 371) || item == kQuadItem; }

void set_shown(GameObject* o, bool shown) {
  if (shown)
    o->flags |= kObjVisible;
  else
    o->flags &= uint16_t(~kObjVisible);
}

// The pickup is drawn at 80 %: the root matrix's first three rows scaled.
void scale_root(Model* m) {
  for (int r = 0; r < 3; ++r) {
    Vec4& row = m->root.row[r];
    row.x *= kScale;
    row.y *= kScale;
    row.z *= kScale;
  }
}

// The root matrix as a turn about Y, scaled.
void carry_pose(Model* m, int16_t yaw) {
  calc_rot_matrix_y(m->root, yaw);
  scale_root(m);
}

// Under the owner, as the companion carries it.
void place_under(GameObject* o, GameObject* owner) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  carry_pose(m, owner->angles.y);
  o->angles.y = owner->angles.y;
  Vec4 at;
  Vu0ApplyMatrix(at, m->root, kCarryOffset);
  o->position =
      Vec4{owner->position.x + at.x, owner->position.y + at.y, owner->position.z + at.z, 1.0f};
}

// ---- The freeze while the item-get screen runs ----

uint8_t& pickup_lock() { return sb06_globals().interact_wait; }

void release_freeze() {
  state_word_a() &= ~kTakingItem;
  pause_source_clear(kPauseE, kPickupFreeze);
  pickup_lock() = kLockAfterTake;
}

// A gift row given out (or refused) is emptied, and its mirror with it.
void empty_gift_row(uint16_t row) {
  if (row >= kSb06GiftRows) return;
  Sb06Globals& g = sb06_globals();
  g.gifts[row] = Sb06GiftRow{};
  g.gift_copy[row] = g.gifts[row];
}

void take(GameObject* o, PickupWork* w) {
  const int32_t outcome = item_get_screen(w->character, w->item, w->count);
  if (outcome == 0) return;
  o->state = 3;
  set_shown(o, false);
  if (o->sub == kCarried) empty_gift_row(w->flag);
  release_freeze();
  if (outcome > 0 && o->sub == kFree && w->flag != 0) game_flag_set(w->flag);
}

void pickup_step(GameObject* o) {
  PickupWork* w = work_of(o);
  if (w == nullptr) return;
  switch (o->state) {
    case 0: {
      const bool hide = (state_word_a() & kHideSystem) || (pause_source(kPauseV) & kHideFreeze3) ||
                        game_flag_test(kHiddenFlag);
      set_shown(o, !hide);
      if (o->parameter != 0) --o->parameter;
      break;
    }
    case 1:
      if ((pause_source(kPauseE) & kPickupFreeze) == kPickupFreeze) break;
      o->state = 2;
      state_word_a() |= kTakingItem;
      pause_source_set(kPauseE, kPickupFreeze);
      item_get_screen_begin();
      break;
    case 2:
      take(o, w);
      break;
    case 3:
      o->routine = kRoutineEnd;
      o->state = o->sub_state = 0;
      break;
    case 4:
      o->state = 0;
      break;
    case 5:
      o->state = 6;
      w->velocity.y = kPutDownSpeed;
      if (GameObject* p = obj_player()) w->floor_y = p->position.y;
      [[fallthrough]];
    case 6:
      o->position.y -= w->velocity.y;
      w->timer0 = 0;
      if (w->floor_y > o->position.y) {
        o->state = 0;
        if (o->sub == kHanded) {
          o->sub = kFree;
          o->sub_state = kLying;
          w->settled = 1;
        }
      }
      break;
    default:
      break;
  }
}

// ---- Init ----

uint64_t g_glow_tex0 = 0;
void glow_texture(Model*, ModelPart*, uint32_t* packet) {
  if (packet == nullptr) return;
  packet[4] = uint32_t(g_glow_tex0);
  packet[5] = uint32_t(g_glow_tex0 >> 32);
}

void init_a3(GameObject* o) {
  PickupWork* w = work_of(o);
  if (w == nullptr) {
    o->routine = kRoutineEnd;
    return;
  }
  if (o->sub == kFree && w->flag != 0 && game_flag_test(w->flag)) {
    o->routine = kRoutineFree;  // taken before: never shown
    return;
  }
  o->routine = kRoutineMain;
  o->flags |= kObjVisible | kObjCameraTest;
  o->state = o->sub_state = 0;
  w->timer0 = 0;
  o->frame_hook = obj_code_register(pickup_step);
  Model* m = o->model.get();
  if (m != nullptr) {
    if (m->joint_count > 0) m->bound_centre = emu::to_addr(&model_world_matrix(m, 0)->row[3]);
    model_reset_light_colours(m);
    m->flags &= ~kModelUnlit;
    scale_root(m);
  }
  if (permanent_item(w->item)) w->permanent = 1;
  if (w->item == kGlowItem && o->sub != kCarried && o->sub != kHanded) {
    if (m != nullptr) {
      const TextureRecord* t = vram_find_texture(kGlowTextureArea, kGlowTextureSet);
      if (t != nullptr) {
        g_glow_tex0 = vram_tex_regs(t, 0, kGlowPalette);
        model_for_each_part_packet(m, glow_texture);
      }
    }
    if (o->number == 0) fx30_spawn_object_a(o);
    w->permanent = 1;
  } else if (o->number == 0) {
    fx30_spawn_object_b(o);
  }
  w->floor_y = 0.0f;
  w->settled = 0;
}

// ---- The variants ----

void carried(GameObject* o) {
  if (!(sb06_player_fields().flags & kCompanionCarries)) {
    ++o->routine;
    return;
  }
  if (GameObject* owner = actor_of(o)->target.get()) place_under(o, owner);
}

void handed(GameObject* o) {
  GameObject* owner = actor_of(o)->target.get();
  if (owner == nullptr) return;
  set_shown(o, (owner->flags & kObjVisible) != 0);
  if (o->state != 0) return;
  place_under(o, owner);
  sb06_flag_mark(owner);
}

void on_joint(GameObject* o, PickupWork* w) {
  GameObject* owner = actor_of(o)->target.get();
  if (o->sub_state != 0 || owner == nullptr) return;
  set_shown(o, (owner->flags & kObjVisible) != 0);
  if (owner->routine == kRoutineEnd || owner->routine == kRoutineFree) {
    if (actor_of(owner)->hp < 0) {
      set_shown(o, true);
      o->sub = kFree;
      o->parameter = kDropHoldOff;
    } else {
      ++o->routine;
    }
  }
  Model* m = o->model.get();
  const Model* body = owner->model.get();
  if (m == nullptr || body == nullptr || w->joint >= body->joint_count) return;
  const Mat4& j = *model_world_matrix(body, w->joint);
  m->root = j;
  m->root.row[3] = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  scale_root(m);
  Vec4 at;
  Vu0ApplyMatrix(at, m->root, Vec4{w->offset.x, w->offset.y, w->offset.z, 1.0f});
  o->position = Vec4{j.row[3].x + at.x, j.row[3].y + at.y, j.row[3].z + at.z, 1.0f};
}

CollisionBody* wall_probe() {
  static CollisionBody* body = nullptr;
  static uint32_t generation = ~0u;
  if (body == nullptr || generation != emu::console_static_generation()) {
    generation = emu::console_static_generation();
    body = emu::console_static<CollisionBody>(1);
  }
  return body;
}

// The bounces: up at 13, then 5, then 10/3; after the third landing it lies.
void fall_stage(GameObject* o, PickupWork* w) {
  o->position.y += w->velocity.y;
  w->velocity.y += w->gravity;
  float ground = w->floor_y;
  if (collision_ground_height(collision_world(), o->position, &ground, nullptr) == 0)
    w->floor_y = ground;
  if (!(w->floor_y > o->position.y)) return;
  o->position.y = w->floor_y;
  switch (o->sub_state++) {
    case 1:
      w->velocity.y = kSecondHop;
      break;
    case 2:
      w->velocity.y = kThirdHop;
      break;
    default:
      w->settled = 1;
      break;
  }
}

void fall_start(GameObject* o, PickupWork* w) {
  w->velocity = Vec4{0.0f, kHopUp, kHopForward, 1.0f};
  w->gravity = kGravity;
  w->timer1 = kOpaque;
  w->floor_y = o->position.y;
  GameObject* p = obj_player();
  int32_t yaw;
  const float dx = p ? p->position.x - o->position.x : 0.0f;
  const float dz = p ? p->position.z - o->position.z : 0.0f;
  if (p != nullptr && std::sqrt(dx * dx + dz * dz) < kNearPlayer)
    yaw = angle_of_points(o->position.x, o->position.z, p->position.x, p->position.z);
  else
    yaw = int32_t(rand_int32() & kAngleMask);
  o->angles.y = int16_t(yaw);
  Mat4 turn;
  calc_rot_matrix_y(turn, yaw);
  Vu0ApplyMatrix(w->velocity, turn, w->velocity);
  o->sub_state = 1;
}

void wall_push(GameObject* o, PickupWork* w) {
  CollisionBody* body = wall_probe();
  Model* m = o->model.get();
  if (body == nullptr) return;
  GameObject* p = obj_player();
  const uint32_t joint =
      m != nullptr && m->joint_count > 0 ? emu::to_addr(model_world_matrix(m, 0)) : 0;
  collision_probe_set_sphere(body, kWallRadius, p ? &p->position : &o->position,
                             Vec4{0.0f, 0.0f, 0.0f, 1.0f}, joint);
  collision_set_mask(body, kWallMask);
  collision_sphere_push(body, collision_world(), &o->position, o->prev_position);
  if (w->settled == 0 && w->no_drift == 0) {
    o->position.x += w->velocity.x;
    o->position.z += w->velocity.z;
  }
  if (collision_wall_contact(body) != 0) w->settled = 1;
}

void fall(GameObject* o, PickupWork* w) {
  if (o->sub_state == kFallStart)
    fall_start(o, w);
  else if (o->sub_state < kLying)
    fall_stage(o, w);
  wall_push(o, w);
}

void fade(GameObject* o, PickupWork* w) {
  if (w->permanent) return;
  const uint16_t lived = w->timer0++;
  if (lived <= kLifeFrames) return;
  if (w->timer1 == 0) {
    ++o->routine;
    return;
  }
  --w->timer1;
  if (Model* m = o->model.get()) model_set_alpha_blend_all(m, kFadeBlend, uint32_t(w->timer1));
}

void take_test(GameObject* o) {
  GameObject* p = obj_player();
  if (p == nullptr || !(g_Pad.views[0].game_pressed & kActionButton) || pickup_lock() != 0 ||
      (state_word_a() & kTakingItem) || o->state != 0)
    return;
  const float dx = p->position.x - o->position.x, dy = p->position.y - o->position.y,
              dz = p->position.z - o->position.z;
  if (std::sqrt(dx * dx + dy * dy + dz * dz) >= kTakeReach) return;
  o->state = 1;
  pickup_lock() = kLockAfterTake;
}

void main_a3(GameObject* o) {
  PickupWork* w = work_of(o);
  if (w == nullptr) return;
  switch (o->sub) {
    case kCarried:
      carried(o);
      break;
    case kFree:
      fall(o, w);
      fade(o, w);
      take_test(o);
      break;
    case kHanded:
      handed(o);
      break;
    case kOnJoint:
      on_joint(o, w);
      break;
    case kPlaced:
      o->sub_state = kLying;
      fade(o, w);
      take_test(o);
      break;
    default:
      break;
  }
}

// A new pickup of the variant, or null (its work area too, when it has none).
GameObject* make(uint8_t variant) {
  GameObject* p = obj_create_by_class(kPickupClass, kPickupKind, 0);
  if (p == nullptr) return nullptr;
  if (work_of(p) == nullptr) {
    DbgReportOnce("sobj_pickup", __LINE__);  // the descriptor row gives it no work area
    obj_destroy(p);
    return nullptr;
  }
  p->sub = variant;
  return p;
}

uint8_t player_character() { return uint8_t(game_player().kind); }

}  // namespace

bool point_in_quad_xz(const Vec4 (&quad)[4], const Vec4& p) {
  for (int i = 0; i < 4; ++i) {
    const Vec4& a = quad[i];
    const Vec4& b = quad[(i + 1) & 3];
    if ((p.z - a.z) * (b.x - a.x) - (p.x - a.x) * (b.z - a.z) < 0.0f) return false;
  }
  return true;
}

void sobj5_a3_run(GameObject* o) { sobj_kind_run(o, init_a3, main_a3); }

void sobj5_a3_drop(GameObject* source, uint16_t item, uint8_t count, uint16_t flag) {
  if (source == nullptr) return;
  if (sb06_globals().live.get() == nullptr && item == kGlowItem) return;
  GameObject* p = make(kFree);
  if (p == nullptr) return;
  PickupWork* w = work_of(p);
  p->position = source->position;
  w->item = item;
  w->count = count;
  w->character = player_character();
  w->flag = flag;
  if (source->class_id == kPickupClass) {
    if (source->kind == kNoDriftKind1 || source->kind == kNoDriftKind2) w->no_drift = 1;
    if (source->kind == kLidKind) {
      const Model* m = source->model.get();
      if (m != nullptr && m->joint_count > 1) {
        Mat4 turn;
        calc_rot_matrix_y(turn, source->angles.y);
        Vec4 at;
        Vu0ApplyMatrix(at, turn, kLidOffset);
        const Vec4& part = model_world_matrix(m, 1)->row[3];
        p->position = Vec4{part.x + at.x, part.y + at.y, part.z + at.z, 1.0f};
      }
      w->no_drift = 1;
    }
  }
  if (item == kQuadItem) {
    w->no_drift = 1;
    if (point_in_quad_xz(kQuad399, p->position)) p->position.z = kQuad399NearZ;
  }
}

void sobj5_a3_create(GameObject* owner, const Vec4& offset, uint16_t item, uint8_t count,
                     uint16_t flag) {
  GameObject* p = make(kOnJoint);
  if (p == nullptr) return;
  PickupWork* w = work_of(p);
  actor_of(p)->target = owner;
  if (owner != nullptr) p->position = owner->position;
  w->item = item;
  w->count = count;
  w->character = player_character();
  w->flag = flag;
  w->joint = 0;
  w->offset = offset;
}

GameObject* sobj5_a3_create_owned(GameObject* owner) {
  GameObject* p = make(kCarried);
  if (p == nullptr) return nullptr;
  actor_of(p)->target = owner;
  if (owner != nullptr) p->position = owner->position;
  return p;
}

void sobj5_a3_create_set(GameObject* owner) {
  const Sb06Globals& g = sb06_globals();
  bool first = true;
  for (uint16_t r = 0; r < kSb06GiftRows; ++r) {
    // A row: item kind, count, character.
    const Sb06GiftRow& row = g.gifts[r];
    if (row.flag == 0) continue;
    GameObject* p = make(kCarried);
    if (p == nullptr) continue;
    PickupWork* w = work_of(p);
    actor_of(p)->target = owner;
    if (owner != nullptr) p->position = owner->position;
    w->item = row.flag;
    w->count = row.item;
    w->character = row.count;
    w->flag = r;
    p->number = first ? 0 : 1;
    first = false;
  }
}

void sobj5_a3_set_items(GameObject* pickup, uint16_t item, uint8_t count, uint8_t character) {
  PickupWork* w = pickup != nullptr ? work_of(pickup) : nullptr;
  if (w == nullptr) return;
  w->item = item;
  w->count = count;
  w->character = character;
  w->flag = 0;
}
