/*
 * Runs the rain and thunder of rooms that each own a countdown, and holds helpers that spawn
 * described effects, list copy records and test the companion's distance. The room start draws the
 * first countdown, so it has to come before the frame calls that count it down.
 */
#include "game/area/ascr_stage9.h"

#include <iterator>

#include "base/rand.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_setup.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_families.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"

namespace {
constexpr uint32_t kRainSound = 0x1306080f;
constexpr uint32_t kSoundStart = 0x20, kSoundKeep = 4;
constexpr uint32_t kInAreaMode = 1u << 27;
constexpr int32_t kThunderBase = 360;
constexpr uint32_t kThunderClap = 0x100;
constexpr uint16_t kClapAmplitude = 0x200;
constexpr int16_t kClapFrames = 60;

// Bits 8 to 12 of the draw are added: 0x1f00 gives 31, a wait of 391.
int32_t thunder_wait(uint32_t value) { return kThunderBase + int32_t((value >> 8) & 31); }
}  // namespace

void ascr_thunder_draw(int32_t& countdown) {
  countdown = thunder_wait(frand_step(g_System.fast_random[0]));
}

void ascr_thunder_run(int32_t& countdown, uint32_t key, uint32_t sound) {
  if (!game_flag_test(key)) return;
  if ((state_word_b() & kInAreaMode) || (state_word_a() & kSAEventRuns)) return;
  // Frames stopped by the returns above cost no count. The clap point is -1, so a drawn 360 is
  // reached on the 361st counted frame.
  if (--countdown >= 0) return;
  if (frand_step(g_System.fast_random[0]) & kThunderClap) {
    screfc_shake_request(0, 0, kClapAmplitude, kClapFrames);
    se_request(sound, 0, nullptr, 0, 0, 0, 0);
  }
  // Redrawn even after a silent draw, or the countdown would stay negative and try again every
  // frame.
  ascr_thunder_draw(countdown);
}

void ascr_rain_start(int32_t param, uint32_t key) {
  if (game_flag_test(key)) se_request(kRainSound, param, nullptr, kSoundStart, 0, 0, 0);
}

void ascr_rain_keep(int32_t param) { se_request(kRainSound, param, nullptr, kSoundKeep, 0, 0, 0); }

void ascr_rain_room_start(int32_t& countdown, int32_t param, uint32_t key) {
  ascr_thunder_draw(countdown);
  ascr_rain_start(param, key);
}

void ascr_rain_room_frame(int32_t& countdown, int32_t param, uint32_t key) {
  ascr_rain_keep(param);
  ascr_thunder_run(countdown, key);
}

void ascr_desc_spawn(const EffectDescription* list, uint32_t count, uint32_t category) {
  const uint32_t at = ascr_console_copy(list, uint32_t(count * sizeof(EffectDescription)));
  if (!at) return;
  const auto* copy = emu::to_ptr<const EffectDescription>(at);
  for (uint32_t i = 0; i < count; ++i) fx03_spawn_from_desc(copy + i, category);
}

void ascr_copy_list_append(AscrCopyList& list, const AscrCopyRecord* record) {
  if (list.frame != g_System.frame_count) {
    list.frame = g_System.frame_count;
    list.count = 0;
  }
  // The ninth record on is dropped while count still rises, so readers must stop at eight. Only
  // pointers are stored: a record must outlive the list's use.
  if (list.count < std::size(list.records)) list.records[list.count] = record;
  ++list.count;
}

bool ascr_companion_near() {
  constexpr uint8_t kCompanionClass = 1, kCompanionKind = 5;
  constexpr float kNear = 500.0f;
  const GameObject* c = obj_find(kCompanionClass, kCompanionKind, 0);
  if (!c) return false;
  const Vec4& p = game_player().position;
  const float dx = c->position.x - p.x, dz = c->position.z - p.z;
  // Squares are compared, so no root is needed; offsets of 300 and 400 give exactly 250000, which
  // is not near.
  return dx * dx + dz * dz < kNear * kNear;
}

bool ascr_companion_gate() { return game_player().kind != 2 || ascr_companion_near(); }
