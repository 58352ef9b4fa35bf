// The blades, body volumes and spit of em08, the body volume of em11 and em2a, and em0e's flyers
// and swarm pieces.
#include "game/part/wpec_wpf3.h"

#include <algorithm>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/object/collision_probe.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/thrown_part_work.h"
#include "game/part/wp_enemy_util.h"
#include "game/part/wp_owner_keys.h"
#include "game/part/wpa_internal.h"
#include "game/part/wpd8_wpe1.h"
#include "sdk/vu0_math.h"

namespace {

// Supplies the init and main steps of six part kinds, which the run functions at the end pair up
// for part_kind_step. The blades and body volumes hang hit volumes on an owner's joint, strike
// while the owner allows it and end with the owner. The spit and the flyers carry a matrix in
// their own work and travel by themselves, the spit leaving drops that update as separate effects.
// Swarm pieces steer by what the shared g_swarm link tells them of their owner, and renumber the
// remaining pieces when one leaves.
constexpr const char* kModule = "game\\part\\wpec_wpf3";
constexpr uint8_t kHit = 2;
constexpr uint32_t kNoSound = 0xffffffff;
constexpr uint32_t kWindowA = 0x80000000, kWindowB = 0x8000000, kBodyWindow = 0x10;
constexpr uint32_t kSegmentMask = kCollisionMaskFloors | kCollisionMaskThird;

constexpr AttackRecord kEm08Blades[] = {
    {0, 6, 150, 7, 10, 2, 3, 3, 1, 0x28000802, 0, 0},
    {1, 4, 150, 7, 10, 2, 3, 3, 1, 0x28000802, 0, 0},
    {2, 5, 170, 10, 10, 3, 5, 4, 1, 0x2a000802, 0x8, 0},
    {3, 5, 170, 10, 10, 3, 5, 4, 1, 0x2a000802, 0x8, 0},
    kAttackEnd,
};
constexpr AttackRecord kEm08Body[] = {{0, 8, 150, 10, 10, 5, 5, 2, 2, 0x2b000802, 0x1008, 16},
                                      kAttackEnd};
constexpr AttackRecord kEm08Spit[] = {{0, 5, 140, 12, 60, 6, 6, 3, 16, kNoSound, 0x1000, 16},
                                      kAttackEnd};
constexpr AttackRecord kEm11Body[] = {{0, 5, 30, 0, 20, 0, 0, 1, 0, 0x12001102, 0x1000, 16},
                                      kAttackEnd};
constexpr AttackRecord kEm2aBody[] = {{0, 5, 30, 0, 20, 0, 0, 1, 2, kNoSound, 0x1000, 16},
                                      kAttackEnd};
constexpr AttackRecord kEm0eSwarm[] = {
    {0, 5, 260, 10, 5, 0, 0, 2, 1, kNoSound, 0x201, 16},
    {1, 5, 0, 10, 5, 0, 0, 2, 1, kNoSound, 0x200, 16},
    kAttackEnd,
};
Vec4 xyz1(const Vec4& v) { return Vec4{v.x, v.y, v.z, 1.0f}; }
// The sum keeps the w of its first operand, while sub and scaled give w 0, so callers wrap a new
// position in xyz1.
Vec4 add(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
Vec4 sub(const Vec4& a, const Vec4& b) { return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
Vec4 scaled(const Vec4& v, float s) { return Vec4{v.x * s, v.y * s, v.z * s, 0.0f}; }

void volumes_follow(GameObject* o) { part_hit_volumes_update(static_cast<PartObject*>(o)); }
const Mat4* owner_joint(const PartObject* p, uint32_t j) {
  return part_joint_frame(p->owner.get(), j);
}
bool ended(const GameObject* o) { return o == nullptr || wpen::ending(o); }

// ---- 0xec: em08's arm blades

void wpec_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  // The key picks the arm: 0 hangs the blade on joint 17, anything else on joint 22 with the x
  // offsets mirrored. wpec_main must read the key the same way, or a blade would strike in the
  // other arm's window.
  if (p->part_key == 0)
    part_volume_setup(p, {0, 3, 1, {35, 0, 0, 1}, 20, {-25, 0, 0, 1}, 20, kHit, 1},
                      owner_joint(p, 17));
  else
    part_volume_setup(p, {0, 3, 1, {-35, 0, 0, 1}, 20, {25, 0, 0, 1}, 20, kHit, 1},
                      owner_joint(p, 22));
  p->frame_hook = obj_code_register(volumes_follow);
  p->routine = kRoutineMain;
}

void wpec_main(PartObject* p) {
  GameObject* o = wpkeys::owner(p);
  // A missing owner counts as ended, so the part is sent to its end before the null return. An
  // owner that is present but ending still gets its window worked for this frame.
  if (ended(o)) part_go_routine(p, kRoutineEnd);
  if (o == nullptr) return;
  part_hit_window(p, wpkeys::keys(o), p->part_key == 0 ? kWindowA : kWindowB,
                  part_table_copy(kEm08Blades), part_owner_attack_row(o));
}

// ---- 0xed: em08's body volume

void wped_init(PartObject* p) {
  p->flags |= kObjVisible | kObjCameraTest;
  part_volume_setup(p, {0, 1, 1, {0, 0, 0, 1}, 30, {0, 0, 0, 1}, 30, kHit, 2}, owner_joint(p, 12));
  p->routine = kRoutineMain;
}

void wped_main(PartObject* p) {
  GameObject* o = wpkeys::owner(p);
  if (ended(o)) part_go_routine(p, kRoutineEnd);
  if (o == nullptr) return;
  part_hit_window(p, wpkeys::keys(o), kBodyWindow, part_table_copy(kEm08Body), 0);
  // No frame hook is registered for this kind, unlike the blades, so the volume has to be updated
  // here.
  hit_volume_update(p);
}

// ---- 0xee: em08's spit and its drops

constexpr uint16_t kSpitLife = 20;
constexpr uint32_t kDropId = 0x00ff0002, kDropCategory = 0x40200;
constexpr uint8_t kDrops = 4;
constexpr uint16_t kDropFlags = 25;
constexpr uint32_t kDropColour = 0x40676966;
// The drops' parameter bytes: their index, whether they have started, their fall.
constexpr uint32_t kDropIndex = 0, kDropStarted = 1, kDropFall = 4;

ThrownPartWork* thrown(PartObject* p) { return wpen::work_of<ThrownPartWork>(p, kModule); }
float& drop_fall(EffectInstance* e) { return *reinterpret_cast<float*>(&e->parameters[kDropFall]); }
float frand() { return float(rand_real2()); }

void wpee_trail_spawn(PartObject* p, const Vec4& velocity) {
  for (uint8_t i = 0; i < kDrops; ++i) {
    EffectInstance* e = effect_create(kDropId, kDropCategory);
    // Giving up at the first failure leaves the drops made so far with unbroken indices from 0,
    // which the spacing behind the spit depends on.
    if (e == nullptr) return;
    e->update = effect_routine_id(wpeefx_update);
    e->owner2 = p;
    e->parameters[kDropIndex] = i;
    e->position = xyz1(p->position);
    e->velocity = velocity;
  }
}

void wpee_init(PartObject* p) {
  p->flags |= kObjVisible | kObjCameraTest;
  ThrownPartWork* w = thrown(p);
  // The volume refers to the matrix inside the thrown work, so it follows whatever is written
  // there. The matrix and the velocity must both be filled in by the thrower before this first
  // step.
  part_volume_setup(p, {0, 1, 1, {0, 0, 0, 1}, 25, {0, 0, 0, 1}, 25, kHit, 2}, &w->matrix);
  p->fade = kSpitLife;
  // Each drop gets its own copy of the launch velocity and can travel on after the spit is gone.
  wpee_trail_spawn(p, w->velocity);
  p->routine = kRoutineMain;
}

void wpee_main(PartObject* p) { wp_spit_step(p, thrown(p), 0.0f, part_table_copy(kEm08Spit)); }

// One drop's frame: it starts behind the spit by its index, swells while the spit flies, then
// slows, falls, swells less and fades out.
void wpeefx_drop_step(EffectInstance* e) {
  const uint8_t index = e->parameters[kDropIndex];
  if (e->parameters[kDropStarted] == 0) {
    e->parameters[kDropStarted] = 1;
    e->flags = kDropFlags;
    e->colour = kDropColour;
    // Later drops start smaller: index 0 gets a scale of 32 to 39, index 3 one of 26 to 33.
    e->scale = uint16_t(32 + (rand_int32() & 7) - 2 * index);
    e->rotation = uint16_t(rand_int32() & 0xfff);
    effect_frame_list(e, rand_int32() & 1);
    const GameObject* spit = e->owner2.get();
    const Vec4 from = spit != nullptr ? spit->position : e->position;
    // Spaces the drops half a frame of flight apart: at a velocity of 10 along z, index 3 starts
    // 15 behind the spit, before up to 2 of jitter on each axis.
    const Vec4 behind = scaled(e->velocity, -0.5f * float(index));
    e->position =
        Vec4{from.x + behind.x + (frand() - 0.5f) * 4, from.y + behind.y + (frand() - 0.5f) * 4,
             from.z + behind.z + (frand() - 0.5f) * 4, 1.0f};
    return;
  }
  const GameObject* spit = e->owner2.get();
  // The routine is checked as well as validity, so the drops begin to fall as soon as the spit
  // starts ending, not when its object disappears. An object of another kind behind the handle
  // does not count as the spit.
  const bool flying =
      spit != nullptr && obj_is_valid(spit) && spit->kind == 0xee && spit->routine == kRoutineMain;
  if (flying) {
    e->scale = uint16_t(e->scale + 10);
    return;
  }
  // Recomputed from the current velocity on each falling frame, so the drag weakens as the drop
  // slows down.
  e->acceleration = scaled(e->velocity, -0.1f);
  // The fall itself grows: 0.01, 0.02, then 0.03 come off the upward speed, 0.06 after three
  // frames, on top of the drag.
  drop_fall(e) += 0.01f;
  e->velocity.y -= drop_fall(e);
  e->scale = uint16_t(e->scale + 5);
  const uint32_t alpha = e->colour >> 24;
  // Tested before the subtraction so the unsigned alpha cannot wrap. From 0x40 (64) there are
  // seven steps of 8 down to 8, and the next falling frame ends the drop.
  if (alpha <= 8) {
    e->flags |= kEffectKillAfter;
    return;
  }
  e->colour = (e->colour & 0x00ffffff) | ((alpha - 8) << 24);
}

// ---- 0xf0: the body volume of em11 and em2a

constexpr uint8_t kEm11 = 0x11, kEm2a = 0x2a;

void wpf0_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  const GameObject* o = p->owner.get();
  // A missing owner reads as kind 0 and so falls into the refusal below.
  const uint8_t kind = o != nullptr ? o->kind : 0;
  // No owner kind but these two has a set-up: any other ends at once.
  if (kind != kEm11 && kind != kEm2a) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  const float r = kind == kEm11 ? 25.0f : 50.0f;
  part_volume_setup(p, {0, 1, 1, {0, 0, 0, 1}, r, {0, 0, 0, 1}, r, kHit, 1}, owner_joint(p, 0));
  p->attack_table = kind == kEm11 ? part_table_copy(kEm11Body) : part_table_copy(kEm2aBody);
  p->frame_hook = obj_code_register(volumes_follow);
  p->routine = kRoutineMain;
}

void wpf0_main(PartObject* p) {
  GameObject* o = wpkeys::owner(p);
  if (o != nullptr && o->kind == kEm11) {
    // For em11 the attack is live on any frame the owner is not disarmed, with no key window. The
    // other owner opens it through its motion keys and selects the attack row itself.
    p->attack_found = part_attack_load(p, &p->attack, p->attack_table.get(), 0) ? 1 : 0;
    if (p->attack_found && !part_owner_disarmed(p)) hit_volume_activate_all(p);
  } else if (o != nullptr) {
    part_hit_window(p, wpkeys::keys(o), kWindowB, p->attack_table.get(), part_owner_attack_row(o));
  }
  // Tested last, so an ending owner still has its attack worked this frame. A null owner passes
  // both branches above and ends the part here.
  if (ended(o)) part_go_routine(p, kRoutineEnd);
}

// ---- 0xf2: em0e's flyers

constexpr float kDartSpeed = 15.0f, kHomingSpeed = 7.5f, kDartSlow = 0.05f;
constexpr uint16_t kDartLife = 120, kHomingLife = 780;
constexpr int16_t kFirstTurn = 5, kDartSlowFrames = 150;
constexpr int16_t kDartHits = 4;
constexpr int32_t kPitchTurn = 24, kYawTurn = 32;
constexpr float kHomingNear = 150.0f;
constexpr uint32_t kPlayerAimJoint = 10;

FlyerWork* flyer(PartObject* p) { return wpen::work_of<FlyerWork>(p, kModule); }

void flyer_hit_reaction(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  if (part_hit_first(p) == nullptr) obj_hit_receive(p);
}

void wpf2_init(PartObject* p) {
  FlyerWork* w = flyer(p);
  p->flags |= kObjCameraTest;
  p->state = 0;
  const bool dart = p->sub == 0;
  const Vec4 z = w->matrix.row[2];
  // Despite its name, this holds the step added to the position on each move: 15 along the Z row
  // for a dart, 7.5 for a homing flyer.
  p->destination = scaled(z, dart ? kDartSpeed : kHomingSpeed);
  // The first step is taken already here, so the volumes and the previous position start one step
  // ahead of the launch point.
  p->position = xyz1(add(p->position, p->destination));
  w->matrix.row[3] = p->position;
  p->prev_position = p->position;
  const uint32_t angles = calc_vec_to_angles(z);
  // The angles come packed in one word, pitch in the low half and yaw in the high half;
  // wpf2_homing_step unpacks them the same way.
  p->angles.x = int16_t(angles & 0xffff);
  p->angles.y = int16_t(angles >> 16);
  // Taken once at launch. The homing flyer therefore steers for where the player's joint was then,
  // not for where the player goes afterwards.
  w->target = wpen::joint_point(obj_player(), kPlayerAimJoint);
  if (dart) {
    // The two volumes run between opposite corners, (40, 40) to (-40, -40) and (-40, 40) to (40,
    // -40), crossing as an X over the dart's front.
    part_volume_setup(p, {0, 4, 2, {40, 40, 0, 1}, 17, {-40, -40, 0, 1}, 17, kHit, 2}, &w->matrix);
    part_volume_setup(p, {1, 4, 2, {-40, 40, 0, 1}, 17, {40, -40, 0, 1}, 17, kHit, 2}, &w->matrix);
    p->fade = kDartLife;
    w->hits_left = kDartHits;
  } else {
    part_volume_setup(p, {0, 1, 2, {0, 0, 0, 1}, 17, {0, 0, 0, 1}, 17, kHit, 2}, &w->matrix);
    part_volume_setup(p, {1, 1, 2, {0, 0, 0, 1}, 25, {0, 0, 0, 1}, 25, 0, 0}, &w->matrix);
    p->fade = kHomingLife;
    w->hits_left = 0;
  }
  w->timer1 = kFirstTurn;
  p->hit_reaction = obj_code_register(flyer_hit_reaction);
  p->attack_table = wpa::table(wpa::Table::WpA8);  // em0e's flyers strike with table A
  p->routine = kRoutineMain;
}

void wpf2_dart_step(PartObject* p, FlyerWork* w) {
  if (p->state == 0) {
    // Starting from 5, the count drops below zero on the sixth call. The dart has then made five
    // full steps of 15, and moves on by 0.75 a frame from this one.
    if (--w->timer1 < 0) {
      p->destination = scaled(p->destination, kDartSlow);
      w->timer1 = kDartSlowFrames;
      p->state = 1;
    }
  } else if (p->state == 1) {
    if (--w->timer1 < 0) p->state = 2;
  }
  p->position = xyz1(add(p->position, p->destination));
}

int16_t turn_toward(int16_t from, int32_t to, int32_t limit) {
  // Angles are 12 bits to a turn, and the difference is folded so the shorter way round is taken.
  // From 0xff0 to 0x010 it is +32; with a limit of 24 the result is 0x008, across the wrap. An
  // exact half turn goes the negative way.
  int32_t d = ((to - from) & 0xfff);
  if (d >= 0x800) d -= 0x1000;
  d = std::clamp(d, -limit, limit);
  return int16_t((from + d) & 0xfff);
}

void wpf2_homing_step(PartObject* p, FlyerWork* w) {
  if (p->state == 0) {
    p->position = xyz1(add(p->position, p->destination));
    if (--w->timer1 < 0) {
      // The meaning of the step changes here: until now it was a world direction, from now on it
      // is a forward step in the flyer's own frame, turned by its angles before use. Mixing the
      // two would send the flyer off course.
      p->destination = Vec4{0, 0, kHomingSpeed, 0};
      p->state = 1;
    }
    return;
  }
  if (p->state == 1) {
    const uint32_t to = calc_vec_to_angles(sub(w->target, p->position));
    p->angles.x = turn_toward(p->angles.x, int32_t(to & 0xffff), kPitchTurn);
    p->angles.y = turn_toward(p->angles.y, int32_t(to >> 16), kYawTurn);
    // Within 150 of the target point it stops steering and keeps its last heading, so it flies on
    // past the point instead of circling it.
    if (wpen::distance(p->position, w->target) < kHomingNear) p->state = 2;
  }
  Mat4 r;
  calc_rot_matrix_xy(r, p->angles.x, p->angles.y);
  p->position = xyz1(add(p->position, wpen::turned(r, p->destination)));
  // The old translation is carried over because wpf2_main writes the new position only after the
  // wall test.
  r.row[3] = w->matrix.row[3];
  w->matrix = r;
}

void wpf2_main(PartObject* p) {
  FlyerWork* w = flyer(p);
  // The guard keeps the count from going negative; a homing flyer starts at 0 and stays there.
  if (p->hits_dealt != 0 && w->hits_left > 0) --w->hits_left;
  if (p->hits_taken != 0) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  // This field serves as the flight timer, 120 frames for a dart and 780 for a homing flyer.
  if (p->fade > 0) --p->fade;
  if (p->fade == 0) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  if (p->sub == 0)
    wpf2_dart_step(p, w);
  else
    wpf2_homing_step(p, w);
  Vec4 hit{}, normal{};
  if (part_segment_hit(p->prev_position, p->position, kSegmentMask, &hit, &normal)) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  // The order matters: the model root copies this matrix and the volumes refer to it, so the new
  // position must be in place before either is brought up to date.
  w->matrix.row[3] = p->position;
  if (Model* m = p->model.get()) m->root = w->matrix;
  part_hit_window(p, 1, 1, p->attack_table.get(), 0);
  hit_volume_update(p);
}

// ---- 0xf3: em0e's swarm pieces

constexpr uint8_t kSwarmKind = 0xf3;
constexpr uint8_t kSwarmStrike = 4, kSwarmDismissed = 5, kSwarmHold = 6;
constexpr float kSeekSlowest = 0.75f, kSeekFastBand = 15.0f, kSeekFast = 20.0f;
constexpr uint32_t kFlickerParts = 20, kFlickerShapes = 6;

// Shared by all swarm pieces. The three helpers below supply a default for an empty entry, so
// pieces also run with nothing installed.
SwarmOwnerLink g_swarm;

Vec4 swarm_target(GameObject* o, uint32_t key) {
  return g_swarm.target_point ? g_swarm.target_point(o, key) : xyz1(o->position);
}
uint8_t swarm_mode(GameObject* o) { return g_swarm.mode ? g_swarm.mode(o) : 0; }
float swarm_value(GameObject* o) { return g_swarm.value ? g_swarm.value(o) : 0.0f; }

void show_part(Model* m, uint32_t i, bool shown) {
  // The bounds test lets callers walk a fixed 20 shapes even when the model has fewer or there is
  // no model.
  if (m == nullptr || i >= m->part_count) return;
  if (ModelPart* part = model_part(m, i))
    part->flags = shown ? part->flags & ~kPartHidden : part->flags | kPartHidden;
}

// The piece leaves its slot; the pieces left take the lowest slots in order, with keys 0, 1, 2
// ..., and the owner keeps their count.
void wpf3_unlink(PartObject* p) {
  GameObject* o = part_owner_listed(p);
  if (o == nullptr || o == p) return;
  GameObject* kept[kObjChildSlots] = {};
  // Works in two passes: the first takes the swarm pieces out of their slots, the second puts them
  // back from the lowest free one. With slots A, X, p, B, where X is another kind of child, the
  // result is A, X, B, with keys 0 and 1 for A and B and a count of 2.
  uint32_t n = 0;
  for (auto& slot : o->children) {
    GameObject* c = slot.get();
    if (c == p) slot = nullptr;
    if (c == nullptr || c == p || c->class_id != 4 || c->kind != kSwarmKind) continue;
    kept[n++] = c;
    slot = nullptr;
  }
  uint32_t at = 0;
  for (uint32_t i = 0; i < n; ++i) {
    while (at < kObjChildSlots && o->children[at].get() != nullptr) ++at;
    if (at == kObjChildSlots) break;
    o->children[at] = kept[i];
    static_cast<PartObject*>(kept[i])->part_key = uint8_t(i);
  }
  // Reported even when it is 0, so the owner learns that its last piece has gone.
  if (g_swarm.count_set) g_swarm.count_set(o, uint8_t(n));
}

void wpf3_init(PartObject* p) {
  p->flags |= kObjVisible | kObjCameraTest;
  part_volume_setup(p, {0, 1, 2, {0, 0, 0, 1}, 17, {0, 0, 0, 1}, 17, kHit, 2}, part_world_frame(p));
  part_volume_set(p, 0, true);
  p->attack_table = part_table_copy(kEm0eSwarm);
  p->player_side = 1;  // ends without a fade
  // wpf3_flicker uses this word as its countdown; at 0 the first call already runs it out and
  // shows a shape, as all of them are hidden below.
  p->kind_word = 0;
  p->number = uint8_t(rand_int32() % kFlickerShapes);
  Model* m = p->model.get();
  for (uint32_t i = 0; i < kFlickerParts; ++i) show_part(m, i, false);
  p->destination = Vec4{0, 0, 0, 0};
  p->routine = kRoutineMain;
}

void wpf3_seek(PartObject* p, const Vec4& target, float speed) {
  const Vec4 d = sub(target, p->position);
  const float len = calc_vec_length(d);
  // A piece already on its target has no direction to move in, and the division below would be by
  // zero.
  if (len <= 0.0f) return;
  p->position = xyz1(add(p->position, scaled(d, speed / len)));
}

void wpf3_flicker(PartObject* p) {
  auto& timer1 = reinterpret_cast<int16_t&>(p->kind_word);
  // A drawn value of 3 lets three calls pass and changes the shape on the fourth.
  if (--timer1 >= 0) return;
  timer1 = int16_t(rand_int32() % 3 + 1);
  Model* m = p->model.get();
  show_part(m, p->number, false);
  // The start shape is drawn from the first six, but from there the flicker walks through all 20
  // and returns to 0 after 19.
  p->number = uint8_t(uint32_t(p->number) + 1 >= kFlickerParts ? 0 : p->number + 1);
  show_part(m, p->number, true);
}

void wpf3_end(PartObject* p) {
  // Leaves the owner's slots before the routine change, so that the remaining pieces are
  // renumbered and the count corrected in the same frame.
  wpf3_unlink(p);
  part_go_routine(p, kRoutineEnd);
}

void wpf3_main(PartObject* p) {
  GameObject* o = wpkeys::owner(p);
  // The ended test also covers a null owner, so the owner can be used without checks from here on.
  if (ended(o) || p->hits_taken != 0) {
    wpf3_end(p);
    return;
  }
  const Vec4 target = swarm_target(o, p->part_key);
  // Speed follows the distance: a piece 10 away moves 10 and arrives in one step. Above 15 it is a
  // flat 20, and below 0.75 it stays at 0.75, so a piece that close swings past its point instead
  // of resting on it.
  float speed = std::max(wpen::distance(p->position, target), kSeekSlowest);
  if (speed > kSeekFastBand) speed = kSeekFast;
  const uint8_t mode = swarm_mode(o);
  // A striking piece turns to the player; in the other modes it turns to its owner. Only the yaw
  // is changed.
  const GameObject* face = mode == kSwarmStrike ? obj_player() : o;
  if (face != nullptr)
    p->angles.y = int16_t(calc_vec_to_angles(sub(face->position, p->position)) >> 16);
  if (p->sub_state == 0) wpf3_seek(p, target, speed);
  if (Model* m = p->model.get()) m->root.row[3] = p->position;
  if (mode == kSwarmStrike) {
    // In strike mode the attack opens only while the value is negative, with row 0. Hold mode uses
    // row 1 and does not look at the value.
    if (swarm_value(o) < 0.0f) {
      part_hit_window(p, 1, 1, p->attack_table.get(), 0);
      hit_volume_update(p);
    }
  } else if (mode == kSwarmDismissed) {
    wpf3_end(p);
    return;
  } else if (mode == kSwarmHold) {
    part_hit_window(p, 1, 1, p->attack_table.get(), 1);
  }
  wpf3_flicker(p);
}

}  // namespace

void wpec_run(GameObject* part) { part_kind_step(part, wpec_init, wpec_main); }
void wped_run(GameObject* part) { part_kind_step(part, wped_init, wped_main); }
void wpee_run(GameObject* part) { part_kind_step(part, wpee_init, wpee_main); }
void wpf0_run(GameObject* part) { part_kind_step(part, wpf0_init, wpf0_main); }
void wpf2_run(GameObject* part) { part_kind_step(part, wpf2_init, wpf2_main); }
void wpf3_run(GameObject* part) { part_kind_step(part, wpf3_init, wpf3_main); }

void wpeefx_update(EffectInstance* effect) {
  if (effect != nullptr) wpeefx_drop_step(effect);
}

// The link is copied whole, so a later call replaces all entries, and one left empty returns to
// its default.
void wpf3_owner_link_install(const SwarmOwnerLink& link) { g_swarm = link; }
