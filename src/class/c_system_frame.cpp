// One game frame: the frame's ordering table and draw environment, the alpha-mask and layer
// marker packets, the per-frame services before the tasks, the tasks, the services after them
// and the 2D lists; then the frame end.
#include <cstring>

#include "base/rand.h"
#include "class/c_pad.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_system_gs.h"
#include "class/c_system_hooks.h"
#include "class/c_system_internal.h"
#include "class/c_task.h"
#include "diag/dbg_output.h"
#include "sdk/movie_player.h"

namespace {
using namespace sysgs;

constexpr uint32_t kFramePacketBytes = 80;  // DMA, GIF tag, FRAME_1, FRAME_2, end tag
constexpr uint32_t kMarkerBytes = 64;       // DMA, GIF tag, render command, end tag
constexpr uint32_t kMarkerLayers = 17;
constexpr uint32_t kRenderLayerMarker = 12;
constexpr uint32_t kLayerAlphaOffFirst = 4;
constexpr uint32_t kLayerAlphaOnEnd = 6;
constexpr uint32_t kLayerAlphaOffLast = 11;
constexpr uint32_t kSetupMainBytes = 128;
constexpr uint32_t kSetupOverlayBytes = 64;
constexpr uint32_t kBitOverlay = 0x80000000;  // state word A: the 2D overlay list runs
constexpr uint32_t kBitMovie = 0x80000;       // state word A: a movie plays
// A register record of a primitive list: link word, kind 1 with two quadwords and the
// register number, then the value.
constexpr uint32_t kRecordControl = 0x04100000;
constexpr uint32_t kRecordBytes = 16;

// The frame end's own state.
bool g_first_end_done = false;
int32_t g_end_line = 0;

const SysGameHooks& hooks() { return sys_game_hooks(); }

template <typename F, typename... A>
void call(F* fn, A... args) {
  if (fn) fn(args...);
}

uint64_t current_frame1() {
  const auto* env = emu::to_ptr<uint8_t>(g_System.draw_env_current);
  uint64_t v = 0;
  if (env) std::memcpy(&v, env + 32, sizeof(v));  // FRAME_1's data, after the two tags
  return v;
}

DmaTag* build_frame_packet(uint8_t* at, GsFrame frame) {
  PacketBuilder b;
  open_ad_packet(&b, at);
  PktAddAd(&b, GsAdItem{gsreg::kFrame_1, frame.raw});
  PktAddAd(&b, GsAdItem{gsreg::kFrame_2, frame.raw});
  return close_ad_packet(&b);
}

// Destination alpha is written in layers 0-3 and 7-10 and kept from layer 4 to the end of
// layer 6 and from layer 11 on.
void frame_packets() {
  auto* at = static_cast<uint8_t*>(sys_packet_alloc(3 * kFramePacketBytes));
  if (!at) return;
  const GsFrame env{current_frame1()};
  const GsFrame masked = env.with_fbmsk(kFbmskNoAlpha);
  DmaTag* end = build_frame_packet(at, masked);
  ot_link_chain(reinterpret_cast<DmaTag*>(at), end, kLayerAlphaOffFirst);
  at += kFramePacketBytes;
  end = build_frame_packet(at, env);
  ot_link_chain_front(reinterpret_cast<DmaTag*>(at), end, kLayerAlphaOnEnd);
  at += kFramePacketBytes;
  end = build_frame_packet(at, masked);
  ot_link_chain(reinterpret_cast<DmaTag*>(at), end, kLayerAlphaOffLast);
}

// Render command 12 at the head of layers 0-16 tells the renderer which layer it draws.
void layer_markers() {
  auto* at = static_cast<uint8_t*>(sys_packet_alloc(kMarkerLayers * kMarkerBytes));
  if (!at) return;
  for (uint32_t n = 0; n < kMarkerLayers; ++n, at += kMarkerBytes) {
    PacketBuilder b;
    open_ad_packet(&b, at);
    PktAddAd(&b, GsAdItem{gsreg::kRenderCommand,
                          GsRenderCommand{}.with_command(kRenderLayerMarker).with_p(n).raw});
    ot_link_chain(reinterpret_cast<DmaTag*>(at), close_ad_packet(&b), n);
  }
}

void fill_records(uint32_t packet, PrimList* list, const GsAdItem* items, uint32_t n) {
  auto* p = emu::to_ptr<uint8_t>(packet);
  if (!p) return;
  for (uint32_t i = 0; i < n; ++i, p += kRecordBytes) {
    const uint32_t words[2] = {kPrimLinkFlag, kRecordControl | items[i].reg};
    std::memcpy(p, words, 8);
    std::memcpy(p + 8, &items[i].data, 8);
    prim_list_insert(list, p, 0);
  }
}

void main_list_setup() {
  const GsAdItem items[] = {
      {gsreg::kTest_1, kTestNormal1}, {gsreg::kTex1_1, kTex1Value},   {gsreg::kZbuf_1, kZbufValue},
      {gsreg::kClamp_1, kClamp2d},    {gsreg::kTest_2, kTestNormal2}, {gsreg::kTex1_2, kTex1Value},
      {gsreg::kZbuf_2, kZbufValue},   {gsreg::kClamp_2, kClamp2d},
  };
  fill_records(g_System.setup_packet_128, &g_PrimLists[kPrimListMain], items, 8);
}

void overlay_list_setup() {
  const uint64_t frame = frame_of_buffer(g_System.buffer_index).with_fbmsk(kFbmskNoAlpha).raw;
  const GsAdItem items[] = {
      {gsreg::kTest_1, kTestNormal1},
      {gsreg::kTest_2, kTestNormal2},
      {gsreg::kFrame_1, frame},
      {gsreg::kFrame_2, frame},
  };
  fill_records(g_System.setup_packet_64, &g_PrimLists[kPrimListOverlay], items, 4);
}

void draw_2d_lists() {
  main_list_setup();
  prim_list_flush(&g_PrimLists[kPrimListMain], kPrimListLayer[kPrimListMain]);
  prim_list_flush(&g_PrimLists[kPrimListB], kPrimListLayer[kPrimListB]);
  prim_list_flush(&g_PrimLists[kPrimListC], kPrimListLayer[kPrimListC]);
  call(hooks().screen_filter_frame);
  overlay_list_setup();
  prim_list_flush(&g_PrimLists[kPrimListOverlay], kPrimListLayer[kPrimListOverlay]);
}

uint32_t alloc_address(uint32_t size) { return emu::to_addr(sys_packet_alloc(size)); }
}  // namespace

void sys_frame() {
  SystemObject& s = g_System;
  ot_begin_frame(s.buffer_index);
  sys_arena_select();
  sys_display_env();
  frame_packets();
  layer_markers();
  if (hooks().bg_shown && hooks().bg_shown()) call(hooks().bg_frame_render);
  call(hooks().loader_service);
  pad_read();
  call(hooks().shake_apply);
  call(hooks().draw_lists_frame, uint32_t(s.buffer_index));
  prim_list_clear(&g_PrimLists[kPrimListMain]);
  prim_list_clear(&g_PrimLists[kPrimListOverlay]);
  prim_list_clear(&g_PrimLists[kPrimListB]);
  prim_list_clear(&g_PrimLists[kPrimListC]);
  s.setup_packet_128 = alloc_address(kSetupMainBytes);
  s.setup_packet_64 = alloc_address(kSetupOverlayBytes);
  call(hooks().scroll_layers_reset);

  task_dispatch();

  if (s.state_a & kBitOverlay) call(hooks().overlay_frame);
  call(hooks().fade_draw);
  if (s.frame_countdown > 0) --s.frame_countdown;
  call(hooks().view_send);
  call(hooks().moji_frame);
  call(hooks().scroll_layers_run);
  call(hooks().anim_texture_step);
  if (!sys_skip_draw()) draw_2d_lists();
  call(hooks().bgm_channel_update);
}

void sys_frame_end() {
  DbgPrintTagged("MAIN", "---------------- main loop (%d)----------------------\n", g_end_line++);
  if (!g_first_end_done) {
    g_first_end_done = true;
    sys_arena_select();
  }
  rand_int32();
  frand_step(g_System.fast_random[0]);
  if (g_System.state_a & kBitMovie) SfdExecServer();
  ++g_System.frame_count;
  call(hooks().snd_frame);
}

void sys_frame_end_restart() {
  g_first_end_done = false;
  g_end_line = 0;
}
