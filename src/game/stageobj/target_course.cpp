/*
 * Runs a shooting course of moving targets, posts and the markers that accompany them. The spawn
 * functions make a target or post with its marker and keep the link in the object's work; the
 * dispatchers then run init and main by the routine byte. A destroyed target scatters into pieces
 * and, for one kind, adds a blast to the shared g_TargetBlasts list. target_blasts_step grows the
 * blasts and marks targets as caught, and those targets break in their own next main step, which
 * can set off further blasts. target_course_move carries the targets along their lanes.
 */
#include "game/stageobj/target_course.h"

#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "game/effect/ascr_shared.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect2/effect_joint_sprite.h"
#include "game/effect2/fx28.h"
#include "game/menu/challenge.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/player/player_flow.h"
#include "game/player/player_object.h"
#include "game/sound/sound_services.h"
#include "game/stageobj/kind_ops.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stage_objects.h"

// The work structs are laid over the object's extra work by a cast, so each must fit the size
// reserved for it.
static_assert(sizeof(TargetWork) <= kTargetCourseWork);
static_assert(sizeof(PostWork) <= kTargetCourseWork);
static_assert(sizeof(MarkerWork) <= kTargetCourseWork);

TargetBlastList g_TargetBlasts;

namespace {

constexpr uint16_t kDrawFlags = 0x06, kPostFlags = 0x46;
constexpr uint8_t kLockable = 4;
constexpr uint32_t kHitKindTarget = 7, kHitKindMarker = 4;
constexpr uint32_t kPostMask = 8, kMarkerMask = 0x80000000;
constexpr float kTargetVolume = 75.0f, kPostVolume = 45.0f, kMarkerVolume = 50.0f;
constexpr uint32_t kTextureGroup = 1, kTargetTexture = 0xed05;
// The course marker is only a point to lock on to: its model is not drawn.
constexpr uint32_t kModelNotDrawn = kModelFlagHidden;
constexpr uint16_t kPostObjectBits = 0x3;
constexpr uint32_t kFreezeTargets = 0x200000;  // state word B: targets and markers hold still

constexpr uint32_t kSoundSecondHit = 0x1206080f, kSoundBurst = 0x1006080f;
constexpr uint32_t kSoundBlast = 0x1406080f, kSoundPost = 0x1306080f, kSoundPieces = 0x1805;
constexpr uint8_t kRowSecondHit = 25, kRowBurst = 24;

constexpr float kBlastDrop = 180.0f, kCatchReach = 70.0f;
constexpr uint32_t kBurstCategory = 512, kBurstPacked = 0x1000010;

constexpr float kMarkerRaise = 10.0f, kPostMarkerDrop = 15.0f, kPostMarkerBelow = 75.0f;
constexpr float kFlapStep = 4.2399282f, kFlapScale = 0.61086524f;
constexpr float kPi = 3.14159265f;
constexpr uint32_t kWingJoints[2] = {2, 3};

// Where a target's effect rows and its sparks sit: the middle of its board.
constexpr Vec4 kTargetCentre{0.0f, -150.0f, 0.0f, 0.0f};
// The pieces of the target model (parts 1-16), offsets from its root: a 4 x 4 board of ours.
constexpr Vec4 debris_offset(uint32_t i) {
  return Vec4{-75.0f + 50.0f * float(i % 4), -75.0f - 50.0f * float(i / 4), 0.0f, 0.0f};
}

struct Lane {
  float x, y, z;
  uint8_t direction;
};
constexpr Lane kLanes[4] = {
    {750, 310, 2300, 1}, {600, 325, -300, 2}, {450, 340, 2300, 1}, {300, 355, -300, 2}};
// The limits lie 100 beyond the lane starts at 2300 and -300, so a new target is not removed at
// once.
constexpr float kLaneFar = 2400.0f, kLaneNear = -400.0f;

// Class, kind and the presence of extra work are checked before the cast, so callers may pass a
// null or unrelated object and get null back.
template <class W>
W* work_of(GameObject* o, uint8_t kind) {
  if (o == nullptr || o->class_id != 5 || o->kind != kind || !o->extra_work) return nullptr;
  return reinterpret_cast<W*>(o->extra_work.get());
}

ActorObject* actor(GameObject* o) { return static_cast<ActorObject*>(o); }

void set_hit_callback(GameObject* o, KindRoutineIndex index) {
  actor(o)->post_hook = kind_routine_code(index);
}

// One volume of the size on the root joint, switched on.
void root_volume(GameObject* o, float size, uint32_t kind, uint32_t flags) {
  if (o->hit_volume_count == 0) return;
  const Mat4* root = model_world_matrix(o->model.get(), 0);
  const Vec4 at{0.0f, 0.0f, 0.0f, 1.0f};
  hit_volume_setup(o, 0, 1, 1, root, size, &at, size, &at, kind, flags);
  hit_volume_enable_all(o);
  hit_volume_activate_all(o);
}

void part_hidden(Model* m, uint32_t i, bool hidden) {
  // A missing model or part is skipped, so callers need not test for either.
  if (ModelPart* p = m ? model_part(m, i) : nullptr)
    p->flags = hidden ? p->flags | kPartHidden : p->flags & ~kPartHidden;
}

void sound(uint32_t id) { se_request(id, 0, nullptr, 0, 0, 0, 0); }

// ---- Kind 0xed, the target.

void target_init(GameObject* o) {
  TargetWork* w = target_work(o);
  o->flags |= kDrawFlags;
  Model* m = o->model.get();
  if (m) {
    model_reset_light_colours(m);
    model_hide_group(m, 1);
  }
  o->target_class = 0;
  set_hit_callback(o, kSobj5EdHit);
  Vec4 size{kTargetVolume, kTargetVolume, 0.0f, 1.0f};
  collision_sphere_add(o, &size, nullptr, nullptr);
  root_volume(o, kTargetVolume, kHitKindTarget, 0);
  // The intact board is part 0; its pieces stay hidden until destroy swaps them in.
  for (uint32_t i = 1; i <= kTargetDebrisParts; ++i) part_hidden(m, i, true);
  sobj_bind_motion(o);
  const uint8_t kind = o->sub;
  // Kind 4 needs two hits and the others break at the first.
  if (w) w->hit_points = kind == 4 ? 2 : 1;
  if (kind <= 3) fx28_spawn_set_e(o, kind);
  // The kind sits above the low 16 bits of the id: kind 2 looks up 0x2ed05.
  TextureRecord* t = vram_find_texture(kTextureGroup, (uint32_t(kind) << 16) + kTargetTexture);
  // Kept so that target_stand can set the same texture again with another mode after the first
  // hit.
  if (w) w->texture = t;
  if (m && t) model_set_texture_source(m, t, 0);
  if (w) w->hit_timer = 0;
  o->state = o->sub_state = o->parameter = o->step = 0;
  o->routine = kRoutineMain;
}

// One score mark about the point: three MT19937 reals for x, y and z.
void score_mark(const Vec4& at, uint8_t code) {
  Vec4 p = at;
  p.x += 50.0f - 100.0f * float(rand_real2());
  // The reals run from 0 up to but not including 1, so y lands 100 to 200 below the point while x
  // and z stay within 50 of it. A draw of 0.5 gives exactly 150 below.
  p.y += -150.0f + 50.0f - 100.0f * float(rand_real2());
  p.z += 50.0f - 100.0f * float(rand_real2());
  fx06_spawn(p, code, 500);
}

// Level 0 gives one mark and level 5 or more gives six; a combo above 5 adds one, so a call makes
// at most seven. Kinds 2 and 4 call this several times.
void score_drop(GameObject* o) {
  uint32_t n = g_Challenge.level + 1;
  if (n > 6) n = 6;
  if (g_Challenge.combo > 5) ++n;
  GameObject* player = obj_player();
  const bool endless = player && (pl_block_of(player)->player_flags & kPlSpecialMode);
  for (uint32_t i = 0; i < n; ++i) score_mark(o->position, endless ? 130 : 2);
}

// The random value b of a term read after `steps` steps of the general generator.
uint32_t draw_b(uint32_t steps) {
  // Advances the shared generator in place, so each draw changes what its later users get.
  uint32_t& word = g_System.fast_random[0];
  for (uint32_t i = 0; i < steps; ++i) frand_step(word);
  return word >> 8;
}

// Gives the pieces their start and speed. The hard form divides by less and so throws them faster:
// with yaw 0, piece 0 at offset (-75, -75) gets x -75 / 5 = -15 and y (-75 + 130) / 10 = 5.5, or
// -37.5 and 11 when hard.
void debris_setup(GameObject* o, TargetWork& w, bool hard) {
  const float a = hard ? 2.0f : 5.0f, b = hard ? 5.0f : 10.0f;
  const int16_t yaw = o->angles.y;
  for (uint32_t i = 0; i < kTargetDebrisParts; ++i) {
    TargetDebrisPart& p = w.debris[i];
    Vec4 turned, twice;
    ascr_vec_rot_y(turned, debris_offset(i), yaw);
    ascr_vec_rot_y(twice, turned, yaw);
    p.position =
        Vec4{o->position.x + turned.x, o->position.y + turned.y, o->position.z + turned.z, 1.0f};
    p.angles[0] = 0;
    p.angles[1] = yaw;
    p.angles[2] = 0;
    p.velocity = Vec4{twice.x / a, (twice.y + 130.0f) / b, twice.z / a, 0.0f};
    p.acceleration = Vec4{0.0f, -1.0f, 0.0f, 0.0f};
    for (int16_t& s : p.spin) {
      const uint32_t r = draw_b(2);
      // The size is 32 to 63 and the lowest bit also picks the sign: low bits 5 give 37, low bits
      // 6 give -38.
      const int16_t v = int16_t(32 + (r & 31));
      s = (r & 1) ? v : int16_t(-v);
    }
    p.bounces = 3;
  }
  w.fade_timer = 20;
  w.fade_alpha = 128;
  w.settled = 0;
}

// Breaks the target in one pass: score chain, collision off, sounds and effects, pieces shown,
// reward by kind, debris started. A direct hit takes precedence over a catch, so a target both
// shot and caught does not raise the challenge level.
void destroy(GameObject* o, TargetWork& w, bool direct) {
  if (w.caught && !direct) challenge_level_up();
  const uint32_t chain = g_Challenge.level;
  // Read after the possible level-up, so the effect shows the new chain: level 1 gives index 0,
  // and level 4 or more gives index 3.
  if (chain != 0) fx07_spawn_k21(o, uint8_t(chain - 1 < 3 ? chain - 1 : 3));
  collision_spheres_clear(o);
  // The volumes are switched off here because the object lives on in its debris state and must not
  // take further hits.
  for (uint32_t i = 0; i < o->hit_volume_count; ++i)
    if (HitVolume* v = o->hit_volumes[i].get()) v->active = 0;
  o->flags &= ~kObjCastsShadow;
  sound(kSoundBurst);
  effect_spawn_joint_descs(o, kRowBurst, 0, &kTargetCentre);
  const Mat4* root = model_world_matrix(o->model.get(), 0);
  se_request(kSoundPieces, 0, root ? static_cast<const void*>(&root->row[3]) : &o->position, 0, 0,
             0, 0);
  Model* m = o->model.get();
  part_hidden(m, 0, true);
  for (uint32_t i = 1; i <= kTargetDebrisParts; ++i) part_hidden(m, i, false);
  const uint8_t kind = o->sub;
  switch (kind) {
    case 0:
      score_drop(o);
      break;
    case 1:
      // This blast can catch neighbouring targets, whose own destruction may add more blasts.
      target_blast_add(Vec4{o->position.x, o->position.y - kBlastDrop, o->position.z, 1.0f});
      sound(kSoundBlast);
      score_drop(o);
      break;
    case 2:
      for (int i = 0; i < 3; ++i) score_drop(o);
      break;
    case 3:
      if (GameObject* player = obj_player()) pl_add_stock(player, 5);
      break;
    case 4:
      for (int i = 0; i < 4; ++i) score_drop(o);
      break;
    default:
      break;
  }
  debris_setup(o, w, kind == 1);
  // Moves a waiting marker from state 0 to 1, where marker_main lets it rise and fade. The link is
  // dropped next, so target_main no longer pulls it along.
  if (GameObject* marker = w.marker.get()) ++marker->state;
  w.marker = nullptr;
  o->state = 1;
}

// Damage comes from a shot or from a blast's catch. A shot also starts an 8-frame timer during
// which sobj5_ed_hit keeps the volumes off, so one shot is not counted again.
void target_stand(GameObject* o, TargetWork& w) {
  bool direct = false;
  if (o->hits_taken != 0) {
    o->hits_taken = 0;
    w.hit_timer = 8;
    direct = true;
  } else if (!w.caught) {
    return;
  }
  if (w.hit_points > 0) --w.hit_points;
  // Still standing after a hit: the texture mode changes and the catch mark is cleared, or the
  // next frame would take off another point for the same catch.
  if (w.hit_points > 0) {
    Model* m = o->model.get();
    if (m && w.texture) model_set_texture_source(m, w.texture.get(), 2);
    fx00_spawn_sparks(Vec4{o->position.x, o->position.y - 150.0f, o->position.z, 1.0f});
    effect_spawn_joint_descs(o, kRowSecondHit, 0, &kTargetCentre);
    sound(kSoundSecondHit);
    w.caught = 0;
    return;
  }
  destroy(o, w, direct);
}

void place_part(Model* m, uint32_t i, const TargetDebrisPart& p) {
  ModelPart* part = m ? model_part(m, i) : nullptr;
  const ModelPartRecord* r = part ? model_part_record(part) : nullptr;
  // The part's record names its joint, and the piece is placed by overwriting that joint's world
  // matrix.
  Mat4* world = r ? model_world_matrix(m, r->joint) : nullptr;
  if (world == nullptr) return;
  calc_rot_matrix_xyz(*world, AngleVec{p.angles[0], p.angles[1], p.angles[2]});
  world->row[3] = p.position;
}

// Pieces move on alternate frames, even-numbered ones on even frame counts and odd-numbered ones
// on odd counts, so half of them are simulated per call.
void target_debris(GameObject* o, TargetWork& w) {
  const uint32_t parity = g_System.frame_count & 1;
  Model* m = o->model.get();
  for (uint32_t i = 0; i < kTargetDebrisParts; ++i) {
    TargetDebrisPart& p = w.debris[i];
    if ((i & 1) != parity) {
      // A piece that is not due is still written to the model at its kept position and angles.
      // Part i + 1 is used because part 0 is the whole board.
      place_part(m, i + 1, p);
      continue;
    }
    p.position.x += p.velocity.x;
    p.position.y += p.velocity.y;
    p.position.z += p.velocity.z;
    p.velocity.x += p.acceleration.x;
    p.velocity.y += p.acceleration.y;
    p.velocity.z += p.acceleration.z;
    // Angles wrap at 4096 in both directions: 4090 + 37 becomes 31, and 10 - 40 becomes 4066.
    for (int k = 0; k < 3; ++k) p.angles[k] = int16_t((p.angles[k] + p.spin[k]) & 0xfff);
    float ground = 0.0f;
    Vec4 plane{};
    if (collision_ground_height(collision_world(), p.position, &ground, &plane) == 0 &&
        p.position.y < ground) {
      // The piece is put back on the ground whenever it sinks below. Three times its fall is also
      // turned into a rise at half speed; after that it is just held at ground height.
      p.position.y = ground;
      if (p.bounces > 0) {
        p.velocity.y *= -0.5f;
        if (--p.bounces == 0) ++w.settled;
      }
    }
    place_part(m, i + 1, p);
  }
  // The pieces stay opaque for 20 calls, then alpha falls by one per call from 128, so the debris
  // ends at the 148th call.
  if (w.fade_timer > 0) {
    --w.fade_timer;
    return;
  }
  if (w.fade_alpha > 0) --w.fade_alpha;
  for (uint32_t i = 1; i <= kTargetDebrisParts && m; ++i)
    model_part_set_alpha_blend(m, i, 100, w.fade_alpha);
  // Leaving the main routine stops this object's work here, since dispatch runs nothing but init
  // and main.
  if (w.fade_alpha == 0) ++o->routine;
}

void target_main(GameObject* o) {
  TargetWork* w = target_work(o);
  if (w == nullptr) return;
  if (w->hit_timer > 0) --w->hit_timer;
  if (o->state == 0)
    target_stand(o, *w);
  else if (o->state == 1)
    target_debris(o, *w);
  // Done after the state step, so a target destroyed in this frame has already let go of its
  // marker.
  if (GameObject* marker = w->marker.get()) {
    marker->position = o->position;
    marker->position.y += kMarkerRaise;
  }
}

// ---- Kind 0xef, the post.

void post_init(GameObject* o) {
  o->flags |= kPostFlags;
  Model* m = o->model.get();
  if (m) {
    model_reset_light_colours(m);
    model_hide_group(m, 1);
  }
  set_hit_callback(o, kSobj5EfHit);
  sobj_bind_motion(o);
  root_volume(o, kPostVolume, kHitKindTarget, kPostMask);
  part_hidden(m, 1, true);
  o->flags |= kPostObjectBits;
  o->routine = kRoutineMain;
  // Posts made with a movement limit have sub 1 and start in the state that sets up the swing.
  if (o->sub == 1) o->state = 1;
}

void post_main(GameObject* o) {
  PostWork* w = post_work(o);
  if (w == nullptr) return;
  // State 1 loads the swing once and state 2 runs it along z. The acceleration flips after the
  // velocity has passed the limit: with speed 1 and limit 3 the velocity climbs to 4, then falls
  // to -4 and turns again.
  if (o->state == 1) {
    w->acceleration = w->speed;
    w->velocity = 0.0f;
    o->state = 2;
  } else if (o->state == 2) {
    o->position.z += w->velocity;
    w->velocity += w->acceleration;
    if (w->velocity > 0.0f && w->velocity > w->limit)
      w->acceleration = -w->speed;
    else if (w->velocity < 0.0f && w->velocity < -w->limit)
      w->acceleration = w->speed;
  }
  // A post takes no damage: the hit count is cleared and answered with a sound.
  if (o->hits_taken != 0) {
    o->hits_taken = 0;
    sound(kSoundPost);
  }
  if (GameObject* marker = w->marker.get()) {
    // x is not copied because a post moves along z alone.
    marker->position.z = o->position.z;
    marker->position.y = o->position.y - kPostMarkerDrop;
  }
}

// ---- Kind 0xf0, the marker.

void marker_init(GameObject* o) {
  o->flags |= kDrawFlags;
  Model* m = o->model.get();
  if (m) model_hide_group(m, 1);
  if (MarkerWork* w = marker_work(o)) *w = MarkerWork{0.0f, 0.0f, 128};
  o->routine = kRoutineMain;
  // A non-zero sub makes the fixed lock-on point: state 2, a hit volume and no drawn model. It
  // returns before the sprite effect and the flapping set-up below.
  if (o->sub != 0) {
    o->target_class = kLockable;
    o->state = 2;
    root_volume(o, kMarkerVolume, kHitKindMarker, kMarkerMask);
    if (m) m->flags |= kModelNotDrawn;
    set_hit_callback(o, kSobj5EfHit);
    return;
  }
  if (m) model_reset_light_colours(m);
  // Without a free effect the marker still works, just without its sprite.
  if (EffectInstance* e = effect_create(0x00ff0002, 0x100000)) {
    e->owner = o;
    e->update = effect_routine_id(ascr_e00_bone_sprite_update);
    e->draw = effect_routine_id(ascr_e00_bone_sprite_draw);
  }
  o->state = o->sub_state = o->parameter = 0;
  // Falls by 4 per frame in marker_main's fade, in step with the work's level.
  o->step = 128;
}

void flap(GameObject* o, MarkerWork& w) {
  // The step is larger than pi, so after wrapping the phase in effect goes back by about 2.043
  // radians per frame.
  w.phase += kFlapStep;
  while (w.phase > kPi) w.phase -= 2.0f * kPi;
  while (w.phase <= -kPi) w.phase += 2.0f * kPi;
  // The sine is shifted to 0..2, so the wings open from 0 to about 1.22 radians (70 degrees) and
  // never pass below the rest pose.
  const float c = (std::sin(w.phase) + 1.0f) * kFlapScale;
  Model* m = o->model.get();
  if (m == nullptr || m->binds == 0) return;
  const Vec4* binds = emu::to_ptr<const Vec4>(m->binds);
  for (uint32_t k = 0; k < 2; ++k) {
    const uint32_t j = kWingJoints[k];
    ModelJoint* joint = model_joint(m, j);
    if (joint == nullptr) continue;
    // The two joints turn by opposite angles, which makes the flap symmetrical.
    calc_rot_matrix_xyz_rad(joint->local, Vec4{0.0f, 0.0f, k == 0 ? -c : c, 0.0f});
    // The joint's bind position is written back after the rotation, so the wing stays attached at
    // its own place.
    joint->local.row[3] = Vec4{binds[j].x, binds[j].y, binds[j].z, 1.0f};
  }
}

// State 0 flaps, state 1 rises and fades, and state 2 stays still.
void marker_main(GameObject* o) {
  MarkerWork* w = marker_work(o);
  if (w == nullptr) return;
  if (o->state == 1) {
    // The rise speeds up by 0.5 per frame: 0.5, then 1.0, for 1.5 in total after two frames. A
    // level of 128 is used up in 32 frames.
    w->rise += 0.5f;
    o->position.y += w->rise;
    w->level -= 4;
    if (w->level < 0) w->level = 0;
    if (Model* m = o->model.get()) {
      model_set_alpha_blend_all(m, 100, uint32_t(w->level));
      model_part_set_alpha_ref(m, 2, uint32_t(w->level));
      model_part_set_alpha_ref(m, 3, uint32_t(w->level));
    }
    o->step = uint8_t(o->step >= 4 ? o->step - 4 : 0);
    // The faded marker leaves the main routine and is not stepped here again.
    if (w->level == 0) ++o->routine;
    return;
  }
  if (o->state == 2) return;
  if (!(state_word_b() & kFreezeTargets)) flap(o, *w);
}

// Builds a kind's dispatcher from its two routines; other routine values do nothing, which is how
// raising the routine byte ends an object's activity.
template <void (*Init)(GameObject*), void (*Main)(GameObject*)>
void dispatch(GameObject* o) {
  if (o == nullptr) return;
  if (o->routine == kRoutineInit)
    Init(o);
  else if (o->routine == kRoutineMain)
    Main(o);
}

GameObject* make(uint8_t kind, uint8_t variant, const Vec4& at, int16_t yaw) {
  // The variant becomes the object's sub, which the init routines read to choose their form.
  GameObject* o = stage_obj_create(StageObjPlacement{5, kind, variant});
  if (o == nullptr) return nullptr;
  o->position = Vec4{at.x, at.y, at.z, 1.0f};
  o->angles.y = yaw;
  return o;
}

}  // namespace

TargetWork* target_work(GameObject* o) { return work_of<TargetWork>(o, kTargetKind); }
PostWork* post_work(GameObject* o) { return work_of<PostWork>(o, kPostKind); }
MarkerWork* marker_work(GameObject* o) { return work_of<MarkerWork>(o, kMarkerKind); }

void sobj5_ed_dispatch(GameObject* o) { dispatch<target_init, target_main>(o); }
void sobj5_ef_dispatch(GameObject* o) { dispatch<post_init, post_main>(o); }
void sobj5_f0_dispatch(GameObject* o) { dispatch<marker_init, marker_main>(o); }

// Volumes are switched by the timer before the update, so the update already sees the right
// setting.
void sobj5_ed_hit(GameObject* o) {
  const TargetWork* w = target_work(o);
  if (w && w->hit_timer > 0)
    hit_volume_disable_all(o);
  else
    hit_volume_enable_all(o);
  hit_volume_update(o);
}
void sobj5_ef_hit(GameObject* o) { hit_volume_update(o); }

void target_blasts_clear() { g_TargetBlasts = TargetBlastList{}; }

// Returns false when the list is full, and that blast is then simply not made. The count must
// match the number of active entries, which the step function keeps up when it frees one.
bool target_blast_add(const Vec4& position) {
  if (g_TargetBlasts.count >= kTargetBlasts) return false;
  for (TargetBlast& b : g_TargetBlasts.entries) {
    if (b.active) continue;
    b = TargetBlast{};
    b.active = 1;
    b.position = position;
    ++g_TargetBlasts.count;
    return true;
  }
  return false;
}

namespace {
// Walks class 5 with obj_first and obj_next. obj_next takes no argument, so another such walk must
// not be started inside the loop. Broken, already caught or not yet initialised targets are passed
// over.
void catch_targets(const TargetBlast& b) {
  for (GameObject* o = obj_first(5); o; o = obj_next()) {
    TargetWork* w = target_work(o);
    if (w == nullptr || o->routine != kRoutineMain || o->state != 0 || w->caught) continue;
    const float dx = o->position.x - b.position.x, dz = o->position.z - b.position.z;
    // Height is ignored. While the radius is -80 the reach is -10, which no distance can be below,
    // so nothing is caught before the blast opens.
    if (std::sqrt(dx * dx + dz * dz) < b.radius + kCatchReach) w->caught = 1;
  }
}
}  // namespace

// A blast waits through its first two steps, opens at radius 80 on the third, then grows by 40 on
// each of the next six to 320, a reach of 390.
void target_blasts_step() {
  for (TargetBlast& b : g_TargetBlasts.entries) {
    if (!b.active) continue;
    switch (b.state) {
      case 0:
        b.radius = -80.0f;
        b.timer = 2;
        fx15_spawn(kBurstCategory, kBurstPacked, &b.position, nullptr);
        b.state = 1;
        break;
      case 1:
        if (b.timer > 0) --b.timer;
        if (b.timer == 0) {
          b.radius = 80.0f;
          b.timer = 6;
          b.state = 2;
        }
        break;
      default:
        b.radius += 40.0f;
        if (b.timer > 0) --b.timer;
        break;
    }
    catch_targets(b);
    // Freed after the catch test, so the widest radius still counts.
    if (b.state == 2 && b.timer == 0) {
      b.active = 0;
      --g_TargetBlasts.count;
    }
  }
}

// Lanes are numbered from 1; another number gives a zero vector.
Vec4 target_lane_start(int32_t lane) {
  if (lane < 1 || lane > 4) return Vec4{};
  const Lane& l = kLanes[lane - 1];
  return Vec4{l.x, l.y, l.z, 1.0f};
}

// The kind is stored as the sub and decides hit points, texture and reward. An object without
// target work is returned as it is, without a lane direction or marker; creation can also fail, so
// the result may be null.
GameObject* target_course_spawn(int32_t lane, uint8_t kind, int16_t speed) {
  if (lane < 1 || lane > 4) return nullptr;
  GameObject* o = make(kTargetKind, kind, target_lane_start(lane), 0);
  TargetWork* w = target_work(o);
  if (w == nullptr) return o;
  w->direction = kLanes[lane - 1].direction;
  w->speed = speed;
  Vec4 at = o->position;
  at.y += kMarkerRaise;
  w->marker = make(kMarkerKind, 0, at, 0);
  return o;
}

// A positive limit makes a swinging post; otherwise it stands still and the speed is ignored. The
// yaw of 1024 is a quarter of the 4096-step turn.
GameObject* target_course_post(const Vec4& at, float limit, float speed) {
  GameObject* o = make(kPostKind, limit > 0.0f ? 1 : 0, at, 1024);
  PostWork* w = post_work(o);
  if (w == nullptr) return o;
  if (limit > 0.0f) {
    w->limit = limit;
    w->speed = speed;
  }
  w->marker = make(kMarkerKind, 0, Vec4{at.x, at.y - kPostMarkerBelow, at.z, 1.0f}, 0);
  return o;
}

GameObject* target_course_marker(const Vec4& at) { return make(kMarkerKind, 1, at, 0); }

// Moves the targets that have a lane direction, unless the freeze bit is set. Speed 256 with scale
// 100 gives 256 x 100 / 25600 = 1 unit per call.
void target_course_move(int32_t speed_scale) {
  if (state_word_b() & kFreezeTargets) return;
  for (GameObject* o = obj_first(5); o; o = obj_next()) {
    TargetWork* w = target_work(o);
    if (w == nullptr || o->routine != kRoutineMain || w->direction == 0) continue;
    const float step = float(w->speed) * float(speed_scale) / 25600.0f;
    // Direction 1 runs toward lower z, as lanes 1 and 3 do from 2300; the others run upward from
    // -300.
    o->position.z += w->direction == 1 ? -step : step;
    if (o->position.z > kLaneFar || o->position.z < kLaneNear) {
      o->routine = kRoutineEnd;
      // The marker is taken out of its main routine with the target, so it does not stay behind
      // flapping at the lane's end.
      if (GameObject* marker = w->marker.get()) ++marker->routine;
    }
  }
}
