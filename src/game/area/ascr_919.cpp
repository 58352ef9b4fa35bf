// Area 0x919: the machine hall. Two groups of the second stage model turn all the time, five arcs
// crackle about a centre and a strip of texture flickers; during its event a second camera films
// the stage and the special enemy into a small picture that a screen part of the hall shows.
#include <cmath>
#include <cstring>
#include <iterator>

#include "base/calc.h"
#include "base/heap.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops_words.h"
#include "class/c_system.h"
#include "class/c_system_gs.h"
#include "class/c_vram.h"
#include "emu/vif/vif1.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_em17fx_pending.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage9.h"
#include "game/area/ascr_stage9b.h"
#include "game/camera/camera.h"
#include "game/camera/camera_view.h"
#include "game/effect/ascr_shared.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/menu/scroll_layer.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/scene_packets.h"
#include "game/stage/stage_model.h"
#include "game/stage/view.h"
#include "sdk/packet_builder.h"
#include "sdk/vu0_math.h"

namespace {

// Flag 347 does two things: it silences the ambient sounds and, while 354 is clear, makes the
// event E0 available. Areas 0x913 to 0x915 test that same 354 as their rain flag.
constexpr uint32_t kFlagQuiet = 347, kFlagE0Seen = 354, kFlagExit912 = 3072;
constexpr uint32_t kFlagPlayerHeld = 11;
constexpr int32_t kEventFile = 261;
constexpr uint32_t kPlacedEffects = 1, kEventEffects = 2;
constexpr uint32_t kArcId = 0x00ff022c, kFlickerId = 0x01ff022c;
constexpr uint8_t kKindArc = 0, kKindFlicker = 1;
constexpr uint32_t kArcs = 5;
constexpr uint32_t kNoTurning = 1u << 21;   // state word B
// This bit stops the stage and the dark band from being drawn into the picture, and also stops
// scene_byte from choosing a value. The pass itself still runs.
constexpr uint32_t kNoStagePass = 1u << 9;  // state word C
constexpr uint32_t kPassLayer = 9;
constexpr int32_t kEdgeSmoothing = 10;
// Shared by the scroll controller, which ends the pass on this frame, and by scene_byte, which
// disables edge smoothing from it onward.
constexpr uint16_t kPassOff = 2677;

constexpr AreaEntryPoint kEntries[] = {{300, 99, 1500, 1024}, {1280, 99, 840, 0}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 6, 0x43, 0, 0, 1, {}, 0, 1900, 99, 1500},
    {0, 5, 0xeb, 0, 0, 1, {}, 0, 600, 99, 1400},
    {0, 6, 0x77, 0, 0, 1, {}, 0, 1700, 99, 1200},
    {-1},
};
// Regions are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x916, 0}, 0, 1, 0},
    {1, {0x91a, 2}, 0, 2, 0},
    {0, {0, 0}, 0, 0, kAccept919E0},
    {1, {0x912, 0}, 0, 0, kAccept919Flag3072Set},
    {2, {0, 0}, 0, 3, 0},
    {13, {0, 0}, 0, 5, 0},
    {13, {1, 0}, 0, 4, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {
    {kAscr919Prefetch0, kAscr919Prefetch1, kAscr919Prefetch2}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE919aScroll, "E919A_SCROLL_CONTROL"},
    {kCtlE919aEffect, "E919A_EFFECT_CONTROL"},
    {},
};
constexpr AreaAmbientSound kSounds[] = {
    {0x1106080f, 0, true, {1750, 600, 1280}, 99991},
    {0x1206080f, 1, true, {1750, 600, 1680}, 99991},
};

// Four ends stand round the centre at one height. The fifth has the same x and z as kArcCentre, so
// it runs straight along y and has no sideways direction to bulge in.
constexpr Vec4 kArcEnds[kArcs] = {{1705.45f, 616.52f, 1109.17f, 1},
                                  {2165.02f, 616.52f, 1129.64f, 1},
                                  {2165.56f, 616.52f, 1860.14f, 1},
                                  {1705.91f, 616.52f, 1880.79f, 1},
                                  {1913.46f, 519.39f, 1492.52f, 1}};
constexpr Vec4 kArcCentre = {1913.46f, 1652.29f, 1492.52f, 1};
constexpr uint32_t kArcColour = 0x687f7f7f;
// Starts in the middle of the range 0x3000 to 0x3800 that arc_step lets the width wander through.
constexpr uint16_t kArcWidth = 0x3400;
constexpr float kBulge = -300.0f;

struct BurstRow {
  uint32_t value;
  Vec4 start, direction;
};
constexpr BurstRow kBursts[] = {
    {0x02020014, {1800, 460, 1320, 1}, {-1, -0.1f, 0.1f, 0}},
    {0x01020013, {790, 100, 960, 1}, {0, 1, 0.2f, 0}},
    {0x01020009, {510, 100, 1750, 1}, {-0.2f, 1, -0.2f, 0}},
    {0x02020015, {1890, 490, 1530, 1}, {-1, -0.5f, 0, 0}},
};
// The event's three described effects (ours: sparks about the machine).
constexpr desc_recipe::Row kDescRows[] = {{9, 3, 1, 1, 0x800, 1, 0, 96, 1900, 620, 1490},
                                          {9, 3, 0, 2, 0x800, 1, 0, 96, 1800, 600, 1400},
                                          {9, 3, 1, 3, 0x800, 1, 0, 96, 2000, 600, 1580}};
constexpr auto kDesc = desc_recipe::describe_all(kDescRows);

struct TurningGroup {
  uint32_t group;
  int32_t speed;
  Vec4 t;
  int32_t a, b;
};
// Speed is added per frame in units of 4096 to a full turn: group 3 at 64 comes round every 64
// frames, while group 4 at 48 returns to its start after 256 frames and three turns.
constexpr TurningGroup kTurning[] = {{3, 64, {-1678.66f, -216.625f, -1361.18f, 1}, 0x39, -1195},
                                     {4, 48, {-1752.19f, -208.57f, -1194.38f, 1}, -83, -1363}};

// Prefetch lists are ours.
constexpr int32_t kTo916a[] = {916, 406, 481, -1};
constexpr int32_t kTo916b[] = {916, 917, 406, 481, -1};
constexpr int32_t kTo91aa[] = {1226, 406, 481, -1};
constexpr int32_t kTo91ab[] = {1226, 1227, 406, 481, -1};
constexpr int32_t kTo912[] = {912, 406, 481, -1};
constexpr int32_t kEventNext[] = {1227, 406, 481, -1};

alignas(16) Camera g_pass_camera;
// Raised on event frame 1, dropped on frame 2677 and cleared by the setup. ascr_919_pass_switch
// hands out a writable reference, so other code can change it as well.
uint32_t g_pass_switch;
uint32_t g_last_pass;

bool flag(uint32_t n) { return game_flag_test(n); }
bool event_runs() { return (state_word_a() & kSAEventRuns) != 0; }
// Each call advances one shared generator, so adding, removing or reordering draws changes all the
// values that follow.
uint32_t draw_value() { return frand_step(g_System.fast_random[2]); }

void sounds_keep() {
  if (!flag(kFlagQuiet)) ascr_ambient_keep(kSounds, std::size(kSounds));
}

// ---- The arcs and the flicker.

void arcs_start() {
  // An arc that cannot be created is simply left out and the others keep their own index. That
  // index goes into parameters[0], where it selects the arc's end point and frame list.
  for (uint8_t i = 0; i < kArcs; ++i)
    if (EffectInstance* e = effect_create(kArcId, kPlacedEffects)) {
      e->parameters[0] = i;
      e->update = effect_routine_id(ascr_919_arc_update);
    }
  // The flicker uses the same update routine as the arcs; the top byte of its id, 1 instead of 0,
  // sends it down the other path.
  if (EffectInstance* e = effect_create(kFlickerId, kPlacedEffects))
    e->update = effect_routine_id(ascr_919_arc_update);
}

Vec4 lerp(const Vec4& a, const Vec4& b, float t) {
  return Vec4{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 1};
}

bool arc_first_frame(EffectInstance* e) {
  const uint32_t v = draw_value();
  // Takes two random bits, giving 13 to 16 segments. With bits of 2 the length is 15, and the word
  // passed to trail_create is 0x0100000f13 without its two leading zeros beyond 32 bits, that is
  // kind 19, length 15 and the start flag.
  const uint32_t length = 13 + ((v >> 8) & 3);
  constexpr uint32_t kDrawKind = 19, kFullFromStart = 1;
  if (!trail_create(e, kDrawKind | length << 8 | kFullFromStart << 24)) {
    // Without a trail the effect is marked for removal and state[0] stays 0, so arc_step draws
    // nothing for it.
    e->flags |= kEffectKillAfter;
    return false;
  }
  e->flags |= kEffectVisible;
  effect_frame_list(e, e->parameters[0] & 1);
  e->colour = kArcColour;
  e->scale = kArcWidth;
  e->state[0] = 1;
  return true;
}

void arc_step(EffectInstance* e) {
  // The first frame carries on into the normal step, so a new arc has its points before it is
  // first pushed.
  if (e->state[0] == 0 && !arc_first_frame(e)) return;
  auto* trail = emu::to_ptr<TrailBuffer>(e->buffer);
  if (!trail || !trail->points) return;
  uint8_t alpha = uint8_t(e->colour >> 24);
  // A random walk in steps of 2 held between 0x60 and 0x70. From 0x61 a step down lands on 0x60
  // instead of passing below it. The width does the same with steps of 0x40.
  alpha = (draw_value() & 0x4000) ? uint8_t(alpha < 0x62 ? 0x60 : alpha - 2)
                                  : uint8_t(alpha > 0x6e ? 0x70 : alpha + 2);
  e->colour = (e->colour & 0xffffff) | uint32_t(alpha) << 24;
  e->scale = (draw_value() & 0x20000) ? uint16_t(e->scale < 0x3040 ? 0x3000 : e->scale - 0x40)
                                      : uint16_t(e->scale > 0x37c0 ? 0x3800 : e->scale + 0x40);
  const uint8_t i = e->parameters[0];
  const uint32_t n = trail->n;
  const Vec4& end = kArcEnds[i];
  // Arcs 0 and 1 run from their end to the centre and the others from the centre outward. Only the
  // direction of the points differs; the bulge is taken from centre to end in both cases.
  const Vec4 start = i < 2 ? end : kArcCentre;
  const Vec4 finish = i < 2 ? kArcCentre : end;
  Vec4 bulge{};
  if (i < 4) {
    Vec4 d{end.x - kArcCentre.x, end.y - kArcCentre.y, end.z - kArcCentre.z, 0}, u;
    Vu0NormalizeVector(u, d);
    // The vector is normalised with its height included, so the sideways push is well under 300.
    // For arc 0 the direction is about -0.185, -0.922, -0.341, giving a bulge of about 55 in x and
    // 102 in z.
    bulge = Vec4{kBulge * u.x, 0, kBulge * u.z, 0};
  }
  // Spreads half a turn over the strand, so the sine is near zero at the ends and largest midway.
  // With 16 segments the step is 128, and point 8 is at 1024, a quarter turn.
  const int32_t angle_step = 2048 / int32_t(n);
  const float fraction = 1.0f / float(n);
  Vec4* p = trail->points.get();
  p[0] = start;
  // Index n is used, so the array must hold n + 1 points. The loop covers 1 to n - 1 only, which
  // keeps both ends fixed while the rest jitters.
  p[n] = finish;
  for (uint32_t k = 1; k < n; ++k) {
    Vec4 q = lerp(start, finish, float(k) * fraction);
    if (i < 4) {
      const float s = calc_sin(int32_t(k) * angle_step & 0xfff);
      q.x += bulge.x * s;
      q.z += bulge.z * s;
    }
    // Fresh noise is added to a newly computed point each time, so it does not build up. The
    // spread is 75 in x and z but only 15 in y.
    q.x += (frand_value(draw_value(), 11) - 0.5f) * 75.0f;
    q.y += (frand_value(draw_value(), 14) - 0.5f) * 15.0f;
    q.z += (frand_value(draw_value(), 17) - 0.5f) * 75.0f;
    q.w = 1;
    p[k] = q;
  }
  trail->tail_alpha = alpha;
  trail_push(e, 0);
}

// The first call allocates the two rectangles and stores their address in e->buffer; the same call
// then goes on to set and link them. If the heap has no room, the effect is marked for removal.
void flicker_step(EffectInstance* e) {
  constexpr uint32_t kRecordBytes = 80;
  if (e->state[0] == 0) {
    void* block = heap_alloc(game_heap(), kRecordBytes, 16);
    if (!block) {
      e->flags |= kEffectKillAfter;
      return;
    }
    auto* rects = static_cast<UvRect*>(block);
    // The two rectangles lie side by side, starting at 0 and 64, each 64 wide and 256 high.
    for (int32_t r = 0; r < 2; ++r)
      ascr_uv_rect_init(&rects[r], e->texture.get(), 64 * r, 0, 64, 256, 0, 0);
    e->buffer = emu::to_addr(block);
    e->flags = 0;
    e->state[0] = 1;
  }
  auto* rects = emu::to_ptr<UvRect>(e->buffer);
  for (int32_t r = 0; r < 2; ++r) {
    const uint32_t sign = draw_value();
    // The size is 0 to 0x3fff and its sign comes from a separate draw, so the result fits in 16
    // bits either way.
    const int16_t jump = int16_t((draw_value() >> 11) & 0x3fff);
    rects[r].dv = (sign & 0x100) ? jump : int16_t(-jump);
    // Cleared on each call so that the jumps replace one another instead of adding up.
    rects[r].v_accumulator = 0;
    ascr_uv_rect_link(&g_ScrollLayers, &rects[r]);
  }
}

// ---- The turning groups, the scene byte and the off-screen pass.

void turning_groups() {
  StageModel* m = scr_slot_model(1);
  if (!m) return;
  for (const TurningGroup& g : kTurning) {
    Mat4 out;
    // The angle comes straight from the frame counter and nothing is accumulated. While turning is
    // suppressed the counter can run on, so the groups resume at the angle of the current frame,
    // not where they stopped.
    ascr_919_group_matrix(out, g.t, g.a, g.b, int32_t(g.speed * g_System.frame_count) & 0xfff);
    scr_group_set_param(m, g.group, out);
  }
}

void scene_byte() {
  StageScene* s = stage_scene();
  // Back to 0 first, so each early return below leaves the band off.
  if (s) s->band = 0;
  const ProgressRecord& p = progress();
  if (!event_runs() || (sys_state_c() & kNoStagePass) || p.event_letter != 0) return;
  const uint16_t f = p.event_frame;
  // Both ranges include their ends: frame 1426 gives 1 and frame 1427 gives 0 again.
  if (s && ((f >= 1025 && f <= 1426) || (f >= 1833 && f <= 2676))) s->band = 1;
  if (ScreenEffectModule* m = screfc_find_module(kEdgeSmoothing, nullptr))
    m->enable = f < kPassOff ? 1 : 0;
}

Mat4 translation(float x, float y, float z) {
  Mat4 m;
  Vu0IdentityMatrix(m);
  // The offset sits in the last row, the layout that the matrix products in this file rely on.
  m.row[3] = Vec4{x, y, z, 1};
  return m;
}

// The two matrices to VU1 0x3f0 and 0x3f4.
void upload(PacketBuilder* b, const Mat4& first, const Mat4& second) {
  // Each block is four quadwords, so the second begins at 0x3f0 + 4. The two words after each tag
  // fill the rest of its quadword; the second block needs no new cycle setting and puts a zero
  // there.
  PktOpenDmaCnt(b, 0);
  PktAddWord(b, VifCode::make(VifCmd::Stcycl).with_cl(4).with_wl(4).raw);
  PktAddWord(b, VifCode::unpack(VifFormat::V4_32, 0x3f0).with_unpack_num(4).raw);
  PktAddQwords(b, &first, 4);
  PktOpenDmaCnt(b, 0);
  PktAddWord(b, 0);
  PktAddWord(b, VifCode::unpack(VifFormat::V4_32, 0x3f4).with_unpack_num(4).raw);
  PktAddQwords(b, &second, 4);
}

DmaTag* open_slots(PacketBuilder* b, uint32_t count) {
  // The current tag is closed first so that the slots start on a tag of their own. The returned
  // pointer is then the first of count tags lying one after another.
  PktCloseDmaTag(b);
  auto* slots = reinterpret_cast<DmaTag*>(b->write);
  for (uint32_t k = 0; k < count; ++k) {
    // Each slot points just past itself, to the next 16 bytes. A slot that receives no drawing is
    // therefore passed over and the chain stays whole.
    PktOpenDmaNext(b, emu::to_addr(b->write) + 16, 0);
    PktAddWord(b, 0);
    PktAddWord(b, 0);
  }
  return slots;
}

uint64_t scissor(uint64_t x0, uint64_t x1, uint64_t y0, uint64_t y1) {
  // The limits are inclusive: 0, 255, 0, 111 covers 256 by 112 pixels.
  return x0 | x1 << 16 | y0 << 32 | y1 << 48;
}
uint64_t xy(uint64_t x, uint64_t y) { return x | y << 16; }

void clear_picture(PacketBuilder* b) {
  constexpr uint32_t kColumns = 8;
  // Four settings, five items for each of eight columns and four closing items make 48. The count
  // must grow with any item added below.
  GsAdItem items[4 + 5 * kColumns + 4];
  uint32_t n = 0;
  items[n++] = {gsreg::kFrame_1, 0x40010};
  items[n++] = {gsreg::kTest_1, 0x30003};
  items[n++] = {gsreg::kZbuf_1, 0x3a000030};
  // Coordinates carry four fraction bits, so this puts the picture's corner at 1792, 1936. The
  // matrices in pass aim at 1920, 1992, which is pixel 128, 56, the middle of the picture.
  items[n++] = {gsreg::kXyoffset_1, uint64_t(0x7900) << 32 | 0x7000};
  for (uint32_t c = 0; c < kColumns; ++c) {
    const uint64_t x = 32 * c;
    // The same oversized sprite is drawn eight times and the scissor cuts it to one 32 pixel
    // column each time, 0 to 31 up to 224 to 255.
    items[n++] = {gsreg::kScissor_1, scissor(x, x + 31, 0, 111)};
    items[n++] = {gsreg::kPrim, 6};
    items[n++] = {gsreg::kRgbaq, uint64_t(0x80) << 24};
    // The first corner goes in through XYZ3, which does not start drawing; the second through XYZ2
    // completes the sprite.
    items[n++] = {gsreg::kXyz3, 0};
    items[n++] = {gsreg::kXyz2, xy(0xfff0, 0xfff0)};
  }
  items[n++] = {gsreg::kScissor_1, scissor(0, 255, 0, 111)};
  items[n++] = {gsreg::kClamp_1, 0};
  items[n++] = {gsreg::kTest_1, sysgs::kTestNormal1};
  items[n++] = {gsreg::kTexflush, 0};
  scene_packets::ad(b, items, n, VifCode::make(VifCmd::Flusha).raw);
}

void band(PacketBuilder* b) {
  // Moves every second frame by 55 lines, wrapped to the height of 112. At frame 10 it is 5 * 110
  // / 2 = 275, which leaves 51.
  const uint64_t s = ((g_System.frame_count >> 1) * 110 >> 1) % 112;
  const GsAdItem items[] = {
      {gsreg::kTest_1, 0x38002},
      {gsreg::kZbuf_1, 0x3a000030 | uint64_t(1) << 32},
      {gsreg::kAlpha_1, 0x64 | uint64_t(0x30) << 32},
      {gsreg::kPrim, 0x46},
      {gsreg::kRgbaq, uint64_t(0x80) << 24},
      {gsreg::kXyz2, xy(0x7000, (s + 0x790) * 16)},
      {gsreg::kXyz2, xy(0x9000, (s + 0x7a0) * 16)},
      {gsreg::kXyz2, xy(0x7000, (s + 0x720) * 16)},
      {gsreg::kXyz2, xy(0x9000, (s + 0x730) * 16)},
  };
  scene_packets::ad(b, items, uint32_t(std::size(items)));
}

void restore(PacketBuilder* b) {
  // Puts the screen's frame, offset, depth, scissor and test values back. Without this, whatever
  // follows in the chain would still be drawn into the work picture.
  const GsAdItem items[] = {
      {gsreg::kFrame_1, sys_draw_env_frame()}, {gsreg::kXyoffset_1, sysgs::kXyOffset},
      {gsreg::kZbuf_1, sysgs::kZbufValue},     {gsreg::kScissor_1, scissor(0, 511, 0, 223)},
      {gsreg::kTest_1, sysgs::kTestNormal1},   {gsreg::kTexflush, 0},
  };
  scene_packets::ad(b, items, uint32_t(std::size(items)));
}

// The screen part of the second stage model shows the work picture, blended.
void screen_part(DmaTag* slot) {
  constexpr uint32_t kScreenPart = 0x2e;
  constexpr uint64_t kPictureTex0 = 0x5e0010200ull;
  StageModel* m = scr_slot_model(1);
  // The part number is checked against the model before use, so a missing or smaller model leaves
  // the slot empty.
  if (!m || kScreenPart >= m->base.part_count) return;
  model_part_set_alpha_blend(&m->base, kScreenPart, 0x48, 0);
  ModelPart* part = model_part(&m->base, kScreenPart);
  part->flags = 0x8000040;
  part->material_packet[model_ops::kIdWord] = 0x70;
  if (part->strip_textures)
    for (uint32_t s = 0; s < part->strip_count; ++s) {
      const uint32_t packet = emu::to_ptr<const uint32_t>(part->strip_textures)[s];
      if (!packet) continue;
      uint32_t* w = emu::to_ptr<uint32_t>(packet);
      // The 64 bit texture value is written as two words, 0xe0010200 and then 5. It replaces the
      // texture of each strip that has a packet, and is written again on every pass.
      w[model_ops::kTex0Word] = uint32_t(kPictureTex0);
      w[model_ops::kTex0Word + 1] = uint32_t(kPictureTex0 >> 32);
    }
  scr_draw_part(1, kScreenPart, slot, 1);
}

void pass() {
  ViewObject* view = view_object();
  Camera* game = cam_game_camera();
  PacketBuilder b;
  auto* matrices = static_cast<Mat4*>(sys_packet_alloc(2 * sizeof(Mat4)));
  // Nothing has been changed before this point, so a failed allocation or a missing view only
  // drops the picture for this call.
  if (!view || !game || !matrices || !scene_packets::open(&b, 2048)) return;
  const uint32_t buffer = g_System.buffer_index & 1;
  // 1. The pass camera's matrices, the picture drawn at half size.
  cam_build_view(&g_pass_camera);
  matrices[0] = cam_view_matrices().world_to_view;
  matrices[1] = cam_view_matrices().view_to_screen;
  Mat4 scale;
  Vu0IdentityMatrix(scale);
  scale.row[0].x = scale.row[1].y = 0.5f;
  // Shrinks about the centre 2048, 2048 and then moves that centre to 1920, 1992. A point 256 to
  // the right of the centre ends 128 to the right, at the edge of the picture. The order of the
  // three products matters.
  Vu0MultiplyMatrix(matrices[1], translation(-2048, -2048, 0), matrices[1]);
  Vu0MultiplyMatrix(matrices[1], scale, matrices[1]);
  Vu0MultiplyMatrix(matrices[1], translation(1920, 1992, 0), matrices[1]);
  // 2. The 256 x 112 work picture cleared to black.
  clear_picture(&b);
  // 3. The pass matrices and two slots for the parts.
  upload(&b, matrices[0], matrices[1]);
  // These slots lie after the clear and the pass matrices but before the restore, so what is
  // linked into them lands in the picture, seen by the pass camera.
  DmaTag* slots = open_slots(&b, 2);
  // 4. The stage itself.
  scene_packets::vif(&b, VifCode::make(VifCmd::Flushe).raw);
  const bool stage = !(sys_state_c() & kNoStagePass);
  StageScene* s = stage_scene();
  if (stage && s && s->pass.packet[buffer]) scene_packets::call(&b, s->pass.packet[buffer]);
  // 5. The dark band.
  if (stage) band(&b);
  // 6. Back to the screen.
  restore(&b);
  upload(&b, view->packets[buffer].clip, view->packets[buffer].world_to_screen);
  // Placed after the restore, so the screen part is drawn to the screen with the game matrices,
  // when the picture it shows is already complete.
  DmaTag* last_slot = open_slots(&b, 1);
  DmaTag *first = nullptr, *closing = nullptr;
  scene_packets::close(&b, &first, &closing);
  ot_link_chain(first, closing, kPassLayer);
  g_last_pass = emu::to_addr(first);
  // 7. The game camera again; the parts.
  cam_build_view(game);
  // The slots are filled after the chain has been linked. They can still be changed here because
  // they are tags inside the packet already built.
  scr_draw_part(0, 0x61, &slots[0], 1);
  screen_part(last_slot);
  // 8. The special enemy into the picture.
  if (GameObject* enemy = obj_find(2, 0x1b, 0)) {
    // An enemy without a model is not drawn, but its link is cleared in either case.
    if (enemy->model) model_draw_to_chain(enemy->model.get(), &slots[0], 2);
    em1b_model_link_clear(enemy);
  }
}

void pass_camera_start() {
  // The eye, target and focal length are set after the reset and init calls so that those cannot
  // overwrite them. The angle is 13.5 degrees, which gives a focal length of about 933.
  g_pass_camera = Camera{};
  cam_reset(&g_pass_camera);
  cam_init(&g_pass_camera);
  g_pass_camera.eye = Vec4{3939.26f, 319.23f, 458.89f, 1};
  g_pass_camera.target = Vec4{3855.81f, 345.53f, 128.86f, 1};
  g_pass_camera.focal_length = 224.0f / std::tan(0.2356194555759f);
  cam_set_mode(&g_pass_camera, 1);
}

}  // namespace

// Turns a group about a tilted axis through the point -t. The matrix x carries that axis onto z,
// the turn is made there, and x_inv carries the result back. With angle 0 the last product cancels
// to the identity, so the group rests in its modelled place.
void ascr_919_group_matrix(Mat4& out, const Vec4& t, int32_t a, int32_t b, int32_t angle) {
  const Mat4 g = translation(t.x, t.y, t.z);
  Mat4 r, r_inv, x, x_inv, y;
  calc_rot_matrix_xy(r, a, b);
  Vu0InvertRigidMatrix(r_inv, r);
  Vu0MultiplyMatrix(x, r_inv, g);
  Vu0InvertRigidMatrix(x_inv, x);
  calc_rotate_matrix_z(y, x, angle);
  Vu0MultiplyMatrix(out, x_inv, y);
}

void ascr_919_arc_update(EffectInstance* e) {
  // The two kinds share one routine and differ only in the top byte of the id; an unknown kind is
  // ignored.
  switch (uint8_t(e->id >> 24)) {
    case kKindArc:
      arc_step(e);
      break;
    case kKindFlicker:
      flicker_step(e);
      break;
    default:
      break;
  }
}

uint32_t& ascr_919_pass_switch() { return g_pass_switch; }
uint32_t ascr_919_last_pass() { return g_last_pass; }
const Camera& ascr_919_pass_camera() { return g_pass_camera; }

// As in area 0x916 the first list is empty and the last two reach one file further, here 917
// behind 916.
void ascr_919_prefetch_0() { ascr_prefetch_by_set({nullptr, kTo916a, kTo916b, kTo916b}); }
void ascr_919_prefetch_1() { ascr_prefetch_by_set({nullptr, kTo91aa, kTo91ab, kTo91ab}); }
void ascr_919_prefetch_2() { loader_next_area_read(kTo912); }

void ascr_919_main() {
  if (g_AreaState.step != 0) {
    // Cleared before the pass, so ascr_919_last_pass reports 0 when the pass is switched off or
    // gives up early.
    g_last_pass = 0;
    sounds_keep();
    if (!(state_word_b() & kNoTurning)) turning_groups();
    scene_byte();
    if (g_pass_switch) pass();
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  ascr_stage_group_show(2, false);
  arcs_start();
  pass_camera_start();
  // The switch is dropped on arrival, so a pass left on by an interrupted event does not carry
  // into a new visit.
  g_pass_switch = 0;
  g_last_pass = 0;
  if (!flag(kFlagQuiet)) ascr_ambient_start(kSounds, std::size(kSounds));
}

void ascr_919_event_setup() {
  // The models and the event bit are requested under the same two flags that ascr_919_accept_e0
  // tests, so they are asked for only when the event can start. The event file and the triggers
  // are needed in either case.
  if (!flag(kFlagE0Seen) && flag(kFlagQuiet)) {
    progress().mask_a |= 0x1;
    for (int32_t kind : {2, 5}) res_request_by_kind(1, kind, nullptr);
    res_request_by_kind(3, 0xb, nullptr);
    res_request_by_kind(4, 0x20, nullptr);
    res_request_by_kind(2, 0x1b, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Setting flag 11 is part of accepting, and the seen flag 354 is not set here.
int32_t ascr_919_accept_e0() {
  if (flag(kFlagE0Seen) || !flag(kFlagQuiet)) return 0;
  game_flag_set(kFlagPlayerHeld);
  return 1;
}
int32_t ascr_919_accept_flag3072_set() { return flag(kFlagExit912); }

void E919A_SCROLL_CONTROL(ControllerState*) {
  // Matches exact frame numbers and keeps no step, so each action depends on this controller being
  // called on that very frame.
  switch (progress().event_frame) {
    case 1:
      g_pass_switch = 1;
      loader_next_area_read(kEventNext);
      return;
    case 2676:
      se_set_flag30();
      bgm_request(0x100, 0, 743);
      return;
    case kPassOff:
      g_pass_switch = 0;
      return;
    default:
      return;
  }
}

void E919A_EFFECT_CONTROL(ControllerState* state) {
  static constexpr uint16_t kFrames[] = {2495, 2535, 2807, 3215, 3261, 3367};
  if (ascr_event_skipped()) return;
  if (state->step == 0) {
    state->step = 1;
    return;
  }
  // Step 0 only arms the controller; after that step - 1 indexes kFrames. At step 7 the index is 6
  // and nothing more is spawned.
  const uint32_t n = state->step - 1u;
  // A frame already passed still counts, so late effects are made up for in order, at one entry
  // per call.
  if (n >= std::size(kFrames) || progress().event_frame < kFrames[n]) return;
  if (n == 0) {
    ascr_desc_spawn(kDesc.d, 1, kEventEffects);
  } else if (n == 1) {
    ascr_desc_spawn(kDesc.d + 1, 2, kEventEffects);
  } else {
    // Entries 2 to 5 map to the four burst rows, so kFrames must stay two longer than kBursts. The
    // first two entries spawn one and then two of the described effects.
    const BurstRow& r = kBursts[n - 2];
    Vec4 direction;
    // The table's directions are not unit length, -1, -0.5, 0 for example, so they are normalised
    // before use.
    Vu0NormalizeVector(direction, r.direction);
    fx15_spawn(kEventEffects, r.value, &r.start, &direction);
  }
  ++state->step;
}
