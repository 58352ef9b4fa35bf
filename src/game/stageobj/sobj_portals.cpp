// The warp portals of stage D (class-5 kind 0xe6). The placed object (variant 0) is an invisible
// spawner that opens portals (variant 1) at random intervals; each takes a free destination of
// its area, grows, stays open and closes. A player standing in an open portal is faded to white
// and sent to the destination; enemies the portal reaches are marked as taken by it.
#include <cmath>

#include "base/rand.h"
#include "class/c_pause.h"
#include "game/effect/effect_services.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/player_object.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/stage_kinds.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint8_t kKind = 0xe6;
constexpr uint8_t kSpawner = 0, kPortal = 1;
constexpr uint16_t kAreaD05 = 0xd05, kAreaD07 = 0xd07;
constexpr uint32_t kFlagCoreDown = 776;  // area 0xd05: no more portals
constexpr uint32_t kWarpFreeze = 0x8000000, kStepInFreeze = 0x20000000;
constexpr uint32_t kWarpFading = 0x800000, kWarpDone = 0x20;  // state word A
constexpr uint32_t kNoWarp = 0x80000000;                      // state word C
constexpr int32_t kModeAreaChange = 7;
constexpr uint32_t kFadeFrames = 32;
constexpr uint32_t kSound = 0xe605;
constexpr uint8_t kEffectHold = 180;
constexpr int16_t kOpenFrames = 180, kCloseFrames = 180;
constexpr uint16_t kFullSizeFrames = 61;
constexpr float kHeightReach = 50.0f;
constexpr Vec4 kSphereStart{100, 100, 0, 1};
constexpr uint16_t kIntervals[4] = {120, 240, 60, 180};

enum : uint8_t { kOpening, kGrowing, kInert, kWarp, kWarpFade, kOpen, kClosing };

// spot is where the portal opens in the current area; arrival and yaw place the player in the
// destination area. growth is added to the radius each frame, so 3 towards 200 takes 67 frames.
struct Destination {
  uint16_t area;
  uint16_t door;
  float growth;
  float full_radius;
  Vec4 spot;
  Vec4 arrival;
  int16_t yaw;
};
// index is a weighted draw: one of its 16 slots is picked at random and names a record. For area
// 0xd04 record 1 fills five slots and record 0 three. An entry not below count is refused, and an
// area without a row gets no portal.
struct AreaPortals {
  uint16_t area;
  uint8_t index[16];
  const Destination* records;
  uint32_t count;
};

constexpr Destination kD04[] = {
    {0xd04, 0, 3, 200, {3495, 2600, 1192, 1}, {2493, 3149, 2184, 1}, 1541},
    {0xd04, 0, 3, 200, {2360, 3149, 2102, 1}, {2804, 2302, 1781, 1}, 1132},
    {0xd04, 0, 2, 180, {2769, 4294, 1877, 1}, {2804, 2302, 1781, 1}, 1132},
    {0xd04, 0, 10, 200, {2254, 4784, 4140, 1}, {2493, 3149, 2184, 1}, 1541},
};
constexpr Destination kD07[] = {
    {0xd05, 0, 4, 240, {3378, 1184, 1587, 1}, {1689, 400, 5991, 1}, 3041},
    {0xd05, 0, 8, 190, {2367, 910, 2470, 1}, {2346, 400, 5585, 1}, 992},
    {0xd07, 0, 10, 200, {3192, 1872, 1764, 1}, {3163, 1186, 1697, 1}, 1779},
};
constexpr Destination kD08[] = {
    {0xd05, 0, 5, 200, {1181, 4465, 3197, 1}, {1989, 400, 5088, 1}, 3936},
    {0xd08, 0, 15, 300, {2268, 4049, 2656, 1}, {1181, 4465, 3197, 1}, 1739},
    {0xd07, 0, 5, 180, {1215, 5256, 3801, 1}, {3163, 1186, 1697, 1}, 1779},
    {0xd05, 0, 10, 250, {1906, 6384, 3048, 1}, {2346, 400, 5585, 1}, 992},
    {0xd08, 0, 2, 180, {1179, 6056, 3712, 1}, {1181, 4465, 3197, 1}, 1739},
    {0xd07, 0, 2, 210, {1575, 6682, 4104, 1}, {3192, 1872, 1764, 1}, 28},
};
constexpr AreaPortals kAreas[] = {
    {0xd04, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 3, 3, 1, 1, 2, 3}, kD04, 4},
    {0xd07, {0, 1, 2, 2, 0, 1, 2, 2, 0, 0, 2, 0, 0, 2, 2, 0}, kD07, 3},
    {0xd08, {0, 1, 2, 3, 4, 5, 2, 5, 0, 1, 2, 3, 4, 5, 3, 5}, kD08, 6},
};

// The files of a destination area the loader reads ahead while the player steps in.
struct Prefetch {
  uint16_t area;
  // The list ends at -1. The longest row fills all nine places, so a longer one needs a larger
  // array.
  int32_t files[9];
};
constexpr Prefetch kPrefetch[] = {
    {0xd04, {496, 542, 541, 406, 481, -1}},
    {0xd05, {501, 1229, 1231, 1226, 502, 690, 406, 481, -1}},
    {0xd07, {508, 413, 601, 406, 481, -1}},
    {0xd08, {509, 541, 690, 834, 406, 481, -1}},
};

}  // namespace

// The object's extra work; the spawner uses the counts, a portal the rest.
struct PortalWork {
  Mat4 frame;
  uint8_t portal_count;
  uint8_t dest_index;
  // On the spawner, one bit for each record held by a portal: record 2 sets 0x4. The bit stays set
  // from portal_init until closing has finished.
  uint16_t used_mask;
  uint16_t dest_area;
  uint16_t dest_door;
  float radius;
  float full_radius;
  float growth;
  int16_t open_frames;
  int16_t arrival_yaw;
  Vec4 arrival_pos;
  // On the spawner this blocks a further read-ahead by its portals. On a portal it marks the one
  // that started the read, which lifts the block when it has closed.
  uint8_t preload_done;
  uint8_t spawner_class, spawner_kind;  // who made a portal, to know it again across frames
  uint8_t pad;
  uint16_t timer0, timer1;
};
static_assert(sizeof(PortalWork) <= kPortalWorkBytes);

namespace {

// The kind is tested before the cast because the bytes are a PortalWork only for this kind.
PortalWork* work_of(GameObject* o) {
  return o->kind == kKind ? reinterpret_cast<PortalWork*>(o->extra_work.get()) : nullptr;
}

// The spawner that made the portal, while it is still that object.
GameObject* spawner_of(GameObject* o, const PortalWork& w) {
  GameObject* s = o->owner.get();
  if (s == nullptr || !obj_is_valid(s) || s->class_id != w.spawner_class ||
      s->kind != w.spawner_kind || s->sub != kSpawner)
    return nullptr;
  return s;
}
PortalWork* spawner_work(GameObject* o, const PortalWork& w) {
  GameObject* s = spawner_of(o, w);
  return s != nullptr ? work_of(s) : nullptr;
}

bool core_down() { return g_AreaState.area == kAreaD05 && game_flag_test(kFlagCoreDown); }

void end(GameObject* o) {
  ++o->routine;
  o->state = o->sub_state = o->parameter = 0;
}

float flat_distance(const Vec4& a, const Vec4& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// ---- The portal's init: a free destination of the area, or none.

void portal_init(GameObject* o, PortalWork& w) {
  Vec4 size = kSphereStart;
  collision_sphere_add(o, &size, nullptr, nullptr);
  if (CollisionSphere* s = o->spheres.get()) {
    s->target_size = kSphereStart;
    s->size = Vec4{1, 1, 0, 1};
  }
  // The sphere stays off while the portal grows; open_fully turns it on.
  o->sphere_flags |= kSphereOff;
  PortalWork* sw = spawner_work(o, w);
  const AreaPortals* row = nullptr;
  if (!core_down())
    for (const AreaPortals& a : kAreas)
      if (a.area == g_AreaState.area) row = &a;
  // One draw and no second try: if the record is already held, the portal gives up.
  const uint8_t index = row != nullptr ? row->index[rand_int32() & 15] : 0;
  const bool free =
      row != nullptr && index < row->count && sw != nullptr && !(sw->used_mask & (1u << index));
  if (!free) {
    // No destination to take: the portal ends at once and the spawner may make another.
    o->routine = kRoutineEnd;
    o->state = o->sub_state = o->parameter = 0;
    // make_portal has already counted this portal, so the count is given back here. used_mask is
    // left alone because no record was taken.
    if (sw != nullptr && sw->portal_count > 0) --sw->portal_count;
    return;
  }
  const Destination& d = row->records[index];
  w.dest_area = d.area;
  w.dest_door = d.door;
  w.full_radius = d.full_radius;
  w.growth = d.growth;
  w.arrival_pos = d.arrival;
  w.arrival_yaw = d.yaw;
  w.open_frames = kOpenFrames;
  w.dest_index = index;
  // The record is taken before growth starts, so a sibling portal cannot open on the same spot in
  // the meantime.
  sw->used_mask = uint16_t(sw->used_mask | 1u << index);
  o->position = d.spot;
}

void init_e6(GameObject* o) {
  PortalWork* w = work_of(o);
  o->routine = kRoutineMain;
  o->flags |= kObjVisible | kObjCameraTest;
  o->state = o->sub_state = 0;
  if (w == nullptr) return;
  w->timer0 = w->timer1 = 0;
  w->preload_done = 0;
  if (o->sub == kPortal) portal_init(o, *w);
}

// ---- The player test and the enemy catch.

const Prefetch* prefetch_of(uint16_t area) {
  for (const Prefetch& p : kPrefetch)
    if (p.area == area) return &p;
  return nullptr;
}

// Tells whether the player is in range and runs the step-in freeze. On entry sub_state becomes 1
// and the freeze is set; the fifth call after that clears it and sets step to 4; four more calls
// count step down, and only the next one can freeze again. A player who stays inside is therefore
// frozen in bursts.
bool player_inside(GameObject* o, PortalWork& w) {
  CharacterObject& player = game_player();
  // This path does not advance step, so the count could not release the freeze; it has to be
  // cleared here.
  if ((sys_state_c() & kNoWarp) || pl_interact_object(&player) != nullptr) {
    pause_source_clear(kPauseM, kStepInFreeze);
    return false;
  }
  const float distance = flat_distance(player.position, o->position);
  const bool level = std::fabs(player.position.y - o->position.y) < kHeightReach;
  switch (o->sub_state) {
    case 1: {
      const uint8_t before = o->step++;
      if (before > 3) {
        o->sub_state = 0;
        o->step = 4;
        pause_source_clear(kPauseM, kStepInFreeze);
      }
      // Height is not tested while the freeze runs, only the flat distance.
      return distance < w.radius;
    }
    case 0:
      if (o->step != 0) {
        --o->step;
        return distance < w.radius && level;
      }
      if (!(distance < w.radius && level)) return false;
      o->step = 0;
      o->sub_state = 1;
      pause_source_set(kPauseM, kStepInFreeze);
      if (PortalWork* sw = spawner_work(o, w); sw != nullptr && sw->preload_done == 0)
        if (const Prefetch* p = prefetch_of(w.dest_area)) {
          loader_next_area_read(p->files);
          sw->preload_done = w.preload_done = 1;
        }
      return true;
    default:
      return false;
  }
}

// Sets the mark but does not take it back, and portal_main calls it only while the portal grows.
// The object the player is interacting with is passed over. obj_next takes no argument, so the
// walk's place is kept elsewhere and the loop body should not begin another walk.
void catch_enemies(GameObject* o, const PortalWork& w) {
  const GameObject* held = pl_interact_object(&game_player());
  for (GameObject* e = obj_first(2); e != nullptr; e = obj_next()) {
    if (e == held || e->portal_caught != 0) continue;
    if (flat_distance(e->position, o->position) < w.radius &&
        std::fabs(e->position.y - o->position.y) < kHeightReach)
      e->portal_caught = 1;
  }
}

// ---- The portal's states.

void start_warp(GameObject* o) {
  pause_source_set(kPauseM, kWarpFreeze);
  o->state = kWarp;
}

// Runs even when a warp starts in the same frame, so a portal that comes back to kOpen after the
// warp has its full size and a timer at 0.
void open_fully(GameObject* o, PortalWork& w) {
  if (CollisionSphere* s = o->spheres.get()) {
    s->size.x = s->size.y = w.full_radius;
    s->target_size.x = s->target_size.y = w.full_radius;
  }
  w.timer0 = 0;
  o->sphere_flags = (o->sphere_flags & ~kSphereOff) | kSphereFixed;
}

void portal_main(GameObject* o, PortalWork& w) {
  switch (o->state) {
    case kOpening: {
      o->state = kGrowing;
      w.timer0 = w.timer1 = 0;
      Vu0IdentityMatrix(w.frame);
      w.radius = 0;
      fx08_spawn_object(&o->position, kEffectHold, w.full_radius, w.growth);
      se_request(kSound, int32_t(emu::to_addr(o)), &o->position, 0, 0, 0, 0);
      [[fallthrough]];
    }
    case kGrowing:
      w.radius = std::fmin(w.radius + w.growth, w.full_radius);
      // The timer counts only once the radius is full, because the first test short-circuits. With
      // growth 3 and radius 200, call 67 reaches full size, calls 67 to 127 are the 61 held
      // frames, and call 128 goes on to open.
      if (w.radius < w.full_radius || w.timer0++ < kFullSizeFrames) {
        // The result is dropped on purpose of state: a player who steps in early gets the freeze
        // and the read-ahead, but no warp until the portal is full.
        player_inside(o, w);
        catch_enemies(o, w);
        break;
      }
      if (player_inside(o, w))
        start_warp(o);
      else
        o->state = kOpen;
      open_fully(o, w);
      break;
    case kWarp:
      // Waits out a fade that is already running before starting the white one.
      if (fade_frames_left() == 0) {
        o->state = kWarpFade;
        fade_out(kFadeFrames, 0xff, 0xff, 0xff, -1);
        state_word_a() |= kWarpFading;
      }
      break;
    case kWarpFade:
      if (fade_frames_left() != 0) break;
      g_AreaState.next_area = w.dest_area;
      g_AreaState.next_door = uint8_t(w.dest_door);
      // On a refusal the state stays as it is, so the request is repeated next frame with the
      // freeze still held and the player not yet moved.
      if (game_request_mode(kModeAreaChange) == 0) break;
      o->state = kOpen;
      state_word_a() |= kWarpDone;
      game_player().position = w.arrival_pos;
      game_player().angles.y = w.arrival_yaw;
      game_record().flag_word |= kFlagFadeWhite;
      // The warp's own freeze bit goes from the source that set it, so the freeze word is clear
      // of it after every warp.
      pause_source_clear(kPauseM, kWarpFreeze);
      break;
    case kOpen: {
      const uint16_t before = w.timer0++;
      // The timer is compared before its increment, so values 0 to 180 keep the portal open and
      // the 182nd call starts the closing.
      if (before > uint16_t(w.open_frames)) {
        o->state = kClosing;
        // The count drops as closing starts but the record is freed only when it ends, so the
        // spawner may open another portal meanwhile, though not from this record.
        if (PortalWork* sw = spawner_work(o, w); sw != nullptr && sw->portal_count > 0)
          --sw->portal_count;
        o->sphere_flags |= kSphereOff;
        w.timer0 = 0;
      }
      if (player_inside(o, w)) start_warp(o);
      break;
    }
    case kClosing: {
      const uint16_t before = w.timer0++;
      if (before <= uint16_t(kCloseFrames)) break;
      ++o->routine;
      o->state = 0;
      if (PortalWork* sw = spawner_work(o, w)) {
        sw->used_mask = uint16_t(sw->used_mask & ~(1u << w.dest_index));
        if (w.preload_done) sw->preload_done = 0;
      }
      break;
    }
    default:
      break;
  }
}

// ---- The spawner.

void make_portal(GameObject* spawner, PortalWork& w) {
  GameObject* p = obj_create(ObjectCreateParams{5, kKind, kSpawner, 1, 0, 0, 0});
  if (p == nullptr) return;
  // sub, owner and the spawner's class and kind must be in place before the portal's init runs:
  // init_e6 branches on sub, and portal_init finds the spawner's work through the rest.
  p->sub = kPortal;
  p->owner = spawner;
  p->position = Vec4{spawner->position.x, spawner->position.y, spawner->position.z, 1.0f};
  if (PortalWork* pw = work_of(p)) {
    pw->spawner_class = spawner->class_id;
    pw->spawner_kind = spawner->kind;
  }
  ++w.portal_count;
}

void spawner_main(GameObject* o, PortalWork& w) {
  if (o->state == 0) {
    o->state = 1;
    w.timer0 = kIntervals[rand_int32() & 3];
    return;
  }
  if (w.timer0 != 0) {
    --w.timer0;
    return;
  }
  const uint8_t most = g_AreaState.area == kAreaD07 ? 1 : 2;
  // timer0 stays 0 while the count is too high, so this test repeats each call and new portals are
  // made as soon as the count falls, with no fresh interval in between.
  if (w.portal_count >= most) return;
  o->state = 0;
  for (uint8_t i = 0; i < most; ++i) make_portal(o, w);
}

// A portal outlives its spawner only to finish a warp it has begun; otherwise it ends, handing
// back the step-in freeze it holds.
bool orphaned(GameObject* o, const PortalWork& w) {
  if (spawner_of(o, w) != nullptr || o->state == kWarp || o->state == kWarpFade) return false;
  // In sub_state 1 this portal has set the step-in freeze. Once it ends, player_inside no longer
  // runs for it to count the freeze out.
  if (o->sub_state == 1) pause_source_clear(kPauseM, kStepInFreeze);
  end(o);
  return true;
}

void main_e6(GameObject* o) {
  PortalWork* w = work_of(o);
  if (w != nullptr) {
    if (o->sub != kPortal)
      spawner_main(o, *w);
    else if (!orphaned(o, *w))
      portal_main(o, *w);
  }
  // Ends spawner and portals alike. The routine test matters because orphaned or portal_main may
  // already have advanced routine in this call, and a second end would advance it twice.
  if (core_down() && o->routine == kRoutineMain) end(o);
}

}  // namespace

void sobj5_e6_run(GameObject* o) { sobj_kind_run(o, init_e6, main_e6); }
