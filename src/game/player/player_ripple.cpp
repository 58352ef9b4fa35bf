// Floor ripples: a player standing nearly still but moving its body (turning on the spot,
// stepping up and down) disturbs the stage's floor-ripple buffer.
#include <algorithm>
#include <cmath>

#include "class/c_motion.h"
#include "game/player/player_object.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint16_t kNoRippleArea = 0x500;
constexpr float kMoveFactor = 0.3f;
constexpr float kStillLimit = 0.2f;
constexpr float kRootSpeedFactor = 0.2f;
constexpr float kHeightFactor = 0.65f;
constexpr int32_t kSmallTurn = 32;
constexpr float kRippleLeast = 0.2f;
constexpr float kRippleMost = 1.5f;

float length3(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

// The signed turn between two 12-bit angles (4096 a turn).
int32_t turn_between(int16_t a, int16_t b) {
  // The mask wraps the difference and its upper half turns negative: 10 against 4090 gives 16,
  // 4090 against 10 gives -16.
  int32_t d = (int32_t(a) - int32_t(b)) & 0xfff;
  return d >= 0x800 ? d - 0x1000 : d;
}

float area_scale(uint16_t area) {
  switch (area) {
    case 0x072:
    case 0x702:
    case 0x712:
      return 0.75f;
    case 0x701:
    case 0x711:
      return 2.0f;
    default:
      return 1.0f;
  }
}

}  // namespace

void pl_floor_disturb(GameObject* player, float prev_root_height, int16_t prev_yaw) {
  if (player == nullptr) return;
  const uint16_t area = area_current_code();
  if (area == kNoRippleArea) return;
  CharacterBlock* b = pl_block_of(player);
  const Vec4& p = player->position;
  const Vec4& q = player->prev_position;
  const float moved = length3(p.x - q.x, p.y - q.y, p.z - q.z) * kMoveFactor;
  // The travel is already scaled by 0.3, so a player that moved about 0.67 units or more makes no
  // ripple, nor does one whose countdown from the last ripple is still running.
  if (moved >= kStillLimit || b->ripple_countdown != 0) return;

  float root_speed = 0.0f;
  if (const MotionController* c = player->motion_links.motion.get())
    root_speed = length3(c->root_step[0], c->root_step[1], c->root_step[2]) * kRootSpeedFactor;
  const Model* m = player->model.get();
  const float root_height = m ? m->root.row[3].y : p.y;
  const float height_term = std::fabs(root_height - prev_root_height) * kHeightFactor;
  const bool small_turn = std::abs(turn_between(player->angles.y, prev_yaw)) < kSmallTurn;
  // On a turn under 32 the cap is the root speed itself, so the height change can't raise the
  // strength; a larger turn caps it at 1.0. Root speed 0.1 with height term 0.5 gives 0.1 and no
  // ripple on a small turn, but 0.5 on a larger one.
  const float turn_term = small_turn ? root_speed : 1.0f;

  float strength = std::min(std::max(root_speed, height_term), turn_term);
  if (strength <= kRippleLeast) return;
  strength = std::min(strength, kRippleMost);
  b->ripple_countdown = kPlRippleRestart;
  // The area's scale comes after the limit of 1.5, so area 0x701 can reach 3.0.
  scene_floor_ripple_add(p, strength * area_scale(area));
}
