// Routine 1 of the player: the shared work around the character type's own frame (timers, push,
// floor flow, collisions, the fall and the floor search, the motion's sounds, lock-on upkeep and
// floor ripples).
#include <cmath>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_services.h"
#include "game/object/collision_group.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/object_shared.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_states.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kTrackSoundKey = 0x8;
// The player's list of the motion-key sound table; in the special mode (and as type 4) the
// entries' echoes sound.
constexpr uint32_t kPlayerKeyList = 0;
constexpr uint32_t kKeyEchoes = 0x80000000;
constexpr uint32_t kFootEvents = 0x300;
// Footstep events of the motion: the right foot (joint 8) and the left foot (joint 4), each with
// its surface sound and the sparks of the first or second joint of the effect block's spark set.
struct Footstep {
  uint32_t event;
  uint32_t joint;
  uint32_t sparks;
};
constexpr Footstep kFootsteps[] = {{0x200, 8, 0x10201}, {0x100, 4, 0x10101}};
// Failed floor probes are retried this many times, each 1 unit higher.
constexpr int kFloorRetries = 2;

template <typename T>
void count_down(T& v) {
  // Stops at 0, so an unsigned counter does not wrap round to its largest value.
  if (v != 0) v = T(v - 1);
}

void timers(GameObject* player, CharacterBlock* b) {
  pl_block_pre_step(player);
  // While the hit stop counts down it differs from last frame's value, which holds the frame
  // counter at 0. Set to 2 and not written elsewhere, it gives three frames of 0 (2, 1, 0 against
  // 0, 2, 1), and the fourth frame counts 1.
  if (b->hit_stop != b->hit_stop_prev)
    b->frames_since_hit_stop = 0;
  else if (b->frames_since_hit_stop < 255)
    ++b->frames_since_hit_stop;
  // Saved before the countdown at the end of this function; saving it after would hide the tick
  // from the next frame's comparison.
  b->hit_stop_prev = b->hit_stop;
  if (const CharacterTypeRoutines* r = pl_type_routines(player->kind); r && r->special_timer)
    r->special_timer(player);

  // Worked out anew each frame, so the flag follows the special mode without a separate reset.
  // motion_sounds reads it to pick the echoes.
  if ((b->player_flags & kPlSpecialMode) || player->kind == 4)
    b->player_flags |= kPlSoundFlag16;
  else
    b->player_flags &= ~kPlSoundFlag16;

  count_down(b->countdown);
  count_down(b->invuln_timer);
  count_down(b->countdown2);
  count_down(b->countdown_w1);
  count_down(b->countdown_w2);
  count_down(b->countdown_w3);
  count_down(b->countdown_b3);
  count_down(b->countdown_b4);
  count_down(b->hit_stop);
}

void root_motion(GameObject* player, CharacterBlock* b, MotionController* c) {
  auto* actor = pl_actor(player);
  if (!(b->player_flags2 & kPl2NoFloorFlow) && actor->body)
    collision_floor_flow_move(actor->body.get(), player);
  if (c == nullptr) return;
  // Taken after the floor flow, so in water only the motion's own step is scaled and the flow
  // keeps its full effect. With a scale of 0.5, a step from x 10 to 14 ends at 12.
  const Vec4 before = player->position;
  motion_ops(c).step(c, &player->position);
  if (pl_in_water(player)) {
    const float s = g_AreaState.motion_scale;
    player->position.x = before.x + (player->position.x - before.x) * s;
    player->position.y = before.y + (player->position.y - before.y) * s;
    player->position.z = before.z + (player->position.z - before.z) * s;
  }
}

void motion_sounds(GameObject* player, CharacterBlock* b, MotionController* c) {
  // The class index must be checked before the cast, since track flags and events are read through
  // the layered controller type.
  if (c == nullptr || c->class_index != kMotionClassLayers) return;
  auto* layers = static_cast<MotionControllerLayers*>(c);
  if (!(motion_get_track_flags(layers, 0) & kTrackSoundKey)) return;
  const uint32_t events = motion_get_event(layers, 0);
  const auto owner = int32_t(emu::to_addr(player));
  // Kind 2 with weapon kind 3 packs to 0x2000300: the low byte stays clear, the weapon begins at
  // bit 8 and the character type at bit 24.
  const uint32_t set = (uint32_t(b->weapon_kind) | uint32_t(player->kind) << 16) << 8;
  const uint32_t list = kPlayerKeyList | (b->player_flags & kPlSoundFlag16 ? kKeyEchoes : 0);
  se_request_motion_key(list, int32_t(events), int32_t(set), owner, player->model.get(), events,
                        int32_t(motion_get_track_motion(layers, 0)));

  // The step's sound follows the character type (its low byte) and the foot (0x100: the left).
  const uint32_t step = (events & kFootEvents) | player->kind;
  // Both events can be set in one frame; then both feet sound and spark, with a step value that
  // carries both bits.
  for (const Footstep& f : kFootsteps) {
    if (!(events & f.event)) continue;
    // Without a matrix for the foot joint, the sound is placed at the player's position.
    const Mat4* w = model_world_matrix(player->model.get(), f.joint);
    se_request_surface(step, w ? &w->row[3] : &player->position, owner);
    fx12_spawn_hit_sparks(player, player->hit_effect.get(), f.sparks);
  }
}

void fall_and_floor(GameObject* player) {
  auto* actor = pl_actor(player);
  CharacterBlock* b = pl_block_of(player);

  if (actor->actor_flags & kPlAirborne) {
    b->fall_speed -= kPlFallAccel;
    player->position.y += b->fall_speed;
    // Below the rescue depth the player returns to the last place where a floor held it, with the
    // fall stopped. The floor search further down then runs from that place.
    if (player->position.y < kPlRescueDepth) {
      player->position = g_PlSafePosition;
      b->fall_speed = 0.0f;
    }
  }

  // With the floor search off the player counts as grounded at height 0, so no fall speed builds
  // up for when the search comes back on.
  if (actor->actor_flag_word & kPlWordNoFloor) {
    actor->actor_flags &= ~kPlAirborne;
    b->fall_speed = 0.0f;
    b->floor_height = 0.0f;
    return;
  }

  float height = 0.0f;
  Vec4 plane{};
  int32_t found = -1;
  if (CollisionBody* body = actor->body.get()) {
    // The retries raise the shared body itself, so its bounds are kept here and put back
    // afterwards; otherwise each failed search would leave it higher. At most three probes run, at
    // 0, 1 and 2 units up.
    const float top = body->top, bottom = body->bottom;
    found = collision_probe_floor(body, collision_world(), &height, &plane);
    for (int i = 0; i < kFloorRetries && found != 1; ++i) {
      body->top += 1.0f;
      body->bottom += 1.0f;
      found = collision_probe_floor(body, collision_world(), &height, &plane);
    }
    body->top = top;
    body->bottom = bottom;
  }
  // A player without a collision body also ends up here, because found keeps its starting -1.
  if (found != 1) {
    actor->actor_flags |= kPlAirborne;
    b->floor_height = kNoFloorHeight;
    return;
  }
  if (MotionController* c = player->motion_links.motion.get())
    motion_set_ground_plane_point(c, player->position.x, height, player->position.z);
  // Measured before the snap to the floor, so motion_adapt_to_ground later receives the gap as it
  // was and not 0.
  b->floor_height = player->position.y - height;
  // Bit 0x80 of the second action flag byte brings the player down to the found floor from any
  // height.
  if (b->floor_height < kPlStandHeight || (b->action_flags[1] & 0x80)) {
    actor->actor_flags &= ~kPlAirborne;
    player->position.y = height;
    b->fall_speed = 0.0f;
    // Stored only when a floor has been found and the player stands on it, which keeps the rescue
    // above from returning it to a point in mid-air.
    g_PlSafePosition = player->position;
  } else {
    actor->actor_flags |= kPlAirborne;
  }
}

}  // namespace

// The order matters: starting values are saved first, then the timers, the type's own frame,
// pushes and motion move the player, collisions correct the result, and the floor search settles
// the height. The ground fit and the lock upkeep come after that, so they work from the corrected
// position.
void pl_main(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  auto* actor = pl_actor(player);
  MotionController* c = player->motion_links.motion.get();

  if (c) motion_ops(c).begin_frame(c);
  hit_volume_save_previous(player);
  // The start of this frame's movement, needed later by the wall push and the ground fit; it must
  // be saved before anything moves the player.
  player->prev_position = player->position;
  const Model* m = player->model.get();
  // Root height and yaw from before the frame's movement, kept for the floor ripples at the end.
  // Without a model the player's own height stands in.
  const float root_height = m ? m->root.row[3].y : player->position.y;
  const int16_t yaw = player->angles.y;
  count_down(b->ripple_countdown);

  timers(player, b);
  pl_block_mid_step(player);
  pl_type_frame(player);

  // Placed after timers, which would take a countdown of 1 to 0: while the flag is on, it is put
  // back to 1 every frame.
  if (b->player_flags2 & kPl2HoldCountdown) b->countdown = 1;
  obj_push_step(player);
  root_motion(player, b, c);

  // The flag works as a latch: once the test has succeeded it is not called again while the flag
  // stays set.
  if (player->kind == 0 && !(b->player_flags2 & kPl2FirstActionSeen) &&
      pl00_first_action_test(player))
    b->player_flags2 |= kPl2FirstActionSeen;

  collision_object_resolve(player);
  // Follows the object collisions, so a push from another object that ends inside a wall is still
  // corrected.
  if (!(actor->actor_flag_word & kPlWordNoWallPush) && actor->body)
    collision_sphere_push(actor->body.get(), collision_world(), &player->position,
                          player->prev_position);

  fall_and_floor(player);

  if (c) {
    // Read after fall_and_floor, which decides the airborne bit for this frame.
    const bool standing = !(actor->actor_flags & (kPlAirborne | 0x2));
    motion_adapt_to_ground(c, standing ? 1 : 0, b->floor_height, &player->position,
                           &player->prev_position);
    motion_ops(c).blend_step(c);
    motion_foot_ik_update(c, &player->position);
    motion_sounds(player, b, c);
  }

  pl_lockon_upkeep(player);
  if (b->player_flags & kPlRipplesOn) pl_floor_disturb(player, root_height, yaw);
  pl_area_motion_override(player);
}
