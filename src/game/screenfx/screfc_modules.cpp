// The post-effect module list: the sixteen slots, each kind's defaults, and the list's add,
// find, remove, ordering and reset.
#include <bit>
#include <cstring>
#include <span>
#include <utility>

#include "base/rand.h"
#include "class/c_system_hooks.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/view.h"
#include "sdk/vu0_math.h"

// Indexed by the kind number, so the order must stay that of kDefaults below and of kLoaded in the
// loader, which prints these names.
const char* const ScreenEffectKindNames[kScreenEffectKinds] = {
    "NONE",
    "BASE",
    "EDGE DETECT",
    "DEPTH OF FIELD",
    "FOCUS",
    "GRADATION FOG",
    "ANTI FLICKER",
    "DIRECTIONAL GLOW",
    "STAR GLARE",
    "BLOOM GLARE",
    "EDGE ANTIALIASE",
    "RANDOM NOISE",
    "LIGHT SCATTERING",
    "LIGHT GLARE",
    "LENS FLARE",
    "BLOOM GLOW",
    "COLOR CORRECTION",
    "HEAT HAZE",
    "WATER",
    "PROCEDURAL MIST",
};

namespace {
// One default parameter: its offset in the record, its width in bytes and its bits.
struct Param {
  uint16_t at;
  uint8_t width;
  uint32_t value;
};
constexpr Param W(uint16_t at, uint32_t v) { return {at, 4, v}; }
constexpr Param H(uint16_t at, uint32_t v) { return {at, 2, v}; }
constexpr Param B(uint16_t at, uint32_t v) { return {at, 1, v}; }
constexpr Param F(uint16_t at, float v) { return {at, 4, std::bit_cast<uint32_t>(v)}; }

constexpr uint32_t kGrey = 0x80808080;

constexpr Param kBase[] = {F(16, 16.0f), W(28, 3),     W(32, kGrey), W(36, 0xffffffff),
                           F(40, 5.0f),  W(44, kGrey), W(48, kGrey), W(52, kGrey)};
constexpr Param kEdgeDetect[] = {W(16, 1), W(20, 1), W(24, 0x30000000), B(40, 0x80)};
constexpr Param kDepthOfField[] = {F(16, 1000.0f), F(20, 3000.0f), W(24, 2), W(28, kGrey)};
constexpr Param kFocus[] = {F(20, 50.0f), F(24, 1000.0f), F(28, 0.5f),    W(32, 16),    W(36, 1),
                            W(40, kGrey), F(44, 50.0f),   F(48, 1000.0f), F(52, 100.0f)};
constexpr Param kGradationFog[] = {F(16, 500.0f),     F(20, 4000.0f), W(24, 0x80ff4040),
                                   W(28, 0x80ffffff), B(89, 0xff),    W(104, 2),
                                   B(109, 0x30),      B(125, 0xff),   W(140, 2)};
constexpr Param kAntiFlicker[] = {W(16, 0x40808080)};
constexpr Param kDirectionalGlow[] = {
    W(16, 90),   W(20, 45),  W(24, 0x00a0a0a0), W(28, kGrey), W(32, 0x60808080), W(36, 12),
    W(40, 1),    W(44, 100), W(48, 100),        B(52, 0x80),  B(53, 0x20),       B(57, 0x80),
    B(73, 0xff), W(88, 2),   W(92, kGrey),      W(96, kGrey), H(100, 0x8080)};
constexpr Param kStarGlare[] = {W(16, kGrey), B(21, 0x40),  B(37, 0xff),  W(52, 2),
                                W(60, 4),     W(68, 16),    W(72, 5),     F(80, 0.9f),
                                B(84, 0xff),  W(88, kGrey), W(92, kGrey), H(96, 0x8080)};
constexpr Param kBloomGlare[] = {W(16, 0x80404040), B(21, 0x40),  B(37, 0xff),  W(52, 2),
                                 W(60, 3),          W(68, kGrey), W(72, kGrey), H(76, 0x8080)};
constexpr Param kEdgeAntialiase[] = {W(24, 0xa0000000), B(33, 0xff), B(49, 0xff), W(64, 2)};
constexpr Param kRandomNoise[] = {W(32, 0x10808080), W(36, 200),   W(40, 100), W(44, 0x80000000),
                                  W(48, 0x80ffffff), B(109, 0xff), W(124, 2),  W(128, 4)};
constexpr Param kLightScattering[] = {W(16, 180),   W(20, 30),    W(24, kGrey),
                                      W(28, kGrey), W(32, kGrey), F(36, 0.0f)};
constexpr Param kLightGlare[] = {W(32, 0x80ffffff), F(40, 100.0f), B(53, 0x80),  B(69, 0xff),
                                 W(84, 2),          W(92, 16),     W(96, 16),    F(100, 0.0f),
                                 F(104, 0.3f),      F(108, 0.1f),  F(112, 0.2f), F(116, 1.0f)};
constexpr Param kLensFlare[] = {B(33, 0x80), B(41, 0xff), W(48, 2), W(52, 16), W(56, 32)};
constexpr Param kBloomGlow[] = {W(16, kGrey), B(21, 0x80),  B(37, 0xff),  W(52, 2),
                                W(60, 6),     W(68, kGrey), W(72, kGrey), H(76, 0x8080)};
// The ten 0x80 bytes at 140-149 are the same as those fix_v132 writes into older sets, so the two
// places have to stay in step.
constexpr Param kColorCorrection[] = {
    W(20, 0x80000000), W(24, 0x80ffffff), B(85, 0xff),   W(100, 2),     B(104, 0x40),  B(105, 0x40),
    B(121, 0xff),      W(136, 2),         W(140, kGrey), W(144, kGrey), H(148, 0x8080)};
constexpr Param kHeatHaze[] = {W(16, 16),      W(20, 16),      W(28, 16),   W(32, 0x40808080),
                               F(36, 1000.0f), F(40, 3000.0f), B(45, 0x80), B(61, 0xff),
                               W(76, 2),       W(80, 4),       W(84, 3)};
constexpr Param kWater[] = {W(20, 32),         W(24, 32),     W(28, 24), W(32, 0x20804040),
                            W(36, 0x80b06040), F(40, 100.0f), W(84, 4),  W(88, 3),
                            W(92, 1),          B(96, 0x80),   W(108, 1)};
constexpr Param kProceduralMist[] = {
    W(20, 0x80000000), W(24, 0x80ffffff), B(85, 0xff),   W(100, 2),     B(105, 0x80),
    B(121, 0xff),      W(136, 2),         W(140, kGrey), W(144, kGrey), H(148, 0x8080),
    W(152, 4),         F(156, 0.25f),     F(160, 0.5f),  F(164, 1.0f),  F(172, 1.0f),
    F(184, 0.2f),      F(204, 0.5f)};

// pass and priority form the sort key of screfc_list_modules, and words has to agree with the
// counts in kLoaded, which replace it after a load. Counted from offset 16, the lens flare's 103
// words end at byte 428, exactly where its tenth ring ends (188 + 10 * 24).
struct KindDefault {
  uint8_t pass, priority;
  uint16_t flags, words;
  std::span<const Param> params;
};
constexpr KindDefault kDefaults[kScreenEffectKinds] = {
    {},
    {1, 0, 0x6c0, 13, kBase},
    {7, 0, 0, 7, kEdgeDetect},
    {13, 40, 0, 4, kDepthOfField},
    {13, 45, 0x20, 16, kFocus},
    {13, 32, 0x20, 33, kGradationFog},
    {15, 255, 0, 5, kAntiFlicker},
    {13, 30, 0, 28, kDirectionalGlow},
    {14, 0, 0, 21, kStarGlare},
    {14, 0, 0, 16, kBloomGlare},
    {14, 0, 0, 14, kEdgeAntialiase},
    {14, 255, 0, 29, kRandomNoise},
    {13, 0, 0x20, 7, kLightScattering},
    {13, 1, 0, 27, kLightGlare},
    {14, 10, 0, 103, kLensFlare},
    {14, 0, 0, 16, kBloomGlow},
    {14, 80, 0, 34, kColorCorrection},
    {14, 60, 0x20, 19, kHeatHaze},
    {10, 61, 0x1000, 24, kWater},
    {14, 61, 0, 43, kProceduralMist},
};

constexpr uint32_t kLightPositionAt = 16;
// The spots fill bytes 60-123, their mirrors 124-187 and the rings 188-427, so the three areas
// touch without overlapping. One more spot would run into the mirrors.
constexpr uint32_t kFlareSpotsAt = 60, kFlareMirrorAt = 184, kFlareSpots = 16;
constexpr uint32_t kFlareRingsAt = 188, kFlareRings = 10, kFlareRingBytes = 24;
constexpr uint32_t kMistSeedAt = 176;
constexpr uint32_t kEdgeAntialiaseWordAt = 24;
constexpr uint32_t kEdgeAntialiaseWord = 0xa0000000;

// 100 units in front of the camera: view-space (0, 0, 100) carried into the world.
void light_position(ScreenEffectModule* m) {
  const ViewObject* view = view_object();
  Mat4 view_to_world;
  Vu0InvertRigidMatrix(view_to_world, view ? view->matrices.world_to_view : Mat4{});
  Vec4 p;
  Vu0ApplyMatrix(p, view_to_world, Vec4{0.0f, 0.0f, 100.0f, 1.0f});
  m->put(kLightPositionAt, p);
}

// The flare's spots and rings draw 132 numbers from the game's generator, in this order.
void lens_flare_elements(ScreenEffectModule* m) {
  uint8_t* b = m->bytes();
  for (uint32_t i = 0; i < kFlareSpots; ++i) {
    const uint32_t size = ((rand_int32() & 0xff) >> 3) & 31;
    const uint32_t low = rand_int32() & 0xff;
    // A high draw is kept and a lower one quartered, with a floor of 10 on storing: 200 stays 200,
    // 100 becomes 25, and 20 becomes 5 and then 10. The result is thus 10-47 or 192-255.
    const uint32_t spread = low >= 192 ? low : low >> 2;
    uint8_t* spot = b + kFlareSpotsAt + 4 * i;
    spot[0] = uint8_t(size < 16 ? 16 : size);
    spot[1] = uint8_t(8 * i);
    spot[2] = uint8_t(i & 7);
    spot[3] = uint8_t(spread < 10 ? 10 : spread);
    // Mirrors are laid out backwards, spot 0 at 184 and spot 15 at 124. Only the second byte
    // differs: it falls from 255 to 135 while the spot's rises from 0 to 120.
    uint8_t* mirror = b + kFlareMirrorAt - 4 * i;
    std::memcpy(mirror, spot, 4);
    mirror[1] = uint8_t(255 - spot[1]);
  }
  for (uint32_t k = 0; k < kFlareRings; ++k) {
    uint32_t r[10];
    // All ten numbers are drawn before any is used, which fixes their order; C++ would not fix it
    // for draws placed inside one expression.
    for (uint32_t& v : r) v = rand_int32();
    const uint32_t c = (r[0] & 255) << 16 | (r[1] & 255) << 8 | (r[2] & 127);
    const uint32_t at = kFlareRingsAt + kFlareRingBytes * k;
    m->put<uint32_t>(at, c);
    m->put<uint32_t>(at + 4, c | (r[3] & 255) << 24);
    m->put<uint32_t>(at + 8, c | (r[4] & 255) << 24);
    m->put<uint32_t>(at + 12, c);
    // These four bytes fall in 0-31, 128-159, 161-192 and 224-255, so they rise in this order
    // whatever was drawn.
    b[at + 16] = uint8_t(r[5] & 31);
    b[at + 17] = uint8_t((r[6] & 31) + 0x80);
    b[at + 18] = uint8_t(0xc0 - (r[7] & 31));
    b[at + 19] = uint8_t(255 - (r[8] & 31));
    // Draws of 0-4 give 6 and 5-15 give 24, so the larger value comes up in 11 of 16 cases.
    b[at + 20] = (r[9] & 15) + 6 > 10 ? 24 : 6;
  }
}

ScreenEffectList* g_list = nullptr;
uint32_t g_list_generation = 0;

bool area_keeps_edge_off(uint16_t area) {
  return (area & 0xf00) == 0x300 || area == 0x701 || area == 0x711 || area == 0xa02;
}

int32_t slot_index(const ScreenEffectList* l, const ScreenEffectModule* m) {
  const auto i = m - l->slots;
  return i >= 0 && i < int32_t(kScreenEffectSlots) ? int32_t(i) : -1;
}
}  // namespace

// The cached pointer holds for one generation of the console statics only, so callers ask here on
// each use and must expect null.
ScreenEffectList* screfc_list() {
  if (!g_list || g_list_generation != emu::console_static_generation()) {
    g_list = emu::console_static<ScreenEffectList>(1);
    g_list_generation = emu::console_static_generation();
  }
  return g_list;
}

// Clearing the record also wipes its cache handle without releasing the block, so a slot in use
// goes through screfc_remove_module or screfc_cache_release_all first. For a slot of the list,
// both of its bits in glare_clamp_reported are cleared, 3 and 19 for slot 3.
void screfc_module_init(ScreenEffectModule* m, uint8_t kind) {
  if (!m) return;
  std::memset(m, 0, sizeof *m);
  m->kind = kind;
  m->enable = 1;
  // A new module in a slot of the list has not reported a clamped count yet.
  if (ScreenEffectList* l = screfc_list(); l && slot_index(l, m) >= 0)
    l->glare_clamp_reported &= ~(0x10001u << slot_index(l, m));
  // An unknown kind leaves a record that is enabled and occupied but otherwise zero; the check
  // also keeps the index below inside kDefaults.
  if (kind == kScreenEffectNone || kind >= kScreenEffectKinds) return;
  const KindDefault& d = kDefaults[kind];
  m->pass = d.pass;
  m->priority = d.priority;
  m->flags = d.flags;
  m->word_count = d.words;
  for (const Param& p : d.params) std::memcpy(m->bytes() + p.at, &p.value, p.width);
  if (kind == kScreenEffectLightGlare || kind == kScreenEffectLensFlare) light_position(m);
  if (kind == kScreenEffectLensFlare) lens_flare_elements(m);
  if (kind == kScreenEffectProceduralMist) m->put<uint32_t>(kMistSeedAt, rand_int32());
}

// Takes the lowest free slot and returns null when all are taken. The kind is cut to eight bits,
// and kind 0 leaves the slot free.
ScreenEffectModule* screfc_add_module(int32_t kind, int32_t by_code) {
  ScreenEffectList* l = screfc_list();
  if (!l) return nullptr;
  for (ScreenEffectModule& m : l->slots) {
    if (m.kind != 0) continue;
    screfc_module_init(&m, uint8_t(kind));
    // Set after the init, which overwrites flags.
    if (by_code) m.flags |= kScreenEffectByCode;
    return &m;
  }
  return nullptr;
}

// Searches in slot order, not drawing order, and finds disabled modules too. Passing the last
// result as after steps through all modules of one kind; past the last slot the loop has nothing
// left and null is returned.
ScreenEffectModule* screfc_find_module(int32_t kind, ScreenEffectModule* after) {
  ScreenEffectList* l = screfc_list();
  if (!l) return nullptr;
  int32_t from = 0;
  if (after) {
    const int32_t i = slot_index(l, after);
    if (i < 0) return nullptr;
    from = i + 1;
  }
  for (uint32_t i = uint32_t(from); i < kScreenEffectSlots; ++i)
    if (l->slots[i].kind == uint8_t(kind)) return &l->slots[i];
  return nullptr;
}

// Only the cache handle and the kind are cleared. The slot keeps its place, so m can still serve
// as after in a search that goes on.
void screfc_remove_module(ScreenEffectModule* m) {
  if (!m) return;
  screfc_cache_release(screfc_record_of(m->cache));
  m->cache = 0;
  m->kind = kScreenEffectNone;
}

// out needs room for all sixteen slots; disabled modules are listed too.
int32_t screfc_list_modules(ScreenEffectModule** out) {
  ScreenEffectList* l = screfc_list();
  if (!l || !out) return 0;
  int32_t n = 0;
  for (ScreenEffectModule& m : l->slots)
    if (m.kind != 0) out[n++] = &m;
  // Pass outweighs priority: pass 13 with priority 40 gives 3368, pass 14 with 0 gives 3584. The
  // result ascends, but equal keys may change places: keys 2a, 2b, 1 come out as 1, 2b, 2a, which
  // a stable sort would not do.
  const auto key = [](const ScreenEffectModule* m) { return m->pass << 8 | m->priority; };
  // This exact exchange order decides where modules of equal keys end up.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j)
      if (key(out[i]) < key(out[j])) std::swap(out[i], out[j]);
  return n;
}

// Leaves the base module in slot 0 and, outside the excepted areas, an edge antialiase module
// marked by code in slot 1. The scissor and table values follow the memset because it would wipe
// them.
void screfc_reset() {
  ScreenEffectList* l = screfc_list();
  if (!l) return;
  // The cache blocks are dropped unfreed: the heap that holds them is rebuilt by the area load.
  std::memset(l, 0, sizeof *l);
  l->lookup_table = 16;
  l->glare_scissor_top = 0;
  l->glare_scissor_height = 223;
  l->glare_scissor_width = 512;
  screfc_module_init(&l->slots[0], kScreenEffectBase);
  const SysGameHooks& h = sys_game_hooks();
  // With no hook the area counts as 0, which is not excepted.
  const uint16_t area = h.area_code ? h.area_code() : 0;
  if (area_keeps_edge_off(area)) return;
  if (ScreenEffectModule* m = screfc_add_module(kScreenEffectEdgeAntialiase, 1))
    m->put<uint32_t>(kEdgeAntialiaseWordAt, kEdgeAntialiaseWord);
}
