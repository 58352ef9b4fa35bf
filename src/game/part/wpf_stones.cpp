// The stone fighters' parts: the body volumes (kind 0xf4), the stone sets and their shards (kind
// 0xf5) and the short volumes and bind projectiles (kind 0xf6).
#include "game/part/wpf_stones.h"

#include <algorithm>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

// Drives three kinds of parts for the two fighter kinds: hit volumes riding on a fighter's joints,
// stone sets that rise and burst into shards, and timed volumes or bind projectiles. The spawn
// functions fill a part's position and extra work first, and the init and main routines then read
// them. A set walks through its states to kBurst, and set_burst calls wpf5_spawn_set, which makes
// one shard part per piece; sets and shards share one kind and differ by sub. Calls back into the
// fighters go through the shared g_link table, whose entries are tested before use. The extra work
// is cast to the types checked here, so they must fit the reserved sizes.
static_assert(sizeof(StoneWork) <= kStoneSetWork && sizeof(StoneVolumeWork) <= kStoneVolumeWork);

namespace {

constexpr const char* kModule = "game\\part\\wpf_stones";

// Starts with all entries null. Code using an entry has to test it first, since parts may run
// before stone_enemy_link_install is called.
StoneEnemyLink g_link{};

constexpr uint8_t kFighterA = 0x17, kFighterB = 0x18;
constexpr uint8_t kKindBody = 0xf4, kKindStone = 0xf5, kKindVolume = 0xf6;
// The defeat flag of the fighters, and the two areas where it also ends the bind projectiles.
constexpr uint32_t kDefeatFlag = 3073;
constexpr uint16_t kAreaArena = 0x70b, kAreaTower = 0x911;
constexpr uint8_t kHitKindStrike = 2, kHitKindHeavy = 9, kHitKindStruck = 0;
constexpr uint32_t kStruckFlags = 0x80000000;
constexpr uint32_t kAimJoint = 15;

// ---- Shared

bool fighter(const GameObject* o) {
  return o != nullptr && obj_is_valid(o) && o->class_id == 2 &&
         (o->kind == kFighterA || o->kind == kFighterB);
}
// Prefers kind 0x17 and looks for 0x18 only when there is none. The result can be null.
GameObject* find_fighter() {
  GameObject* o = obj_find(2, kFighterA, 0);
  return o != nullptr ? o : obj_find(2, kFighterB, 0);
}
// An owner that is gone counts as one that ends.
bool owner_ending(const GameObject* o) {
  return !fighter(o) || o->routine == kRoutineEnd || o->routine == kRoutineFree;
}

Vec4 xyz1(const Vec4& v) { return Vec4{v.x, v.y, v.z, 1.0f}; }
// Falls back to the object's own position when it has no model, the joint is out of range or the
// joint has no matrix.
Vec4 joint_point(const GameObject* o, uint32_t j) {
  const Model* m = o->model.get();
  const Mat4* w = m != nullptr && j < m->joint_count ? model_world_matrix(m, j) : nullptr;
  return w != nullptr ? xyz1(w->row[3]) : o->position;
}
// A step of the in-place generator: a value of its table in [0, 1).
float frand() { return frand_value(frand_step(g_System.fast_random[0])); }

void sound_at(GameObject* p, uint32_t id, const Vec4& at) {
  se_request(id, int32_t(emu::to_addr(p)), &at, 0, 0, 0, 0);
}

// Gives null when the part has no extra work, its kind has no descriptor, or the descriptor
// reserves less than W needs, so the cast cannot reach past the reserved size.
template <class W>
W* work_of(GameObject* p) {
  const ObjectDescriptor* d = obj_descriptor_find(p->class_id, p->kind);
  if (!p->extra_work || d == nullptr || d->extra_size < sizeof(W)) return nullptr;
  return reinterpret_cast<W*>(p->extra_work.get());
}

// ---- Kind 0xf4: the body volumes

constexpr AttackRecord kBodyTable[] = {
    {0, 5, 360, 16, 10, 6, 6, 7, 15, 0xffffffff, 0x1400, 16},
    {1, 5, 380, 20, 20, 8, 8, 8, 4, 0xffffffff, 0x1400, 16},
    {2, 5, 320, 20, 20, 8, 8, 6, 1, 0xffffffff, 0x1010, 16},
    {3, 5, 320, 20, 20, 8, 8, 6, 1, 0xffffffff, 0x1010, 16},
    {4, 5, 440, 16, 10, 6, 6, 8, 15, 0xffffffff, 0x1601, 16},
    kAttackEnd,
};
// Pairs a joint of the owner with a volume. The first number of the volume is its slot, and the
// table keeps slots in order because body_main addresses them by number.
struct BodyVolume {
  uint32_t joint;
  PartVolume v;
};
constexpr BodyVolume kBodyVolumes[] = {
    {12, {0, 4, 3, {0, 22, 18, 1}, 65, {0, -26, 91, 1}, 39, kHitKindStrike}},
    {19, {1, 4, 3, {0, 0, 0, 1}, 49, {0, -111, 11, 1}, 31, kHitKindStrike}},
    {18, {2, 1, 1, {-2, -15, -9, 1}, 55, {-2, -15, -9, 1}, 55, kHitKindStrike}},
    {24, {3, 4, 3, {0, 0, 0, 1}, 49, {0, -111, 11, 1}, 31, kHitKindStrike}},
    {23, {4, 1, 1, {-2, -15, -9, 1}, 55, {-2, -15, -9, 1}, 55, kHitKindStrike}},
    {10, {5, 1, 1, {0, 20, 29, 1}, 180, {0, 20, 29, 1}, 180, kHitKindStrike}},
    {10, {6, 1, 1, {0, -63, 202, 1}, 90, {0, -63, 202, 1}, 90, kHitKindStrike}},
};
constexpr uint32_t kBodyVolumeCount = std::size(kBodyVolumes);
constexpr Vec4 kBodyTrailTip[2] = {{-29, 0, 0, 1}, {-29, 0, 0, 1}};
// The two trails hang on the carrier's joints 21 and 26 (bit 7: on the carrier's model).
constexpr uint8_t kBodyTrailAnchors[2] = {149, 154};

void body_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  const GameObject* owner = p->owner.get();
  for (const BodyVolume& b : kBodyVolumes)
    part_volume_setup(p, b.v, part_joint_frame(owner, b.joint));
  p->effect_flag = 0;
  p->trail_mask = 1;
  p->trail_points = emu::cptr<Vec4>(part_console_copy(kBodyTrailTip, sizeof kBodyTrailTip));
  for (uint8_t anchor : kBodyTrailAnchors) fx07_spawn_part_trails(p, 0, 1, anchor);
  p->attack_table = part_table_copy(kBodyTable);
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->routine = kRoutineMain;
}

// Returns 0 when the fighter's function is not installed, which leaves the volumes at the normal
// strike kind.
uint8_t target_state(GameObject* owner) {
  auto fn = owner->kind == kFighterA ? g_link.target_state_17 : g_link.target_state_18;
  return fn != nullptr ? fn(owner) : 0;
}

void volumes_off(PartObject* p, std::initializer_list<uint32_t> slots) {
  for (uint32_t s : slots) part_volume_set(p, s, false);
}

void body_main(PartObject* p) {
  part_routine_main(p);
  // part_routine_main may have moved the part to another routine, and then the volumes must not be
  // touched any more.
  if (p->routine != kRoutineMain) return;
  GameObject* owner = part_owner_checked(p);
  // The class test also guards the cast to ActorObject below, which would be wrong for an owner of
  // class 4.
  if (owner == nullptr || owner->class_id == 4) return;
  const uint32_t n = std::min<uint32_t>(p->hit_volume_count, kBodyVolumeCount);
  // The kind is reset on every step, so the heavy kind set below lasts only while its condition
  // holds.
  for (uint32_t i = 0; i < n; ++i) p->hit_volumes[i]->kind = kHitKindStrike;
  // Each case lists the slots to switch off and leaves the rest alone. Action 2 keeps slots 3 and
  // 4 (joints 24 and 23), action 3 keeps 1 and 2 (joints 19 and 18), and actions 0 and 4 keep 0
  // and 6.
  switch (static_cast<ActorObject*>(owner)->action_code) {
    case 0:
    case 4:
      volumes_off(p, {1, 2, 3, 4, 5});
      break;
    case 1:
      volumes_off(p, {0});
      if (target_state(owner) == 1)
        for (uint32_t i = 1; i < n; ++i) p->hit_volumes[i]->kind = kHitKindHeavy;
      break;
    case 2:
      volumes_off(p, {0, 1, 2, 5, 6});
      break;
    case 3:
      volumes_off(p, {0, 3, 4, 5, 6});
      break;
    default:
      break;
  }
}

// ---- Kind 0xf5: the sets and the shards

constexpr AttackRecord kSetTable[] = {
    {1, 5, 300, 16, 10, 6, 6, 5, 15, 0x1b001702, 0x1400, 16},
    kAttackEnd,
};
constexpr uint32_t kSetRow = 1;
constexpr uint32_t kSetJoint = 8;
constexpr float kSetRadius = 150.0f;
constexpr Vec4 kSetSphere{141, 150, 0, 0};
constexpr float kCullRadius = 200.0f;
constexpr int16_t kSetHits = 2;
constexpr uint16_t kDelayStep = 12;
constexpr float kRiseStep = 0.05f;
constexpr uint32_t kUpForVolume = 4;
constexpr uint16_t kSetLife = 1800, kOverloadFrames = 60;
constexpr uint32_t kSoundRise = 0x1d001702, kSoundBurst = 0x1e001702, kSoundStruck = 0x1f001702;
constexpr uint16_t kGroundFxLife = 300;
constexpr uint8_t kGroundFxTypes[8] = {2, 2, 2, 2, 0x82, 2, 2, 1};
constexpr uint32_t kDustRing = 16;
constexpr int32_t kDustAngleStep = 242;
// The pieces' places around the set's point before the owner's yaw turns them (x, z).
constexpr float kPieceOffsets[kStonePieces][2] = {
    {88, 0}, {7, 82}, {29, -66}, {-71, 0}, {61, 71}, {-14, 128}, {-62, 70}, {-49, -87}, {-3, -19}};
constexpr float kFragmentSpeed[kStoneFragments] = {10, 7, 5, 3, 1};
constexpr float kFragmentGravity[kStoneFragments] = {0.3f, 0.5f, 0.7f, 0.9f, 1.1f};
enum SetState : uint8_t { kPlace, kFlatten, kSound, kStanding, kOverload, kBurst };
enum FragmentPhase : uint8_t { kFlying, kBounced, kResting };

StoneWork* stone_work(GameObject* p) { return work_of<StoneWork>(p); }

// Gives every frame a valid matrix at the spawn point, so that anything reading the frames before
// the first step finds a usable place.
void identity_frames(StoneWork* w, const Vec4& at) {
  for (Mat4& f : w->frame) {
    Vu0IdentityMatrix(f);
    f.row[3] = at;
  }
}

// The work's frames become the model's joint matrices.
void stone_pose(PartObject* p, StoneWork* w) {
  Model* m = p->model.get();
  if (m == nullptr) return;
  const uint32_t n = std::min<uint32_t>(m->joint_count, kStoneJoints);
  for (uint32_t j = 0; j < n; ++j)
    if (Mat4* world = model_world_matrix(m, j)) *world = w->frame[j];
}

// The piece's turn by the part's angles with its scale in the frame's rows.
void piece_scale(PartObject* p, StoneWork* w, uint32_t i) {
  Mat4 turn;
  calc_rot_matrix_xyz(turn, p->angles);
  const float s[3] = {w->scale_x[i], w->scale_y[i], w->scale_z[i]};
  for (int r = 0; r < 3; ++r) {
    Vec4& row = w->frame[i].row[r];
    row = turn.row[r];
    row.x *= s[r];
    row.y *= s[r];
    row.z *= s[r];
    row.w = 0.0f;
  }
}

Vec4 piece_point(const StoneWork* w, uint32_t i) { return xyz1(w->frame[i].row[3]); }

// Both ends of the range are included, and the loop also stops at the model's part count.
void model_parts_hide(Model* m, uint32_t first, uint32_t last) {
  if (m == nullptr) return;
  for (uint32_t i = first; i <= last && i < m->part_count; ++i)
    if (ModelPart* part = model_part(m, i)) part->flags |= kPartHidden;
}

void stone_hook(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  // The frames are written to the model before the volumes are updated, so both work from the same
  // pose.
  if (StoneWork* w = stone_work(p)) stone_pose(p, w);
  part_hit_volumes_update(p);
}

// A received hit keeps the set's volumes out of the test while its guard runs down.
void set_hit_blink(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  if (StoneWork* w = stone_work(p)) stone_pose(p, w);
  // A countdown of 2 keeps the volumes disabled for two runs of this hook, and the third run
  // enables them again.
  if (p->countdown > 0) {
    --p->countdown;
    hit_volume_disable_all(p);
  } else {
    hit_volume_enable_all(p);
  }
  hit_volume_update(p);
}

void stone_init(PartObject* p) {
  StoneWork* w = stone_work(p);
  if (w == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  p->flags |= kObjCameraTest;
  p->state = 0;
  w->timer0 = 0;
  p->frame_hook = obj_code_register(stone_hook);
  Model* m = p->model.get();
  if (m != nullptr) {
    // The bound follows joint 0, which stone_pose overwrites from frame 0 of the work.
    if (Mat4* root = model_world_matrix(m, 0)) m->bound_centre = emu::to_addr(&root->row[3]);
    m->bound_radius = kCullRadius;
    m->flags |= kModelFlagViewTest;
  }
  // A shard hides the whole pieces and shows the fragments. It takes no owner, sphere or volumes,
  // and keeps stone_hook as its frame hook.
  if (p->sub != 0) {
    model_parts_hide(m, 0, kStonePieces - 1);
    p->routine = kRoutineMain;
    return;
  }
  GameObject* owner = find_fighter();
  if (owner == nullptr) {
    // A set lives on its fighter's yaw and counter: without one it ends at once.
    w->owner = nullptr;
    part_go_routine(p, kRoutineEnd);
    return;
  }
  w->owner = owner;
  // The sphere and both volumes get the address of this frame, so they follow the piece at
  // kSetJoint and depend on the work staying allocated.
  const Mat4* centre = &w->frame[kSetJoint];
  Vec4 sphere = kSetSphere;
  collision_sphere_add(p, &sphere, centre, nullptr);
  const Vec4 at{0, 100, 0, 1};
  part_volume_setup(p, {0, 1, 1, at, kSetRadius, at, kSetRadius, kHitKindStruck, kStruckFlags},
                    centre);
  part_volume_setup(p, {1, 1, 1, at, kSetRadius, at, kSetRadius, kHitKindStrike, kHitAttacker},
                    centre);
  // Volume 0, which takes hits, is on from the start. Volume 1, which deals them, stays off until
  // set_standing sees pieces standing.
  part_volume_set(p, 0, true);
  part_volume_set(p, 1, false);
  p->frame_hook = obj_code_register(set_hit_blink);
  p->attack_table = part_table_copy(kSetTable);
  part_attack_load(p, &p->attack, p->attack_table.get(), kSetRow);
  w->hits_left = kSetHits;
  p->target_class = 3;
  model_parts_hide(m, kStonePieces, kStoneJoints - 1);
  p->routine = kRoutineMain;
}

// The shards are made at once, while the set itself goes through kBurst on its next step. The mode
// chooses how the shards fly.
void set_burst(PartObject* p, StoneWork* w, uint32_t mode) {
  p->state = kBurst;
  wpf5_spawn_set(p, mode, piece_point(w, kSetJoint));
  sound_at(p, kSoundBurst, piece_point(w, kSetJoint));
}

// The rise of the pieces; the number standing at full height.
uint32_t set_rise(PartObject* p, StoneWork* w, GameObject* owner) {
  // Only pieces past their delay and at full height are counted; one that gets there in this step
  // counts immediately.
  uint32_t up = 0;
  for (uint32_t i = 0; i < kStonePieces; ++i) {
    if (w->delay[i] != 0) {
      --w->delay[i];
      continue;
    }
    if (w->scale_y[i] < 1.0f) {
      // Only the height grows. Width and depth stay at full size, so a piece comes up out of a
      // flat shape.
      w->scale_x[i] = w->scale_z[i] = 1.0f;
      // Twenty steps reach full height: the last is not left short by rounding.
      w->scale_y[i] =
          w->scale_y[i] + kRiseStep > 1.0f - kRiseStep / 2 ? 1.0f : w->scale_y[i] + kRiseStep;
      piece_scale(p, w, i);
      if (g_link.fx_rise) g_link.fx_rise(owner, piece_point(w, i), uint8_t(i));
    }
    if (w->scale_y[i] >= 1.0f) ++up;
  }
  return up;
}

void set_standing(PartObject* p, StoneWork* w, GameObject* owner) {
  // Must run before the hit counters are read below. A dealt hit is checked first, so it bursts
  // the set even when a blow was taken in the same step.
  obj_hit_receive(p);
  ++w->timer1;
  const Vec4 centre = piece_point(w, kSetJoint);
  if (p->hits_dealt != 0) {
    if (g_link.fx_seized)
      if (GameObject* player = obj_player()) g_link.fx_seized(player);
    set_burst(p, w, 2);
    return;
  }
  if (p->hits_taken != 0) {
    // Cleared so that the same blow is not counted again on the next step.
    p->hits_taken = 0;
    if (g_link.fx_strike) g_link.fx_strike(owner, centre, p->last_hit.attacker_position);
    sound_at(p, kSoundStruck, centre);
    // Starting from 2, the counter goes 1, 0, -1, so the third blow bursts the set. The first two
    // only cost it this step's rise and life count.
    if (--w->hits_left < 0) {
      set_burst(p, w, 0);
      const Vec4 base = piece_point(w, 0);
      for (int i = 0; i < 5; ++i) fx06_spawn(base, kGroundFxTypes[rand_int32() & 7], kGroundFxLife);
    }
    return;
  }
  if (p->sub_state != 1) {
    const uint32_t up = set_rise(p, w, owner);
    // The attacking volume is on while one to three pieces stand. At four it goes off, and once
    // all are up this branch is no longer entered.
    part_volume_set(p, 1, up > 0 && up < kUpForVolume);
    if (up == kStonePieces) p->sub_state = 1;
    // The sphere is held inactive on each step that enters this branch, including the one on which
    // the last piece reaches full height.
    if (p->sphere_count != 0)
      if (CollisionSphere* s = p->spheres.get()) s->active = 0;
  }
  // The timer passes its limit on the 1801st counted step, and mode 2 then scatters the shards in
  // no common direction.
  if (++w->timer0 > kSetLife) set_burst(p, w, 2);
}

void set_step(PartObject* p, StoneWork* w) {
  GameObject* owner = w->owner.get();
  // Also ensures that owner is not null for the states below, which read its angles.
  if (owner_ending(owner)) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  switch (p->state) {
    case kPlace: {
      p->state = kFlatten;
      p->angles = owner->angles;
      p->flags |= kObjVisible;
      const int32_t yaw = owner->angles.y;
      const float s = calc_sin(yaw), c = calc_cos(yaw);
      for (uint32_t i = 0; i < kStonePieces; ++i) {
        const float x = kPieceOffsets[i][0], z = kPieceOffsets[i][1];
        // Turns the offset by the owner's yaw. With a quarter turn, 1024 of 4096, sine is 1 and
        // cosine 0, so the offset (88, 0) lands at (0, -88) from the set's point.
        w->frame[i].row[3] =
            Vec4{p->position.x + x * c + z * s, p->position.y, p->position.z - x * s + z * c, 1};
        w->scale_x[i] = w->scale_y[i] = w->scale_z[i] = 1.0f;
        piece_scale(p, w, i);
        // Delays are multiples of 12 from 0 to 84 steps, so the pieces rise in random groups.
        w->delay[i] = uint16_t((rand_int32() & 7) * kDelayStep);
      }
      break;
    }
    case kFlatten: {
      p->state = kSound;
      for (uint32_t i = 0; i < kStonePieces; ++i) {
        // Flattens the pieces in place; they stay so until set_rise has run down their delays.
        w->scale_y[i] = 0.0f;
        piece_scale(p, w, i);
        if (g_link.fx_dust) g_link.fx_dust(owner, piece_point(w, i));
      }
      const Vec4 centre = piece_point(w, kSetJoint);
      for (uint32_t i = 0; i < kDustRing; ++i) {
        // Puts each puff between 125 and 175 from the centre, so the ring looks uneven.
        const float r = (frand() - 0.5f) * 50.0f + 150.0f;
        const int32_t a = int32_t(i) * kDustAngleStep;
        if (g_link.fx_dust)
          g_link.fx_dust(owner,
                         Vec4{centre.x + calc_sin(a) * r, centre.y, centre.z + calc_cos(a) * r, 1});
      }
      break;
    }
    case kSound:
      p->state = kStanding;
      sound_at(p, kSoundRise, piece_point(w, kSetJoint));
      set_standing(p, w, owner);
      break;
    case kStanding:
      set_standing(p, w, owner);
      break;
    case kOverload:
      if (++w->timer0 > kOverloadFrames) set_burst(p, w, 2);
      break;
    case kBurst:
      // The pieces' points are read here while the work still holds them; the part is sent to its
      // end right after.
      for (uint32_t i = 0; i < kStonePieces; ++i)
        if (g_link.fx_burst) g_link.fx_burst(piece_point(w, i));
      part_go_routine(p, kRoutineEnd);
      if (Model* m = p->model.get()) m->flags |= kModelFlagWorldFrozen;
      p->player_side = 1;
      w->timer0 = 0;
      if (uint8_t* sets = g_link.live_sets ? g_link.live_sets(owner) : nullptr)
        if (*sets > 0) --*sets;
      break;
    default:
      break;
  }
  stone_pose(p, w);
}

void shard_start(PartObject* p, StoneWork* w) {
  // Making the state 1 keeps shard_step from starting the fragments a second time.
  p->flags |= kObjVisible;
  p->state = 1;
  w->timer0 = 0;
  const float s = calc_sin(w->yaw), c = calc_cos(w->yaw);
  for (uint32_t k = 0; k < kStoneFragments; ++k) {
    Mat4& f = w->frame[kStonePieces + k];
    const AngleVec turn{int16_t(rand_int32() & 0xfff), int16_t(rand_int32() & 0xfff),
                        int16_t(rand_int32() & 0xfff)};
    calc_rot_matrix_xyz(f, turn);
    const float dx = (frand() - 0.5f) * 30.0f, dz = (frand() - 0.5f) * 30.0f;
    f.row[3] = Vec4{p->position.x + dx, p->position.y, p->position.z + dz, 1};
    Vec4& v = w->vel[k];
    // Scattered shards draw x and z separately, at most 5 either way for the first fragment. The
    // others share the direction of the work's yaw, at 10 to 11 for the first; a yaw of 0 sends
    // them along +z.
    if (p->parameter != 0) {
      v.x = (frand() - 0.5f) * kFragmentSpeed[k];
      v.z = (frand() - 0.5f) * kFragmentSpeed[k];
    } else {
      const float speed = frand() + kFragmentSpeed[k];
      v.x = s * speed;
      v.z = c * speed;
    }
    v.y = frand() * 5.0f + 15.0f;
    v.w = 0.0f;
    w->grav[k] = frand() * 0.8f + kFragmentGravity[k];
    w->phase[k] = kFlying;
  }
}

void shard_step(PartObject* p, StoneWork* w) {
  if (p->state == 0) shard_start(p, w);
  // Counts fragments already at rest before this step, so the part ends one step after its last
  // fragment settles and its final pose is still shown.
  uint32_t resting = 0;
  for (uint32_t k = 0; k < kStoneFragments; ++k) {
    if (w->phase[k] == kResting) {
      ++resting;
      continue;
    }
    Vec4& at = w->frame[kStonePieces + k].row[3];
    Vec4& v = w->vel[k];
    at.x += v.x;
    at.y += v.y;
    at.z += v.z;
    v.y -= w->grav[k];
    if (w->floor_y <= at.y) continue;
    // The first landing halves the sideways speed and gives a new upward speed of 7.5 to 12.5. The
    // second landing stops the fragment for good.
    if (w->phase[k] == kFlying) {
      w->phase[k] = kBounced;
      w->bounce_time[k] = 0;
      v.x *= 0.5f;
      v.z *= 0.5f;
      v.y = frand() * 5.0f + 7.5f;
    } else {
      w->phase[k] = kResting;
    }
  }
  stone_pose(p, w);
  if (resting == kStoneFragments) {
    part_go_routine(p, kRoutineEnd);
    if (Model* m = p->model.get()) m->flags |= kModelFlagWorldFrozen;
  }
}

void stone_main(PartObject* p) {
  StoneWork* w = stone_work(p);
  if (w == nullptr) return;
  if (p->sub == 0) {
    set_step(p, w);
    // set_step may have just ended the part, and then it must no longer push against other
    // objects.
    if (p->routine == kRoutineMain && p->sphere_count != 0) collision_object_resolve(p);
  } else {
    shard_step(p, w);
  }
  // Tested after the step, so the flag ends sets and shards alike whatever the step decided.
  if (game_flag_test(kDefeatFlag)) part_go_routine(p, kRoutineEnd);
}

// ---- Kind 0xf6: the volumes and the bind projectiles

constexpr AttackRecord kVolumeTable[] = {
    {0, 5, 360, 16, 10, 1, 1, 6, 15, 0x1b001702, 0x1601, 16},
    {1, 5, 300, 16, 10, 1, 1, 7, 15, 0x1b001702, 0x1601, 16},
    kAttackEnd,
};
constexpr float kVolumeRadius = 50.0f;
constexpr float kBindSpeed = 10.0f;
constexpr uint16_t kLongBindExtra = 10;

StoneVolumeWork* volume_work(GameObject* p) { return work_of<StoneVolumeWork>(p); }

void volume_init(PartObject* p) {
  StoneVolumeWork* w = volume_work(p);
  if (w == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  p->flags |= kObjCameraTest;
  w->owner = find_fighter();
  // Only the timed form, sub 0, has a hit volume. Its shape and attack row come from the work, so
  // the spawner has to fill them before this runs.
  if (p->sub == 0) {
    hit_volume_setup(p, 0, w->rows, w->columns, &w->frame, kVolumeRadius, &w->start, kVolumeRadius,
                     &w->end, kHitKindStrike, kHitAttacker);
    hit_volume_activate_all(p);
    p->attack_table = part_table_copy(kVolumeTable);
    p->frame_hook = obj_code_register(part_volumes_follow);
    part_attack_load(p, &p->attack, p->attack_table.get(), w->row);
  }
  p->routine = kRoutineMain;
}

void bind_step(PartObject* p, StoneVolumeWork* w) {
  GameObject* owner = w->owner.get();
  const uint16_t area = g_AreaState.area;
  // This test comes first because the owner's kind is read further down and a missing owner must
  // end the projectile.
  if (owner_ending(owner) ||
      ((area == kAreaArena || area == kAreaTower) && game_flag_test(kDefeatFlag))) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  Vec4& v = p->destination;
  // The destination field serves as the velocity here: 10 units per step along the yaw, with no
  // vertical part.
  v = Vec4{calc_sin(p->angles.y) * kBindSpeed, 0, calc_cos(p->angles.y) * kBindSpeed, 1};
  p->position.x += v.x;
  p->position.y += v.y;
  p->position.z += v.z;
  auto bind = owner->kind == kFighterA ? g_link.bind_try_17 : g_link.bind_try_18;
  if (bind != nullptr && bind(p) != 0) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  // Checked after the move, so a timer of 30 gives 31 steps and a path of 310 units.
  if (w->timer0 == 0)
    part_go_routine(p, kRoutineEnd);
  else
    --w->timer0;
}

void volume_main(PartObject* p) {
  StoneVolumeWork* w = volume_work(p);
  if (w == nullptr) return;
  if (p->sub != 0) {
    bind_step(p, w);
    return;
  }
  // The zero test precedes the decrement, so the counter cannot wrap; a volume made with 0 frames
  // ends on its first main step.
  if (w->timer0 == 0)
    part_go_routine(p, kRoutineEnd);
  else
    --w->timer0;
}

// Sets up only place, life and frame. The callers still have to give the volume its ends, rows,
// columns and attack row.
PartObject* volume_spawn(GameObject* owner, const Vec4& at, uint32_t frames) {
  PartObject* p = part_spawn(owner, kKindVolume, 0, 1, 0, 0);
  if (p == nullptr) return nullptr;
  StoneVolumeWork* w = volume_work(p);
  if (w == nullptr) return p;  // its init reports and ends it
  p->position = at;
  w->timer0 = uint16_t(frames);
  Vu0IdentityMatrix(w->frame);
  w->frame.row[3] = xyz1(at);
  return p;
}

}  // namespace

// Replaces the whole table, so entries left null in the new one switch off callbacks installed
// earlier.
void stone_enemy_link_install(const StoneEnemyLink& link) { g_link = link; }
const StoneEnemyLink& stone_enemy_link() { return g_link; }

void wpf4_run(GameObject* part) { part_kind_step(part, body_init, body_main); }
void wpf5_run(GameObject* part) { part_kind_step(part, stone_init, stone_main); }
void wpf6_run(GameObject* part) { part_kind_step(part, volume_init, volume_main); }

PartObject* wpf5_spawn_at(GameObject* enemy, const Vec4& point, uint32_t param) {
  if (enemy == nullptr) return nullptr;
  PartObject* p = part_spawn(enemy, kKindStone, 0, 0, 0, kCreateBuildModel);
  if (p == nullptr) return nullptr;
  // The frames must be filled before stone_init runs, because it hangs the sphere and the volumes
  // on one of them.
  if (StoneWork* w = stone_work(p)) identity_frames(w, xyz1(point));
  p->angles = enemy->angles;
  p->sub = 0;
  p->parameter = uint8_t(param);
  p->position = xyz1(point);
  return p;
}

PartObject* wpf5_spawn_ahead(GameObject* enemy, uint32_t mode) {
  if (enemy == nullptr) return nullptr;
  Vec4 at = joint_point(enemy, kAimJoint);
  // Takes x and z from the joint but the height from the enemy itself, so the set starts at the
  // enemy's level and not at the joint's.
  at.y = enemy->position.y;
  const float ahead = mode == 1 ? 500.0f : 300.0f;
  at.x += calc_sin(enemy->angles.y) * ahead;
  at.z += calc_cos(enemy->angles.y) * ahead;
  PartObject* p = wpf5_spawn_at(enemy, at, mode);
  // Counted only when the part was made. The matching decrement is in the set's kBurst state.
  if (p != nullptr && g_link.live_sets != nullptr)
    if (uint8_t* sets = g_link.live_sets(enemy)) ++*sets;
  return p;
}

PartObject* wpf5_spawn_set(GameObject* source, uint32_t mode, const Vec4& point) {
  if (source == nullptr) return nullptr;
  // For a stone source the points come from its own frames; other sources are asked for their
  // model joints.
  const StoneWork* sw =
      source->class_id == 4 && source->kind == kKindStone ? stone_work(source) : nullptr;
  auto source_joint = [&](uint32_t j) {
    return sw != nullptr && j < kStoneJoints ? piece_point(sw, j) : joint_point(source, j);
  };
  Vec4 from{}, to{};
  bool aimed = false;
  if (mode == 0) {
    GameObject* attacker = source->last_hit.attacker.get();
    if (attacker != nullptr && obj_is_valid(attacker)) {
      // If the blow came from an owned object, its owner's position is used, so the shards fly
      // away from whoever stands behind the blow. Without a valid attacker the angles stay 0.
      GameObject* by = attacker->owner.get();
      from = by != nullptr && obj_is_valid(by) ? by->position : attacker->position;
      to = point;
      aimed = true;
    }
  } else if (mode == 1) {
    from = source_joint(10);
    to = source_joint(0);
    aimed = true;
  }
  const Vec4 d{to.x - from.x, to.y - from.y, to.z - from.z, 0};
  // Packs both angles into one word, pitch in the low half and yaw in the high half: 0x04000010
  // means yaw 1024 and pitch 16.
  const uint32_t angles = aimed ? calc_vec_to_angles(d) : 0;
  PartObject* last = nullptr;
  for (uint32_t j = 0; j < kStonePieces; ++j) {
    // Shards get no owner, so they can go on falling after the set that made them has ended.
    PartObject* p = part_spawn(nullptr, kKindStone, 0, 0, 0, kCreateBuildModel);
    // Shards already made are kept when a spawn fails. The result is the last one made, or null if
    // there was none.
    if (p == nullptr) break;
    last = p;
    p->sub = 1;
    p->angles = source->angles;
    p->position = mode == 1 ? xyz1(point) : source_joint(j);
    p->parameter = mode == 2 ? 1 : 0;
    if (StoneWork* w = stone_work(p)) {
      identity_frames(w, p->position);
      // The shard's own starting height is its floor; no ground is looked up, so fragments land
      // level with where their piece stood.
      w->floor_y = p->position.y;
      w->from = from;
      w->to = to;
      w->pitch = int16_t(angles & 0xffff);
      w->yaw = int16_t(angles >> 16);
    }
  }
  return last;
}

PartObject* wpf6_spawn_at(const Vec4& point, uint32_t frames) {
  PartObject* p = volume_spawn(find_fighter(), point, frames);
  if (StoneVolumeWork* w = p != nullptr ? volume_work(p) : nullptr) {
    // Equal ends make a single ball of the volume radius, 80 above the given point.
    w->start = w->end = Vec4{0, 80, 0, 1};
    w->rows = w->columns = 1;
    w->row = 0;
  }
  return p;
}

PartObject* wpf6_spawn_from_to(const Vec4& from, const Vec4& to, uint32_t frames) {
  PartObject* p = volume_spawn(find_fighter(), from, frames);
  if (StoneVolumeWork* w = p != nullptr ? volume_work(p) : nullptr) {
    w->start = Vec4{0, 0, 0, 1};
    // The ends are relative to the frame, which sits unturned at from. From (100, 0, 50) to (300,
    // 40, 50) stores (200, 40, 0).
    w->end = Vec4{to.x - from.x, to.y - from.y, to.z - from.z, 1};
    w->rows = 8;
    w->columns = 1;
    w->row = 1;
  }
  return p;
}

PartObject* wpf6_spawn(GameObject* enemy, uint32_t frames, uint32_t param) {
  if (enemy == nullptr) return nullptr;
  PartObject* p = part_spawn(nullptr, kKindVolume, 0, 1, 0, 0);
  if (p == nullptr) return nullptr;
  // Makes volume_init skip the hit volume and volume_main call bind_step, which uses the yaw
  // copied below as its heading.
  p->sub = 1;
  p->parameter = uint8_t(param);
  p->angles = enemy->angles;
  p->position = joint_point(enemy, kAimJoint);
  if (StoneVolumeWork* w = volume_work(p))
    w->timer0 = uint16_t(param == 1 ? frames + kLongBindExtra : frames);
  return p;
}
