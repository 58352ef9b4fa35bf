// State 23, the forced transformation of types 0 and 4: the objects pause, a glow and a fade to
// white cover the change to weapon 58 and its item, the screen fades back and the next area's
// files are asked for before the player is idle again.
#include <algorithm>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_pause.h"
#include "game/effect/fx14.h"
#include "game/flow/fade.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/player/character_switch.h"
#include "game/player/pl00_boost.h"
#include "game/player/player_flow.h"
#include "game/player/player_motion.h"
#include "game/player/player_object.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/sound/sound_services.h"

namespace {

// The object-pause bits: they pause the objects, the companions' hooks and the pad while the
// change plays. They belong to the freeze word, so they go through the event's pause source.
constexpr uint32_t kObjectPause = 0xe7f80000;
constexpr uint32_t kEventKeep = 0x1807ffff;
constexpr uint8_t kMinInvuln = 2;
constexpr uint16_t kWaitFrames = 50;
constexpr int8_t kGlowType = int8_t(201);
constexpr uint16_t kGlowFrames = 150;
constexpr uint32_t kChangeSound = 0x1006080f;
constexpr uint32_t kSoundJoint = 12;
constexpr uint32_t kFadeOutFrames = 50, kFadeInFrames = 30;
constexpr uint32_t kWhite = 255;
constexpr uint32_t kIdleMotion = 48;
constexpr uint32_t kPlainStart = 0x40;
constexpr uint32_t kStatusHeld = 0x2;
constexpr int32_t kSoundBanksRelease = 6;
constexpr int32_t kWeaponFile = 88;
constexpr int32_t kNewWeapon = 58;
constexpr int32_t kSharedEntry = 4;
constexpr int32_t kOldItem = 248, kNewItem = 249, kNewItemCount = 255;
constexpr uint32_t kChangedFlag = 3073;
constexpr int32_t kNextAreaFiles[] = {90, 964, 1226, 807, 406, -1};

Pl00BoostLink g_link;

uint8_t& step2(GameObject* player) { return player->step; }

void begin(GameObject* player) {
  pause_source_set(kPauseE, kObjectPause);
  pl_block_of(player)->move_timer = kWaitFrames;
  fx14_spawn_player_set(player, kGlowType, kGlowFrames);
  const Mat4* j = model_world_matrix(player->model.get(), kSoundJoint);
  se_request(kChangeSound, 0, j ? &j->row[3] : &player->position, 0, 0, 0, 0);
  step2(player) = 1;
}

void change(GameObject* player) {
  pl_motion_start(player, kIdleMotion, 0, 0, kPlainStart);
  if (MotionController* c = player->motion_links.motion.get()) {
    c->status &= ~kStatusHeld;
    motion_posture_reset(c);
  }
  snd_control(kSoundBanksRelease);
  if (g_link.file_claim) g_link.file_claim(kWeaponFile);
  pl_weapon_change_request(player, kNewWeapon, 0);
  pl_weapon_change_apply(player);
  item_remove(kSharedEntry, kOldItem);
  item_add(kSharedEntry, kNewItem, kNewItemCount);
  pl_state_word_set(player, uint32_t(kPlStForced) | 4u << 24);
  game_flag_set(kChangedFlag);
}

}  // namespace

void pl00_boost_link_install(const Pl00BoostLink& link) { g_link = link; }

int32_t pl00_st23_choice(GameObject*) { return 0; }

int32_t pl00_st23_step(GameObject* player) {
  if (player == nullptr) return 0;
  CharacterBlock* b = pl_block_of(player);
  b->invuln_timer = std::max(b->invuln_timer, kMinInvuln);
  switch (step2(player)) {
    case 0:
      begin(player);
      return 0;
    case 1:
      if (b->move_timer > 0) --b->move_timer;
      if (b->move_timer == 0) step2(player) = 2;
      return 0;
    case 2:
      fade_out(kFadeOutFrames, kWhite, kWhite, kWhite, -1);
      step2(player) = 3;
      return 0;
    case 3:
      if (fade_frames_left() == 0) change(player);
      return 0;
    case 4:
      fade_in(kFadeInFrames, kWhite, kWhite, kWhite, -1);
      step2(player) = 5;
      return 0;
    case 5:
      pl_keep(player);
      if (fade_frames_left() == 0) {
        loader_next_area_read(kNextAreaFiles);
        step2(player) = 6;
      }
      return 0;
    default:
      pause_source_clear(kPauseE, ~kEventKeep);
      pl_state_word_set(player, 0);
      return 1;
  }
}
