#pragma once
// What the tests of stage 3's areas 0x303-0x30A share: the area harness with the event bit
// cleared around each test, the game camera standing in a zone of a chosen value, the one-shot
// callback list run as the in-area frame runs it, and the stage models' group bits.
#include <cstring>
#include <vector>

#include "area_harness.h"
#include "emu/memory/console_memory.h"
#include "fixtures/camera_data_builder.h"
#include "game/effect/effect_core.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_data.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/record/callback_list.h"
#include "game/record/game_record.h"
#include "game/stage/stage_model.h"

namespace areatest {

// What a trail effect was set up with, read from the instance.
struct TrailValues {
  uint32_t colour;
  uint16_t scale;
  int16_t depth_bias;
  std::vector<uint8_t> bytes;  // parameter bytes 0-3
  float width, fade;           // floats 8 and 12
  uint16_t length;             // halfword 16
  uint8_t life;                // byte 18
  const Vec4* rows;            // the row table, null for none
  bool operator==(const TrailValues& o) const {
    return colour == o.colour && scale == o.scale && depth_bias == o.depth_bias &&
           bytes == o.bytes && width == o.width && fade == o.fade && length == o.length &&
           life == o.life;
  }
};
inline TrailValues trail_values(const EffectInstance* e) {
  TrailValues v{e->colour, e->scale, e->depth_bias, {e->parameters, e->parameters + 4}, 0, 0, 0,
                e->parameters[18], nullptr};
  uint32_t rows;
  std::memcpy(&rows, e->parameters + 4, 4);
  std::memcpy(&v.width, e->parameters + 8, 4);
  std::memcpy(&v.fade, e->parameters + 12, 4);
  std::memcpy(&v.length, e->parameters + 16, 2);
  v.rows = rows ? emu::to_ptr<const Vec4>(rows) : nullptr;
  return v;
}

class Stage3Area : public AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    state_word_a() &= ~kSAEventRuns;
    callback_list_reset(&game_record().callbacks);
  }
  void TearDown() override {
    state_word_a() &= ~kSAEventRuns;
    callback_list_reset(&game_record().callbacks);
    CameraController* c = &game_record().camera_controller;
    cam_setup_area(c, cam_game_camera(), 0, 0);
    cam_ctrl_reset(c);
    ProgressRecord& p = progress();
    p.script_status = 0;
    p.event_frame = 0;
    p.mask_a = p.mask_b = 0;
    AreaHarness::TearDown();
  }

  // The camera's current entry becomes one of zone value `zone` (in each of `sets` data sets).
  static void camera_zone(uint8_t zone, uint32_t sets = 1) {
    fixture::CamEntrySpec any;
    any.kind = 7;  // holds the player wherever he stands
    any.zone_value = zone;
    const std::vector<fixture::CamSetSpec> list(sets, fixture::CamSetSpec{{any}});
    const fixture::Bytes chunk = fixture::camera_data_chunk(list);
    auto* at = static_cast<uint8_t*>(emu::console_static_bytes(uint32_t(chunk.size()), 16));
    std::memcpy(at, chunk.data(), chunk.size());
    CameraController* c = &game_record().camera_controller;
    cam_setup_area(c, cam_game_camera(), emu::to_addr(at), uint32_t(chunk.size()));
    c->current_entry = 0;
  }
  // A new zone value for the current entry.
  static void zone_value(uint8_t zone) {
    CameraController* c = &game_record().camera_controller;
    cam_set_entry(c->current_set.get(), 0)->zone_value = zone;
  }

  // The callbacks the frame added, run as the in-area frame runs them.
  static void run_callbacks() { callback_list_run(&game_record().callbacks); }

  static void event_runs(bool on) {
    if (on)
      state_word_a() |= kSAEventRuns;
    else
      state_word_a() &= ~kSAEventRuns;
  }

  // The visible-group bits of stage model `slot` (both are written alike).
  static uint8_t groups(uint32_t slot = 0) {
    const StageModel* m = scr_slot_model(slot);
    return m ? uint8_t(m->base.visible_groups) : 0;
  }
  static void set_groups(uint8_t bits) {
    for (uint32_t slot = 0; slot < 2; ++slot)
      if (StageModel* m = scr_slot_model(slot)) m->base.visible_groups = bits;
  }
};

}  // namespace areatest
