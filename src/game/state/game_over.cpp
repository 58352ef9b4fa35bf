// Mode 1: the game over. The picture is loaded into a packet-area buffer while the music starts,
// the captured screen zooms away under the title, then the player is asked to continue (or
// offered the lowest difficulty) and the game leaves to the end of game.
#include "class/c_system.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/flow/fade.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/menu/game_settings.h"
#include "game/menu/menu_services.h"
#include "game/menu/save_load.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource_textures.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/stage_frame.h"
#include "game/state/area_modes.h"

namespace {

// Used both to reserve the buffer and to check the loaded set against it, so the two stay in
// agreement.
constexpr uint32_t kPictureReserve = 0x5000;
constexpr int32_t kGameOverModuleKind = 16;
constexpr int32_t kGameOverMusic = 588;
constexpr uint32_t kS0UploadArea6 = 0x800000;
constexpr uint32_t kPictureArea = 6;
constexpr uint8_t kGroupSetType = 142;  // a set that keeps its data, as area 6's sets do
constexpr int32_t kLoadWaitFrames = 36;
constexpr int32_t kZoomEnd = 128;
constexpr int32_t kSpeedUpFrames = 80;
constexpr int32_t kBrightnessMax = 192;
constexpr int32_t kBlackHoldFrame = 360;
constexpr int32_t kPictureEndFrame = 492;
constexpr uint32_t kQuickGameOverFrames = 18000;
constexpr uint32_t kUnlockLowestDifficulty = 0x200000;
constexpr uint32_t kSoundOffer = 0x600030f;
constexpr int32_t kMsgOfferLowest = 0x31, kMsgContinue = 0x32, kMsgContinueLowest = 0x33;
constexpr int32_t kLeaveDelayFrames = 40;

// Steps.
enum : int16_t {
  kStepStart = 0,
  kStepLoad = 1,
  kStepWait = 2,
  kStepZoom = 3,
  kStepPicture = 4,
  kStepOffer = 5,
  kStepOfferWait = 6,
  kStepAsk = 7,
  kStepAskWait = 8,
  kStepAskLowest = 9,
  kStepAskLowestWait = 10,
  kStepLeave = 11,
  kStepDelay = 12,
};

// Indexed by the language code less one.
constexpr int32_t kPictureFiles[10] = {1252, 1254, 590, 592, 591, 594, 593, 1253, 1268, 1269};

bool save_loaded() { return (state_word_0() & kS0SaveLoaded) != 0; }

ScreenEffectModule* module_of(const GameRecord& r) {
  return emu::to_ptr<ScreenEffectModule>(r.game_over_module);
}

void start(GameRecord& r) {
  sys_arena_reserve(kPictureReserve);
  ScreenEffectModule* m = screfc_add_module(kGameOverModuleKind, 0);
  if (m != nullptr) screfc_colour_fade_set(m, 0);
  // 0 stands for no module; brighten and leave then skip their calls on it.
  r.game_over_module = emu::is_console_ptr(m) ? emu::to_addr(m) : 0;
  snd_control(3);
  snd_control(5);
  bgm_request(kBgmLoad, 0, kGameOverMusic);
  r.step = kStepLoad;
}

void load(GameRecord& r) {
  void* buffer = sys_arena_reserved();
  // The step is unchanged, so the buffer is asked for again on the next call.
  if (buffer == nullptr) return;
  r.game_over_buffer = emu::to_addr(buffer);
  state_word_0() |= kS0UploadArea6;
  // Wiping the work block restarts the counters for this game over, but ending_work has to survive
  // it and is carried across.
  const uint32_t ending_work = game_over_work().ending_work;
  game_over_work() = GameOverWork{};
  game_over_work().ending_work = ending_work;
  loader_request_id(game_over_picture_file(g_System.language_code), r.game_over_buffer, nullptr,
                    nullptr);
  r.step = kStepWait;
}

void register_picture(GameRecord& r) {
  uint8_t* set = emu::to_ptr<uint8_t>(r.game_over_buffer);
  // Cleared first, so that a rejected set leaves 0 and leave has nothing to unregister.
  r.game_over_pictures = 0;
  if (set == nullptr || !res_texture_set_sound(set, kPictureReserve, kGroupSetType)) {
    DbgReportOnce("game_over", __LINE__);  // no picture: the screen image zooms away alone
    return;
  }
  TextureRecord* t = vram_register_set(set, kPictureArea, 0, kVramKeptData);
  r.game_over_pictures = emu::is_console_ptr(t) ? emu::to_addr(t) : 0;
}

void wait_for_picture(GameRecord& r) {
  GameOverWork& w = game_over_work();
  ++w.frames[0];
  // All three must hold: the loader is idle, at least 37 calls have passed, and the current music
  // channel shows no flags.
  if (loader_busy() || w.frames[0] <= kLoadWaitFrames ||
      bgm_channel_flags(bgm_current_channel()) != 0)
    return;
  register_picture(r);
  bgm_request(kBgmPlay, 1, 0);
  w.frames[0] = 0;
  r.step = kStepZoom;
}

// A higher speed value makes the zoom slower. At speed 0 zoom grows on each call; the 81st call
// raises speed to 1, and growth then comes on every second call, later on every third.
void zoom(GameRecord& r) {
  GameOverWork& w = game_over_work();
  // Tested before the increase, so zoom stops at 129 and the step changes on the following call.
  if (w.zoom > kZoomEnd) {
    r.step = kStepPicture;
    return;
  }
  if (++w.sub_counter > kSpeedUpFrames) {
    ++w.speed;
    w.sub_counter = 0;
  }
  if (++w.frames[1] > w.speed) {
    ++w.zoom;
    w.frames[1] = 0;
  }
}

// Runs in both the zoom and the picture step, so frames[2] counts from the first zoom call and
// frames 360 and 492 are measured from there. The closing part runs on frame 493.
void picture(GameRecord& r) {
  GameOverWork& w = game_over_work();
  const int32_t frame = ++w.frames[2];
  gameover_draw_screen_image(gameover_screen_image_at(w.zoom));
  gameover_draw_title(r.game_over_pictures, gameover_title_at(frame));
  if (frame == kBlackHoldFrame) fade_hold(0, 0, 0, 2);
  if (frame <= kPictureEndFrame) return;
  g_System.screen_hold = 0;
  bg_off();
  fade_in(0, 0, 0, 0, -1);
  state_word_0() |= kS0SubScreenUp;
  // Must be cleared before game_over_next_step, which uses a sub-step of 1 as its mark for
  // repeated quick game overs.
  r.sub_step = 0;
  r.step = int16_t(game_over_next_step(r));
}

void brighten(const GameRecord& r) {
  GameOverWork& w = game_over_work();
  // The sum is capped before it is narrowed to a byte. The module gets a quarter of it, so its
  // level tops out at 48.
  w.brightness = uint8_t(w.brightness + 2 > kBrightnessMax ? kBrightnessMax : w.brightness + 2);
  if (ScreenEffectModule* m = module_of(r)) screfc_colour_fade_set(m, uint8_t(w.brightness / 4));
}

void leave(GameRecord& r) {
  state_word_a() &= ~kSACountdownHeld;
  state_word_0() &= ~kS0UploadArea6;
  // The picture set lives in the arena buffer, so it is unregistered before the arena is released.
  if (r.game_over_pictures != 0)
    vram_unregister_set(emu::to_ptr<TextureRecord>(r.game_over_pictures));
  r.game_over_pictures = 0;
  sys_arena_release();
  r.game_over_buffer = 0;
  if (ScreenEffectModule* m = module_of(r)) screfc_remove_module(m);
  r.game_over_module = 0;
  fade_out(0, 0, 0, 0, -1);
  r.state = kGameStateEnd;
  r.step = 0;
  r.sub_step = 0;
  // Ends the mode and its pause but does not touch r.state, so the end state set above stands.
  game_end_mode();
}

void open_question(GameRecord& r, int32_t message, int16_t next) {
  moji_msg_open_bank2(message, 0, 0, 0);
  r.step = next;
}

}  // namespace

int32_t game_over_picture_file(uint8_t language) {
  // A code outside 1 to 10 is reported and treated as 1, giving file 1252; code 4 gives 592.
  if (language < 1 || language > 10) {
    DbgReportOnce("game_over", __LINE__);
    language = 1;
  }
  return kPictureFiles[language - 1];
}

// Picks the step after the picture and also updates the quick game over count and the sub-step, so
// it should be called once per game over. Without a loaded save the result is to leave, except
// when the lowest difficulty is first offered.
int32_t game_over_next_step(GameRecord& r) {
  const bool saved = save_loaded();
  if (state_word_0() & kS0ExtraMode) return r.play_mode == 3 && saved ? kStepAsk : kStepLeave;
  if (r.difficulty == 1) {
    // Only time since the start or load counts: loaded at 100000 and lost at 110000 gives 10000,
    // which is quick. The count is raised only for quick ones and is held at 2, so after the
    // second each further quick one passes too.
    if (r.play_time - r.play_time_at_start < kQuickGameOverFrames &&
        ++g_Settings.game_over_count >= 2) {
      g_Settings.game_over_count = 2;
      r.sub_step = 1;
    }
    if (g_Settings.unlock & kUnlockLowestDifficulty) {
      if (!saved) return kStepLeave;
      return r.sub_step == 1 ? kStepAskLowest : kStepAsk;
    }
    if (r.sub_step == 1) return kStepOffer;
  }
  // A save of difficulty 1 can be resumed at difficulty 0, as start_loaded_game does on its state
  // bit; the choice is then put again.
  if (r.difficulty == 0 && saved && g_SaveLoad.loaded.difficulty == 1) return kStepAskLowest;
  return saved ? kStepAsk : kStepLeave;
}

int32_t mode_game_over() {
  GameRecord& r = game_record();
  switch (r.step) {
    case kStepStart:
      start(r);
      return 0;
    case kStepLoad:
      load(r);
      return 0;
    case kStepWait:
      wait_for_picture(r);
      return 0;
    default:
      break;
  }
  // The three loading steps have returned by now, so brightening begins with the zoom.
  brighten(r);
  switch (r.step) {
    case kStepZoom:
      // Zoom goes first so the image is drawn at this call's size.
      zoom(r);
      picture(r);
      return 0;
    case kStepPicture:
      picture(r);
      return 0;
    case kStepOffer:
      moji_msg_open_bank2(kMsgOfferLowest, 0, 0, 0);
      se_request(kSoundOffer, 0, nullptr, 0, 0, 0, 0);
      g_Settings.unlock |= kUnlockLowestDifficulty;
      // Marks the unlock as new; starting a new game at difficulty 0 clears this bit.
      g_Settings.new_unlock |= kUnlockLowestDifficulty;
      r.step = kStepOfferWait;
      [[fallthrough]];
    case kStepOfferWait:
      // With no save loaded there is nothing to continue from, so the offer leads straight out.
      if (!moji_msg_active()) r.step = save_loaded() ? kStepAskLowest : kStepLeave;
      return 1;
    case kStepAsk:
      open_question(r, kMsgContinue, kStepAskWait);
      [[fallthrough]];
    case kStepAskWait:
      if (moji_msg_active()) return 1;
      // Any other answer leaves the flag unset, yet takes the same delay and exit.
      if (moji_msg_choice() == 1) r.flag_word |= kFlagContinue;
      r.step = kStepDelay;
      r.sub_step = 0;
      return 1;
    case kStepAskLowest:
      open_question(r, kMsgContinueLowest, kStepAskLowestWait);
      [[fallthrough]];
    case kStepAskLowestWait: {
      if (moji_msg_active()) return 1;
      const int32_t answer = moji_msg_choice();
      // A closed message without an answer keeps this step waiting, unlike the plain question
      // above.
      if (answer == kChoiceNone) return 1;
      if (answer == 1) r.flag_word |= kFlagContinue;
      if (answer == 2) r.flag_word |= kFlagContinue | kFlagContinueBonus;
      r.step = kStepDelay;
      r.sub_step = 0;
      return 1;
    }
    case kStepLeave:
      leave(r);
      return 1;
    case kStepDelay:
      // Sub-step was zeroed with the answer, so the 40th call here sets the leave step and the
      // call after it leaves.
      if (++r.sub_step >= kLeaveDelayFrames) r.step = kStepLeave;
      return 1;
    default:
      DbgReportOnce("game_over", __LINE__);
      // An unknown step still frees the picture, arena and module and ends the mode.
      leave(r);
      return 1;
  }
}
