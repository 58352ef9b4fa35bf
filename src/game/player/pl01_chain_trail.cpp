// The chain weapons' reach at the end of an action, and the pull blend of the chain hold that
// draws the chain in towards the hand instead.
#include "class/c_jchain.h"
#include "game/object/game_object.h"
#include "game/part/wp_chains.h"
#include "game/player/chain_weapon.h"
#include "game/player/pl01_trail.h"
#include "game/player/player_actions.h"

namespace {

constexpr uint32_t kPullFrames = 8;

struct PullBlend {
  Vec4 direction;  // the links' new heading, turned with the character
  float speed;     // their speed's factor along it
  float length;    // the whole chain's length it is drawn in to
};
constexpr PullBlend kChainPull{{0.0f, 1.2f, 1.0f, 1.0f}, 1.2f, 130.0f};
constexpr PullBlend kWidePull{{0.0f, 0.5f, 1.0f, 1.0f}, 1.5f, 160.0f};

void pull_blend(GameObject* part, const PullBlend& b) {
  JointChain* c = wp_chain_of(part, 0);
  GameObject* owner = part->owner.get();
  if (c == nullptr || owner == nullptr) return;
  chain_redirect_velocity(c, b.direction, b.speed);
  pl_weapon_chain_blend(owner, kPullFrames, b.length, true, 0);
  pl_chain_blend_ends(owner, kPullFrames, 0.0f, 0);
}

void trail_on(GameObject* part, bool pull, const PullBlend& b) {
  if (wp_chain_of(part, 0) == nullptr) return;
  if (pull) {
    if (part->kind != 0x11) wp_chain_of(part, 0)->flags &= ~kChainVolumesOffWrap;
    pull_blend(part, b);
  } else {
    wp_chain_trail_reach(part, false);
  }
}

}  // namespace

void wp10_trail_on(GameObject* part, bool pull) { trail_on(part, pull, kChainPull); }
void wp11_trail_on(GameObject* part, bool pull) { trail_on(part, pull, kWidePull); }
void wp12_trail_on(GameObject* part) { wp_chain_trail_reach(part, false); }
void wp15_trail_on(GameObject* part, bool short_reach) { wp_chain_trail_reach(part, short_reach); }
