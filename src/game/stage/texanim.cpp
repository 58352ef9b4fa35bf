// Registration and clearing of the texture-animation tables.
#include "game/stage/texanim.h"

#include <cstring>

#include "class/c_model.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/stage/stage_frame.h"

namespace {

constexpr const char* kModule = "texanim";
constexpr int kLineFlipsFull = 1;
constexpr int kLineScrollsFull = 2;
constexpr int kLineNoPacket = 3;
constexpr int kLineBadScroll = 4;

const ModelTexAnimHooks kHooks{texanim_flip_add, texanim_scroll_add};

PaletteAnimTable* flips() {
  ViewObject* v = view_object();
  return v ? &v->palette_anim : nullptr;
}
UvScrollTable* scrolls() {
  ViewObject* v = view_object();
  return v ? &v->uv_scroll : nullptr;
}

// The search goes by the active byte alone, so the hole left by a scroll that ended mid-table can
// be filled again. A full table gives null.
template <typename E>
E* first_free(E (&entries)[kTexAnimEntries]) {
  for (E& e : entries)
    if (!e.active) return &e;
  return nullptr;
}

const TextureRecord* texture_of(const Model* model, uint32_t n) {
  const auto* set = emu::to_ptr<const TextureRecord>(model->texture_set);
  if (set == nullptr) return nullptr;
  const VramSetRecord* owner = set->set.get();
  return owner == nullptr || n < owner->texture_count ? set + n : nullptr;
}

// The first packet of the part whose descriptor names the texture, -1 when none does.
int32_t packet_naming(const ModelPart* part, uint32_t texture) {
  // Only buffer 0's descriptors are searched; the first match wins, and its index then picks the
  // entry in strip_textures or strip_pairs.
  for (uint32_t s = 0; s < part->strip_count; ++s)
    if (model_strip(part, s, 0)->texture == texture) return int32_t(s);
  return -1;
}

}  // namespace

void texanim_flip_add(uint32_t part, uint32_t texture, uint32_t palette, uint32_t delay,
                      Model* model) {
  if (model == nullptr || part >= model->part_count) return;
  PaletteAnimTable* table = flips();
  if (table == nullptr) return;
  PaletteAnimEntry* e = first_free(table->entries);
  if (e == nullptr) {
    DbgReportOnce(kModule, kLineFlipsFull);
    return;
  }
  const ModelPart* p = model_part(model, part);
  const int32_t s = packet_naming(p, texture);
  const TextureRecord* t = texture_of(model, texture);
  // Without a packet that names the texture there is no TEX0 to rewrite.
  if (s < 0 || t == nullptr) {
    DbgReportOnce(kModule, kLineNoPacket);
    return;
  }
  *e = PaletteAnimEntry{};
  e->active = 1;
  e->texture = uint8_t(texture);
  e->palette = uint8_t(palette);
  e->palettes = t->palette_count;
  // Starting the timer at delay makes the first unfrozen step count past it, so the palette
  // advances at once. With delay 3 the timer goes from 3 to 4 and resets; later changes come every
  // 4 frames.
  e->delay = e->timer = uint16_t(delay);
  e->model = emu::to_addr(model);
  // Keeps a direct address, 16 bytes into the block listed for packet s, so that block must stay
  // in place while the entry is active.
  e->tex0 = emu::to_ptr<uint32_t>(p->strip_textures)[s] + 16;
  ++table->count;
}

void texanim_scroll_add(uint32_t part, uint32_t texture, uint32_t steps, uint32_t step_table,
                        Model* model) {
  if (model == nullptr || part >= model->part_count) return;
  UvScrollTable* table = scrolls();
  if (table == nullptr) return;
  UvScrollEntry* e = first_free(table->entries);
  if (e == nullptr) {
    DbgReportOnce(kModule, kLineScrollsFull);
    return;
  }
  const ModelPart* p = model_part(model, part);
  // A table of no steps has no step to read.
  if (step_table == 0 || steps == 0 || p->strip_count == 0) {
    DbgReportOnce(kModule, kLineBadScroll);
    return;
  }
  int32_t s = packet_naming(p, texture);
  // An unmatched texture is no error for a scroll: packet 0 is bound instead, which the
  // strip_count check guarantees to exist. The masks then come from that packet's own texture.
  if (s < 0) s = 0;
  const TextureRecord* t = texture_of(model, model_strip(p, uint32_t(s), 0)->texture);
  *e = UvScrollEntry{};
  e->active = 1;
  e->steps = uint8_t(steps);
  e->step_table = step_table;
  e->model = emu::to_addr(model);
  // Each pair is two 4-byte descriptor addresses, one per frame buffer, so packet 2 sits 16 bytes
  // in.
  e->packet = p->strip_pairs + 8 * uint32_t(s);
  e->base = model_part_record(p)->strips + uint32_t(s) * sizeof(StripDescriptor);
  const uint32_t w = t ? t->width_log2 : 0, h = t ? t->height_log2 : 0;
  // Offsets wrap at the texture's size: width_log2 6 gives 16 << 6 = 1024, so the mask is 1023, or
  // 64 texels in 1/16 units. With no texture record the mask is 15.
  e->u_mask = uint16_t((16u << w) - 1);
  e->v_mask = uint16_t((16u << h) - 1);
  ++table->count;
}

void texanim_flip_clear() {
  PaletteAnimTable* table = flips();
  if (table == nullptr) return;
  table->count = 0;
  // first_free looks at these bytes, not at count; left set, they would keep old entries in their
  // places.
  for (PaletteAnimEntry& e : table->entries) e.active = 0;
}

void texanim_scroll_clear() {
  UvScrollTable* table = scrolls();
  if (table == nullptr) return;
  table->count = 0;
  for (UvScrollEntry& e : table->entries) e.active = 0;
}

// The area load empties both tables before the area's models register into them.
void texanim_clear_all() {
  model_set_texanim_hooks(&kHooks);
  texanim_flip_clear();
  texanim_scroll_clear();
}
void texanim_flipbooks_step() { texanim_flip_step(); }
void texanim_uv_scrolls_step() { texanim_scroll_step(); }
