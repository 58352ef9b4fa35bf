// One frame of the texture animations, and the palette uploads of the texture areas in use.
#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "game/stage/texanim.h"

namespace {

constexpr uint32_t kFreezeTexAnim = 0x2000000;
constexpr uint32_t kFlagClutUploadsOff = 0x400000;

bool frozen() { return (g_System.freeze[0] & kFreezeTexAnim) != 0; }

// The offsets are passed together with the unscrolled base descriptor, so e.u and e.v must carry
// the whole displacement, not just this frame's movement.
void write_uv(const UvScrollEntry& e, uint32_t buffer) {
  const uint32_t* pair = emu::to_ptr<uint32_t>(e.packet);
  model_packet_set_uv_offset(
      emu::to_ptr<Model>(e.model), emu::to_ptr<StripDescriptor>(pair[buffer & 1]),
      emu::to_ptr<const StripDescriptor>(e.base), uint32_t(e.u), uint32_t(e.v));
}

}  // namespace

void texanim_flip_step() {
  ViewObject* view = view_object();
  if (view == nullptr) return;
  PaletteAnimTable& table = view->palette_anim;
  if (table.count == 0 || frozen()) return;
  uint32_t seen = 0;
  for (PaletteAnimEntry& e : table.entries) {
    // count matches the active entries here, so the scan can end early; inactive ones are skipped
    // uncounted.
    if (seen >= table.count) break;
    if (!e.active) continue;
    ++seen;
    if (++e.timer <= e.delay) continue;
    e.timer = 0;
    if (++e.palette >= e.palettes) e.palette = 0;
    const Model* model = emu::to_ptr<const Model>(e.model);
    const uint64_t t =
        vram_tex_regs(emu::to_ptr<const TextureRecord>(model->texture_set), e.texture, e.palette);
    uint32_t* w = emu::to_ptr<uint32_t>(e.tex0);
    w[0] |= uint32_t(t);
    // The low five bits of TEX0's high word (the top of TH, then TCC and TFX) stay as the packet
    // had them; everything from CBP up, which locates the palette, is replaced.
    w[1] = (uint32_t(t >> 32) & ~0x1fu) | (w[1] & 0x1fu);
  }
}

void texanim_scroll_step() {
  ViewObject* view = view_object();
  if (view == nullptr) return;
  UvScrollTable& table = view->uv_scroll;
  if (table.count == 0) return;
  const bool still = frozen();
  const uint32_t b = g_System.buffer_index & 1;
  uint32_t seen = 0;
  for (UvScrollEntry& e : table.entries) {
    if (seen >= table.count) break;
    if (!e.active) continue;
    ++seen;
    const UvScrollStep& s = emu::to_ptr<const UvScrollStep>(e.step_table)[e.step];
    // A step moves the coordinates once, on its first frame. With frames 2 the counter goes 1, 2,
    // 3 and passes the limit on the third frame, so the step lasts three frames.
    if (!still && e.counter == 0) {
      // Unsigned addition and the mask make negative steps wrap: u 0 with du -16 and mask 1023
      // becomes 1008.
      e.u = int32_t((uint32_t(e.u) + uint32_t(int32_t(s.du))) & e.u_mask);
      e.v = int32_t((uint32_t(e.v) + uint32_t(int32_t(s.dv))) & e.v_mask);
    }
    // Rewritten every frame, frozen or not: each buffer holds its own copy.
    write_uv(e, b);
    if (still) continue;
    if (++e.counter <= s.frames) continue;
    e.counter = 0;
    switch (s.mode) {
      case 0:
        e.step = uint8_t(e.step + 1 >= e.steps ? 0 : e.step + 1);
        break;
      case 1:
        // A target past the table would read past it.
        e.step = s.target < e.steps ? s.target : 0;
        break;
      case 2:
        // Both buffers keep the last coordinates, not one of them the frame's before.
        write_uv(e, b ^ 1);
        e.active = 0;
        --table.count;
        break;
      // An unlisted mode stays on this step, and with counter back at 0 its du and dv are added
      // again next frame.
      default:
        break;
    }
  }
}

void texarea_clut_uploads() {
  if (sys_skip_draw() || (sys_further_flag_word() & kFlagClutUploadsOff)) return;
  const uint32_t bits = g_System.state_a;
  auto upload = [](uint32_t area, uint32_t layer) {
    DmaTag* end = nullptr;
    DmaTag* first = vram_clut_packet(area, &end);
    if (first != nullptr) ot_link_chain(first, end, layer);
  };
  // Bit 0x400000 replaces the uploads of areas 2, 3 and 4 with area 7, which also takes precedence
  // over area 5. Bits 0xC000000 upload areas 2 and 3.
  if (!(bits & 0x400000)) {
    if (bits & 0x8000000) upload(2, 2);
    if (bits & 0x4000000) upload(3, 3);
    if (bits & 0x2000000) upload(4, 7);
  }
  if (bits & 0x400000)
    upload(7, 12);
  else if (bits & 0x1000000)
    upload(5, 12);
  if (bits & 0x800000) upload(6, 15);
}
