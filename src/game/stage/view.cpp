// The view object: set up once at start, then each frame its draw lists are re-made before the
// tasks and the current buffer's view packet is sent after them.
#include "game/stage/view.h"

#include "class/c_model.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "emu/vif/vif1.h"
#include "sdk/vu0_math.h"

namespace {

// The VU1 memory the view packet fills (the layout the stage and model packets share).
constexpr uint32_t kVuBase = 0x288;
constexpr uint32_t kVuOffset = 0xb0;
constexpr uint32_t kVuFog = 0x3ee;
constexpr uint32_t kVuMatrices = 0x3f0;
constexpr uint32_t kMatrixQuadwords = 16;  // clip, world-to-screen and the two spares
constexpr uint32_t kPacketData = 19;       // quadwords behind the head tag, up to the end tag
constexpr uint32_t kViewLayer = 0;

ViewObject* g_view = nullptr;
uint32_t g_view_generation = 0;
const ViewServices* g_services = nullptr;

uint32_t vif(VifCmd cmd, uint32_t immediate = 0) { return VifCode::make(cmd, immediate).raw; }
uint32_t unpack_v4(uint32_t addr, uint32_t count) {
  return VifCode::unpack(VifFormat::V4_32, addr).with_unpack_num(count).raw;
}

void packet_init(ViewPacket& p) {
  p.head = DmaTag{}.with_id(DmaTagId::Cnt).with_qwc(kPacketData);
  p.setup[0] = vif(VifCmd::Base, kVuBase);
  p.setup[1] = vif(VifCmd::Offset, kVuOffset);
  p.setup[2] = vif(VifCmd::Itop, kVuFog);
  p.setup[3] = unpack_v4(kVuMatrices, kMatrixQuadwords);
  p.fog_unpack[0] = p.fog_unpack[1] = p.fog_unpack[2] = vif(VifCmd::Nop);
  p.fog_unpack[3] = unpack_v4(kVuFog, 1);
  p.fog = Vec4{0, 0, 0, 1.0f};
  p.end = DmaTag{}.with_id(DmaTagId::End);
}

// What the model drawing below reads of the view.
void list0_insert(DmaTag* start, DmaTag* end, int32_t depth) {
  ViewObject* v = view_object();
  draw_list0_insert(v ? &v->draw_lists : nullptr, start, end, depth);
}
const Mat4* world_to_view() {
  ViewObject* v = view_object();
  return v ? &v->matrices.world_to_view : nullptr;
}
const Mat4* view_to_screen() {
  ViewObject* v = view_object();
  return v ? &v->matrices.view_to_screen : nullptr;
}
uint32_t fog_colour() {
  ViewObject* v = view_object();
  return v ? v->fog_colour : 0;
}
float fog_scale() {
  ViewObject* v = view_object();
  return v ? v->fog_distance : 0.0f;
}
const ModelViewHooks kModelHooks = {list0_insert, world_to_view, view_to_screen, fog_colour,
                                    fog_scale};

}  // namespace

ViewObject* view_object() {
  if (!g_view || g_view_generation != emu::console_static_generation()) {
    g_view = emu::console_static<ViewObject>(1);
    g_view_generation = emu::console_static_generation();
    if (g_view) {
      // Every matrix reads as the identity until the first view build.
      ViewMatrices& m = g_view->matrices;
      for (Mat4* i :
           {&m.clip, &m.clip_to_screen, &m.world_to_screen, &m.world_to_pixel, &m.world_to_view,
            &m.spare[0], &m.spare[1], &m.view_to_screen, &m.frustum, &m.identity})
        Vu0IdentityMatrix(*i);
      cam_set_game_camera(&g_view->camera);
    }
  }
  return g_view;
}

void view_set_services(const ViewServices* services) { g_services = services; }

void scr_view_init(ViewObject* view) {
  if (!view) {
    DbgReportOnce("view", __LINE__);
    return;
  }
  for (ViewPacket& p : view->packets) packet_init(p);
  ViewMatrices& m = view->matrices;
  for (Mat4* i : {&m.spare[0], &m.spare[1], &m.identity}) Vu0IdentityMatrix(*i);
  if (g_services && g_services->draw_lists_init) g_services->draw_lists_init(&view->draw_lists);
  if (g_services && g_services->camera_reset) g_services->camera_reset(&view->camera);
  model_set_view_hooks(&kModelHooks);
}

void scr_draw_lists_frame(ViewObject* view, uint32_t buffer_index) {
  draw_lists_frame(view ? &view->draw_lists : nullptr, buffer_index);
}

void scr_view_send(ViewObject* view) {
  if (!view) {
    DbgReportOnce("view", __LINE__);
    return;
  }
  ViewPacket& p = view->packets[g_System.buffer_index & 1];
  p.clip = view->matrices.clip;
  p.world_to_screen = view->matrices.world_to_screen;
  p.spare[0] = view->matrices.spare[0];
  p.spare[1] = view->matrices.spare[1];
  p.fog = Vec4{0, 0, 0, view->fog_distance};
  ot_link_chain_cur(&p.head, &p.end, kViewLayer);
}
