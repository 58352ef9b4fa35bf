#include "demo_event.h"

#include <initializer_list>
#include "demo_area.h"

#include "fixtures/event_block_builder.h"

namespace demo_area {
namespace {

// Script opcodes and the operands the event uses.
constexpr uint8_t kOpWait = 1, kOpEnd = 2, kOpFlags = 8, kOpCut = 9, kOpScreen = 24;
constexpr uint8_t kListEnd = 0xff;
constexpr uint8_t kFadeIn = 1, kFadeOut = 2;
// Flag records name a bank and a bit: bank 3 counts from game flag 256.
constexpr uint8_t kSeenBank = 3, kSeenBit = uint8_t(kEventSeenFlag - 256);
constexpr uint8_t kFadeFrames = 20;

// The cut's eight channels: eye x, y, z, target x, y, z, roll and the view's angle in degrees.
fixture::EventCutSpec opening_cut() {
  constexpr float kEntryX = 5730.0f, kEntryZ = 7640.0f, kLookY = kFloorY + 80.0f;
  constexpr float kViewDegrees = 60.0f;
  auto still = [](float v) {
    return fixture::EventChannelSpec{.keys = {{.frame = 0, .value = v}}};
  };
  fixture::EventCutSpec cut{.mode = 0, .wide = 1};
  cut.channels[0].keys = {{.frame = 0, .kind = 2, .value = kEventEyeX0},
                          {.frame = kEventFrames, .kind = 2, .value = kEventEyeX1}};
  cut.channels[1] = still(kEventEyeY);
  cut.channels[2] = still(kEventEyeZ);
  cut.channels[3] = still(kEntryX);
  cut.channels[4] = still(kLookY);
  cut.channels[5] = still(kEntryZ);
  cut.channels[6] = still(0.0f);
  cut.channels[7] = still(kViewDegrees);
  return cut;
}

}  // namespace

// Recipe of the event file: a LINK container of one 'E' block (type 28), the area's event A:
// - actors: the player (slot 0) as it entered the area, keeping its look;
// - script: start fading the covered screen in over kFadeFrames, start cut 0, mark the event
//   seen, hold until kFadeFrames before the end, fade out and end (the event's end fades the area
//   in);
// - skip script: mark the event seen and end;
// - cut 0: the camera along the near wall, looking at the entry point (demo_event.h).
// The event's length, its camera and its fades are ours.
fixture::Bytes event_lev() {
  const uint16_t hold = kEventFrames - kFadeFrames;
  fixture::EventBlockSpec spec;
  spec.actors = {{.slot = 0x80, .cls = 0, .kind = 255, .sub = 0}};
  spec.frame_count = kEventFrames;
  auto put = [](fixture::Bytes& out, std::initializer_list<uint8_t> bytes) {
    out.insert(out.end(), bytes);
  };
  fixture::Bytes& script = spec.script;
  script.clear();
  put(script, {kOpScreen, 0, kFadeIn, kFadeFrames, 0, 0, 0, kListEnd});
  put(script, {kOpCut, 0});
  put(script, {kOpFlags, kSeenBank, kSeenBit, 1, kListEnd});
  put(script, {kOpWait, uint8_t(hold), uint8_t(hold >> 8)});
  put(script, {kOpScreen, 0, kFadeOut, kFadeFrames, 0, 0, 0, kListEnd});
  put(script, {kOpWait, kFadeFrames, 0});
  put(script, {kOpEnd});
  spec.skip_script = {kOpFlags, kSeenBank, kSeenBit, 1, kListEnd, kOpEnd};
  spec.has_cuts = true;
  spec.cuts = {opening_cut()};
  return fixture::link_container({{.type = 28, .id = 0, .bytes = fixture::event_block(spec)}});
}

}  // namespace demo_area
