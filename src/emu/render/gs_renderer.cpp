#include "emu/render/gs_renderer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <type_traits>
#if defined(__SSE2__) && !defined(VDR3_NO_SIMD)
#include <emmintrin.h>
#endif

#include "diag/dbg_output.h"
#include "emu/gif/gif.h"
#include "emu/render/gs_to_gpu.h"
#include "emu/render/render_effect.h"
#include "emu/texture/tex_size.h"
#include "emu/texture/texture_cache.h"
#include "emu/vif/vif1.h"

namespace {
constexpr const char* kModule = "render";
}  // namespace

using gpu::RenderState;

namespace {

float as_float(uint32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

uint32_t decl_stride(int32_t id) {
  static constexpr uint32_t kStrides[] = {20, 28, 36, 36, 76, 24};
  return id >= 0 && id < int32_t(DeclId::Count) ? kStrides[id] : 0;
}

// Calls write with the coordinate sets a vertex of stride bytes holds (0, 1 or 2) as a constant
// of its argument's type, so that each count has its own writer.
template <typename Write>
void with_coord_sets(uint32_t stride, Write write) {
  if (stride >= 36) {
    write(std::integral_constant<int, 2>{});
  } else if (stride >= 28) {
    write(std::integral_constant<int, 1>{});
  } else {
    write(std::integral_constant<int, 0>{});
  }
}

// Direct3D vertices and indices a hand-over of n GS vertices becomes.
void handover_size(GsPrimType type, uint32_t n, uint32_t* vertices, uint32_t* indices) {
  *vertices = type == GsPrimType::Sprite ? 2 * (n & ~1u) : n;
  switch (type) {
    case GsPrimType::Line:
      *indices = n & ~1u;
      break;
    case GsPrimType::LineStrip:
      *indices = n >= 2 ? 2 * (n - 1) : 0;
      break;
    case GsPrimType::Triangle:
      *indices = n / 3 * 3;
      break;
    case GsPrimType::TriangleStrip:
    case GsPrimType::TriangleFan:
      *indices = n >= 3 ? 3 * (n - 2) : 0;
      break;
    case GsPrimType::Sprite:
      *indices = n / 2 * 6;
      break;
    default:
      *indices = 0;
      break;
  }
}

// x / d, as a multiplication when d is a power of two: 1 / d is then exact, and so is the
// product, so the quotient is the same to the bit.
struct Quotient {
  float d, inv;
  bool exact;
  explicit Quotient(float divisor) : d(divisor), inv(1.0f / divisor) {
    uint32_t bits;
    std::memcpy(&bits, &divisor, 4);
    const uint32_t exponent = (bits >> 23) & 0xff;
    exact = (bits & 0x807fffff) == 0 && exponent > 1 && exponent < 0xfd;
  }
  float operator()(float x) const { return exact ? x * inv : x / d; }
};

#if defined(__SSE2__) && !defined(VDR3_NO_SIMD)
// Four unsigned words as floats, each as its high and low halves: both are exact as floats, so
// their sum is rounded once, as the word's own conversion is.
inline __m128 to_floats(__m128i w) {
  const __m128 high = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(w, 16)), _mm_set1_ps(65536.0f));
  return _mm_add_ps(high, _mm_cvtepi32_ps(_mm_and_si128(w, _mm_set1_epi32(0xffff))));
}
#endif

// Every batch writes its vertices from the start of the vertex area, and a batch's vertices
// outgrow the first-level cache: a store to a line that is not there waits for it. The writers
// of long runs ask for the lines some way ahead of them, so that their stores find them. Only a
// hint: an address past the area is written by nothing.
constexpr uint32_t kWriteAhead = 448;
inline void ask_to_write(const uint8_t* at) { __builtin_prefetch(at, 1, 3); }

#if defined(__SSE2__) && !defined(VDR3_NO_SIMD)
constexpr bool kSimd = true;
#else
constexpr bool kSimd = false;
#endif

// How a sprite's corners take their colour and coordinates: untextured, the second coordinate
// set of vertex program 1, UV texels, or STQ.
enum class SpriteMode { Plain, Multi, Uv, Stq };

struct SpriteInputs {
  SpriteMode mode;
  bool gouraud;
  uint32_t current;  // the colour register, for flat and vertex-program-1 sprites
  Quotient e, f;     // texel units x 16 to coordinates, across and down
  float c;           // STQ's T stretch on a row target
};

// The sprites' corners as the list's record pairs.
struct SpriteRecords {
  const GsVertex* list;
  const GsVertex& v0(uint32_t i) const { return list[2 * i]; }
  const GsVertex& v1(uint32_t i) const { return list[2 * i + 1]; }
  uint32_t rgba(uint32_t i) const { return list[2 * i].rgba; }
#if defined(__SSE2__) && !defined(VDR3_NO_SIMD)
  // X, Y, Z as floats (to_floats) and a lane the writer does not read, of a corner.
  __m128 position0(uint32_t i) const {
    return to_floats(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&list[2 * i])));
  }
  __m128 position1(uint32_t i) const {
    return to_floats(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&list[2 * i + 1])));
  }
  // S0, T0, S1, T1.
  __m128i st(uint32_t i) const {
    return _mm_unpacklo_epi64(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&list[2 * i].s)),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&list[2 * i + 1].s)));
  }
#endif
};

// Writes quads sprites from src: Coords coordinate sets a vertex (as many as the stride holds),
// stride bytes apart, and six indices a quad from first on. Exact: both texel scales are powers
// of two, their quotients products.
template <int Coords, SpriteMode Mode, bool Exact>
void write_sprite_run(const SpriteInputs& in, uint32_t quads, const SpriteRecords& src,
                      uint8_t* out, uint32_t stride, uint16_t* idx, uint32_t first) {
  static_assert(std::endian::native == std::endian::little);
  auto across = [&in](float x) { return Exact ? x * in.e.inv : in.e(x); };
  auto down = [&in](float x) { return Exact ? x * in.f.inv : in.f(x); };
  // Quad b's indices, b+1, b, b+2, b, b+3, b+2, as 16-bit lanes moving on by four a quad; the
  // batch's vertex limit keeps every lane below 0x10000, so none carries into the next.
  uint64_t first_four = uint64_t(first) * 0x0001000100010001ull + 0x0000000200000001ull;
  uint32_t last_two = first * 0x00010001u + 0x00020003u;
#if defined(__SSE2__) && !defined(VDR3_NO_SIMD)
  const __m128 xyz_lanes = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  const __m128 w_one = _mm_set_ps(1.0f, 0, 0, 0);
  const __m128 half_texel = _mm_set_ps(-8.0f, -8.0f, 8.0f, 8.0f);
  const __m128 inv_scale = _mm_set_ps(in.f.inv, in.e.inv, in.f.inv, in.e.inv);
#endif
  constexpr bool kUvSimd = Mode == SpriteMode::Uv && Exact && kSimd;
  for (uint32_t i = 0; i < quads; ++i, out += 4 * stride, idx += 6) {
    float l = 0, top = 0, r = 0, bottom = 0;  // first coordinate set
    float ql = 0, qt = 0, qr = 0, qb = 0;     // second coordinate set
    uint32_t rgba;
    if constexpr (kUvSimd) {
      rgba = src.rgba(i);
    } else {
      rgba = src.v0(i).rgba;
    }
    if constexpr (Mode == SpriteMode::Plain) {
      if (!in.gouraud) rgba = in.current;
    } else if constexpr (Mode == SpriteMode::Multi) {
      const GsVertex& v0 = src.v0(i);
      const GsVertex& v1 = src.v1(i);
      rgba = in.current;
      l = across(float(v0.s) + 8);
      r = across(float(v1.s) - 8);
      top = down(float(v0.t) + 8);
      bottom = down(float(v1.t) - 8);
      ql = v0.q / 4096;
      qr = (v1.q - 24) / 4096;
      qt = v0.extra / 1792;
      qb = (v1.extra - 24) / 1792;
    } else if constexpr (Mode == SpriteMode::Uv && Exact && kSimd) {
#if defined(__SSE2__) && !defined(VDR3_NO_SIMD)
      // The four texel quotients in one multiply: S0, T0, S1, T1 moved in by half a texel.
      const __m128i st = src.st(i);
      const __m128 q = _mm_mul_ps(_mm_add_ps(to_floats(st), half_texel), inv_scale);
      l = _mm_cvtss_f32(q);
      top = _mm_cvtss_f32(_mm_shuffle_ps(q, q, 1));
      r = _mm_cvtss_f32(_mm_shuffle_ps(q, q, 2));
      bottom = _mm_cvtss_f32(_mm_shuffle_ps(q, q, 3));
#endif
    } else if constexpr (Mode == SpriteMode::Uv) {
      const GsVertex& v0 = src.v0(i);
      const GsVertex& v1 = src.v1(i);
      l = across(float(v0.s) + 8);
      r = across(float(v1.s) - 8);
      top = down(float(v0.t) + 8);
      bottom = down(float(v1.t) - 8);
    } else {
      const GsVertex& v0 = src.v0(i);
      const GsVertex& v1 = src.v1(i);
      l = as_float(v0.s);
      r = as_float(v1.s);
      top = as_float(v0.t) * in.c;
      bottom = as_float(v1.t) * in.c;
    }
    // Colour and coordinate sets of a corner.
    auto put_rest = [&](uint8_t* p, float u, float w, float qu, float qw) {
      std::memcpy(p + 16, &rgba, 4);
      if constexpr (Coords >= 1) {
        const float t[2] = {u, w};
        std::memcpy(p + 20, t, 8);
      }
      if constexpr (Coords >= 2) {
        const float q[2] = {qu, qw};
        std::memcpy(p + 28, q, 8);
      }
    };
#if defined(__SSE2__) && !defined(VDR3_NO_SIMD)
    // The corners' positions from one conversion of each record's X, Y, Z (see to_floats).
    const __m128 a = src.position0(i);
    __m128 b = src.position1(i);
    if constexpr (Mode == SpriteMode::Plain || Mode == SpriteMode::Stq)
      b = _mm_add_ps(b, _mm_set_ss(16.0f));
    const __m128 c0 = _mm_or_ps(_mm_and_ps(a, xyz_lanes), w_one);      // x0, y0, z, 1
    const __m128 c2 = _mm_shuffle_ps(b, c0, _MM_SHUFFLE(3, 2, 1, 0));  // right, y1, z, 1
    _mm_storeu_ps(reinterpret_cast<float*>(out), c0);
    _mm_storeu_ps(reinterpret_cast<float*>(out + stride), _mm_move_ss(c0, b));
    _mm_storeu_ps(reinterpret_cast<float*>(out + 2 * stride), c2);
    _mm_storeu_ps(reinterpret_cast<float*>(out + 3 * stride), _mm_move_ss(c2, c0));
#else
    const GsVertex& v0 = src.v0(i);
    const GsVertex& v1 = src.v1(i);
    const float x0 = float(uint32_t(v0.x)), y0 = float(uint32_t(v0.y));
    const float y1 = float(uint32_t(v1.y)), z = float(v0.z);
    float right = float(uint32_t(v1.x));
    if constexpr (Mode == SpriteMode::Plain || Mode == SpriteMode::Stq) right += 16;
    auto put_position = [&](uint8_t* p, float x, float y) {
      const float v[4] = {x, y, z, 1.0f};
      std::memcpy(p, v, 16);
    };
    put_position(out, x0, y0);
    put_position(out + stride, right, y0);
    put_position(out + 2 * stride, right, y1);
    put_position(out + 3 * stride, x0, y1);
#endif
    put_rest(out, l, top, ql, qt);
    put_rest(out + stride, r, top, qr, qt);
    put_rest(out + 2 * stride, r, bottom, qr, qb);
    put_rest(out + 3 * stride, l, bottom, ql, qb);
    std::memcpy(idx, &first_four, 8);
    std::memcpy(idx + 4, &last_two, 4);
    first_four += 0x0004000400040004ull;
    last_two += 0x00040004u;
  }
}

template <int Coords, SpriteMode Mode>
void write_sprite_run(const SpriteInputs& in, uint32_t quads, const GsVertex* list, uint8_t* out,
                      uint32_t stride, uint16_t* idx, uint32_t first) {
  if (in.e.exact && in.f.exact) {
    write_sprite_run<Coords, Mode, true>(in, quads, SpriteRecords{list}, out, stride, idx, first);
  } else {
    write_sprite_run<Coords, Mode, false>(in, quads, SpriteRecords{list}, out, stride, idx, first);
  }
}

template <int Coords>
void write_sprites(const SpriteInputs& in, uint32_t quads, const GsVertex* list, uint8_t* out,
                   uint32_t stride, uint16_t* idx, uint32_t first) {
  switch (in.mode) {
    case SpriteMode::Plain:
      return write_sprite_run<Coords, SpriteMode::Plain>(in, quads, list, out, stride, idx, first);
    case SpriteMode::Multi:
      return write_sprite_run<Coords, SpriteMode::Multi>(in, quads, list, out, stride, idx, first);
    case SpriteMode::Uv:
      return write_sprite_run<Coords, SpriteMode::Uv>(in, quads, list, out, stride, idx, first);
    case SpriteMode::Stq:
      return write_sprite_run<Coords, SpriteMode::Stq>(in, quads, list, out, stride, idx, first);
  }
}

#if defined(__SSE2__) && !defined(VDR3_NO_SIMD)
// The colour of a one-sprite packet's RGBAQ item.
uint32_t packet_rgba(const uint8_t* packet) {
  uint32_t v;
  std::memcpy(&v, packet + 16, 4);
  return v;
}

// The packets of a run lie one after the other in the chain, and the run after them goes on
// from the last: while a run's vertices are written, which reads nothing from memory further
// off, the lines of the next run's first packets are asked for, so that its reading finds them
// in the second-level cache. Only a hint: an address past the chain is read by nothing.
class NextRunLines {
 public:
  explicit NextRunLines(const uint8_t* last) : at_(last + kPacketBytes) {}
  // One packet's lines more, as a sprite is written.
  void ask() {
    __builtin_prefetch(at_, 0, 1);
    __builtin_prefetch(at_ + 64, 0, 1);
    at_ += kPacketBytes;
  }

 private:
  // A packet and the DMA tag and VIF words ahead of it.
  static constexpr uint32_t kPacketBytes = 16 + 16 * kGifSpritePacketQuadwords;
  const uint8_t* at_;
};

// The six indices of each of quads quads from first on, as write_sprite_run writes them: quad
// b's are b+1, b, b+2, b, b+3, b+2. Four quads are three stores of eight 16-bit lanes, the next
// four the same lanes moved on by sixteen; the last stores may run past the quads' indices into
// the index area's slack, and whatever comes next writes over them. The batch's vertex limit
// keeps every index below 0x10000.
void write_quad_indices(uint16_t* idx, uint32_t quads, uint32_t first) {
  __m128i base = _mm_set1_epi16(int16_t(first));
  const __m128i sixteen = _mm_set1_epi16(16);
  const __m128i a = _mm_setr_epi16(1, 0, 2, 0, 3, 2, 5, 4);
  const __m128i b = _mm_setr_epi16(6, 4, 7, 6, 9, 8, 10, 8);
  const __m128i c = _mm_setr_epi16(11, 10, 13, 12, 14, 12, 15, 14);
  for (uint32_t q = 0; q < quads; q += 4, idx += 24, base = _mm_add_epi16(base, sixteen)) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(idx), _mm_add_epi16(a, base));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(idx + 8), _mm_add_epi16(b, base));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(idx + 16), _mm_add_epi16(c, base));
  }
}

// Writes UV sprites at exact scales read straight from one-sprite packets' items, as
// write_sprite_run would their records. Every field a corner takes is below 2^24 (16-bit X and
// Y, 24-bit Z, 14-bit U and V), so one signed conversion of each is exact. A corner is three
// stores: its X and Y; Z, 1.0, the colour and a word the third store writes over; the texel
// pair.
template <int Coords>
void write_packet_sprites(const SpriteInputs& in, uint32_t quads, const uint8_t* const* packets,
                          uint8_t* out, uint32_t stride, uint16_t* idx, uint32_t first) {
  auto load = [](const uint8_t* p) { return _mm_loadu_ps(reinterpret_cast<const float*>(p)); };
  auto pair_lo = [](uint8_t* p, __m128 v) { _mm_storel_pi(reinterpret_cast<__m64*>(p), v); };
  auto pair_hi = [](uint8_t* p, __m128 v) { _mm_storeh_pi(reinterpret_cast<__m64*>(p), v); };
  const __m128i zero = _mm_setzero_si128();
  const __m128i uv_bits = _mm_set1_epi32(0x3fff);
  const __m128i z_bits = _mm_set_epi32(0xffffff, 0, 0, 0);
  const __m128 one_lane2 = _mm_set_ps(0, 1.0f, 0, 0);
  const __m128 half_texel = _mm_set_ps(-8.0f, -8.0f, 8.0f, 8.0f);
  const __m128 inv_scale = _mm_set_ps(in.f.inv, in.e.inv, in.f.inv, in.e.inv);
  if (quads == 0) return;
  write_quad_indices(idx, quads, first);
  NextRunLines next(packets[quads - 1]);
  for (uint32_t i = 0; i < quads; ++i, out += 4 * stride) {
    const uint8_t* p = packets[i];
    next.ask();
    // Each corner's UV and XYZF2 items in one load, within the packet's seven.
    const __m128 a = load(p + 24);  // UV0, -, XY0, ZF0
    const __m128 b = load(p + 40);  // UV1, -, XY1, ZF1
    const __m128i words = _mm_shuffle_epi32(
        _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))), _MM_SHUFFLE(3, 1, 2, 0));
    const __m128 st = _mm_cvtepi32_ps(_mm_and_si128(_mm_unpacklo_epi16(words, zero), uv_bits));
    const __m128 q = _mm_mul_ps(_mm_add_ps(st, half_texel), inv_scale);  // l, top, r, bottom
    const __m128 xy = _mm_cvtepi32_ps(_mm_unpackhi_epi16(words, zero));  // x0, y0, x1, y1
    const __m128 z1 =
        _mm_or_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_castps_si128(a), z_bits)), one_lane2);
    const __m128 rgba = _mm_castsi128_ps(_mm_cvtsi32_si128(int32_t(packet_rgba(p))));
    const __m128 zwc = _mm_shuffle_ps(z1, rgba, _MM_SHUFFLE(0, 0, 2, 3));     // z, 1, colour, -
    const __m128 xy_mixed = _mm_shuffle_ps(xy, xy, _MM_SHUFFLE(3, 0, 1, 2));  // x1, y0, x0, y1
    const __m128 q_mixed = _mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 0, 1, 2));     // r, top, l, bottom
    uint8_t* c[4] = {out, out + stride, out + 2 * stride, out + 3 * stride};
    pair_lo(c[0], xy);
    pair_lo(c[1], xy_mixed);
    pair_hi(c[2], xy);
    pair_hi(c[3], xy_mixed);
    if constexpr (Coords >= 1) {
      for (uint8_t* corner : c) _mm_storeu_ps(reinterpret_cast<float*>(corner + 8), zwc);
      pair_lo(c[0] + 20, q);
      pair_lo(c[1] + 20, q_mixed);
      pair_hi(c[2] + 20, q);
      pair_hi(c[3] + 20, q_mixed);
      if constexpr (Coords >= 2)
        for (uint8_t* corner : c) _mm_storel_epi64(reinterpret_cast<__m128i*>(corner + 28), zero);
    } else {
      for (uint8_t* corner : c) {
        pair_lo(corner + 8, zwc);
        _mm_store_ss(reinterpret_cast<float*>(corner + 16), rgba);
      }
    }
  }
}

// write_packet_sprites for the one stride of one texel set, 28 bytes (X, Y, Z, W, the colour,
// U, V), the most common by far. The float shuffles are what such a writer runs short of first
// (one unit does them; the integer interleaves have two), so the items' fields are spread by
// interleaving, and a quad's 112 bytes are nine stores, four of them shuffled: a corner's Z, 1.0
// and the colour (the same in all four, with a word the next store writes over), then its texel
// pair and the next corner's X and Y, which follow it. Nothing past the quad's last corner is
// written.
void write_packet_sprites_28(const SpriteInputs& in, uint32_t quads, const uint8_t* const* packets,
                             uint8_t* out, uint16_t* idx, uint32_t first) {
  constexpr uint32_t kStride = 28;
  auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  auto store = [](uint8_t* p, __m128 v) { _mm_storeu_ps(reinterpret_cast<float*>(p), v); };
  auto pair_lo = [](uint8_t* p, __m128 v) { _mm_storel_pi(reinterpret_cast<__m64*>(p), v); };
  const __m128i zero = _mm_setzero_si128();
  const __m128i uv_bits = _mm_set1_epi32(0x3fff);
  const __m128i z_bits = _mm_cvtsi32_si128(0xffffff);
  const __m128 one_lane1 = _mm_set_ps(0, 0, 1.0f, 0);
  const __m128 half_texel = _mm_set_ps(-8.0f, -8.0f, 8.0f, 8.0f);
  const __m128 inv_scale = _mm_set_ps(in.f.inv, in.e.inv, in.f.inv, in.e.inv);
  if (quads == 0) return;
  write_quad_indices(idx, quads, first);
  NextRunLines next(packets[quads - 1]);
  for (uint32_t i = 0; i < quads; ++i, out += 4 * kStride) {
    const uint8_t* p = packets[i];
    next.ask();
    ask_to_write(out + kWriteAhead);
    ask_to_write(out + kWriteAhead + 64);
    // Each corner's UV and XYZF2 items in one load, within the packet's seven; their words
    // interleaved, then their halves.
    const __m128i a = load(p + 24);  // UV0, -, XY0, ZF0
    const __m128i b = load(p + 40);  // UV1, -, XY1, ZF1
    const __m128i uv = _mm_and_si128(_mm_unpacklo_epi16(_mm_unpacklo_epi32(a, b), zero), uv_bits);
    const __m128i xy = _mm_unpacklo_epi16(_mm_unpackhi_epi32(a, b), zero);
    const __m128 q = _mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(uv), half_texel),
                                inv_scale);  // l, top, r, bottom
    const __m128 pos = _mm_cvtepi32_ps(xy);  // x0, y0, x1, y1
    int32_t zf;
    std::memcpy(&zf, p + 36, 4);
    const __m128 z1 = _mm_or_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_cvtsi32_si128(zf), z_bits)),
                                one_lane1);  // z, 1
    // z, 1, colour, 0
    const __m128 zwc = _mm_castsi128_ps(
        _mm_unpacklo_epi64(_mm_castps_si128(z1), _mm_cvtsi32_si128(int32_t(packet_rgba(p)))));
    uint8_t* c0 = out;
    uint8_t* c1 = out + kStride;
    uint8_t* c2 = out + 2 * kStride;
    uint8_t* c3 = out + 3 * kStride;
    pair_lo(c0, pos);
    store(c0 + 8, zwc);
    store(c0 + 20, _mm_shuffle_ps(q, pos, _MM_SHUFFLE(1, 2, 1, 0)));  // l, top; x1, y0
    store(c1 + 8, zwc);
    store(c1 + 20, _mm_shuffle_ps(q, pos, _MM_SHUFFLE(3, 2, 1, 2)));  // r, top; x1, y1
    store(c2 + 8, zwc);
    store(c2 + 20, _mm_shuffle_ps(q, pos, _MM_SHUFFLE(3, 0, 3, 2)));  // r, bottom; x0, y1
    store(c3 + 8, zwc);
    pair_lo(c3 + 20, _mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 0, 3, 0)));  // l, bottom
  }
}

// UV sprites at exact scales: list_quads from the list's records, then packet_quads from the
// packets' items, as one run.
template <int Coords>
void write_uv_sprites(const SpriteInputs& in, const GsVertex* list, uint32_t list_quads,
                      const uint8_t* const* packets, uint32_t packet_quads, uint8_t* out,
                      uint32_t stride, uint16_t* idx, uint32_t first) {
  write_sprite_run<Coords, SpriteMode::Uv, true>(in, list_quads, SpriteRecords{list}, out, stride,
                                                 idx, first);
  out += 4 * list_quads * stride;
  idx += 6 * list_quads;
  first += 4 * list_quads;
  // The only stride of one coordinate set.
  if (Coords == 1 && stride == 28) {
    write_packet_sprites_28(in, packet_quads, packets, out, idx, first);
  } else {
    write_packet_sprites<Coords>(in, packet_quads, packets, out, stride, idx, first);
  }
}
#endif

SpriteMode sprite_mode(GsPrim prim, int32_t vertex_program) {
  if (!prim.tme()) return SpriteMode::Plain;
  if (vertex_program == 1) return SpriteMode::Multi;
  return prim.fst() ? SpriteMode::Uv : SpriteMode::Stq;
}

// How a batch's sprites take their corners, at texel scales e and f (c: STQ's T stretch).
SpriteInputs sprite_inputs(const RenderBatch& batch, float e, float f, float c) {
  const GsPrim prim = batch.state.prim;
  return {sprite_mode(prim, batch.vertex_program),
          bool(prim.iip()),
          EmuGsRegisters().current_rgba,
          Quotient(e),
          Quotient(f),
          c};
}

int row_of_fbp(uint32_t fbp) {
  switch (fbp) {
    case 16:
      return 0;
    case 32:
      return 1;
    case 48:
      return 2;
    case 64:
      return 3;
    case 44:
      return 4;
    default:
      return -1;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

GsRenderer::GsRenderer(RenderTargetSet* targets)
    : targets_(targets),
      vertices_(kBatchVertexBytes + kBatchVertexSlack),
      indices_(kBatchIndexCount + kBatchIndexSlack) {}

GsRenderer::~GsRenderer() { Destroy(); }

std::unique_ptr<GsRenderer> CreateRenderManager(RenderTargetSet* targets) {
  try {
    return std::make_unique<GsRenderer>(targets);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void GsRenderer::Destroy() {
  keepers_.clear();
  memory_picture_.reset();
}

void GsRenderer::resource_destroyed(const void* resource) {
  cache_.forget(resource);
  if (batch_empty_) return;
  if (batch_.vertex_buffer == resource || batch_.index_buffer == resource ||
      batch_.decl == resource) {
    // Nothing is left to draw the batch from.
    ++stats_.dropped;
    reset_batch();
  }
}

void GsRenderer::RenderSetEffectHandles() {
  cache_.attach(device_, effect_.get());
  auto h = [&](const char* name) { return effect_->parameter_by_name(name); };
  handles_ = {h("Tex0"),
              h("Tex1"),
              h("Tex2"),
              h("NormalMap"),
              h("TexMulti"),
              h("p_FIX"),
              h("p_ID"),
              h("g_AddressU"),
              h("g_AddressV"),
              h("g_iVertexShader"),
              h("g_iPixelShader"),
              h("matWorld"),
              h("matSpriteProjection"),
              h("LightVectorMatrix"),
              h("LightColorMatrix"),
              h("ShadowProjectionMatrix"),
              h("ShadowAlpha"),
              h("g_LocalMatrixArray"),
              h("p_bBump")};
}

// ---------------------------------------------------------------------------------------------
// Frames and batches.

void GsRenderer::reset_batch() {
  batch_ = RenderBatch{};
  batch_empty_ = true;
  kick_in_batch_ = false;
  batch_scale_state_ = -1;
}

void GsRenderer::RenderResetStateCache() {
  cache_.reset();
  using gpu::Blend;
  cache_.texture(handles_.tex0, nullptr);
  cache_.texture(handles_.tex1, nullptr);
  cache_.texture(handles_.tex2, nullptr);
  cache_.render_state(RenderState::CullMode, gpu::Cull::None);
  cache_.render_state(RenderState::AlphaBlendEnable, 0u);
  cache_.render_state(RenderState::AlphaFunc, gpu::Cmp::Never);
  cache_.render_state(RenderState::ZEnable, 0u);
  cache_.render_state(RenderState::ZFunc, gpu::Cmp::Never);
  cache_.render_state(RenderState::AlphaRef, 0u);
  cache_.render_state(RenderState::ColorWriteEnable,
                      gpu::color_write::kRed | gpu::color_write::kGreen | gpu::color_write::kBlue);
  cache_.render_state(RenderState::ShadeMode, gpu::Shade::Flat);
  cache_.render_state(RenderState::AlphaTestEnable, 0u);
  cache_.render_state(RenderState::ZWriteEnable, 0u);
  cache_.render_state(RenderState::SrcBlend, Blend::SrcAlpha);
  cache_.render_state(RenderState::DestBlend, Blend::InvSrcAlpha);
  cache_.render_state(RenderState::BlendOp, gpu::BlendOp::Add);
  cache_.render_state(RenderState::BlendOpAlpha, gpu::BlendOp::Add);
  cache_.render_state(RenderState::SrcBlendAlpha, Blend::Zero);
  const float zero[16] = {};
  for (gpu::ParamHandle m :
       {handles_.mat_world, handles_.mat_sprite_projection, handles_.light_vector,
        handles_.light_color, handles_.shadow_projection})
    cache_.set_matrix(m, zero);
  cache_.set_vector(handles_.shadow_alpha, zero);
  cache_.set_float(handles_.p_id, 0);
  last_local_matrices_.clear();
  cache_.set_int(handles_.address_u, int32_t(gpu::TexAddress::Wrap));
  cache_.set_int(handles_.address_v, int32_t(gpu::TexAddress::Wrap));
  cache_.set_float(handles_.p_fix, 0);
  cache_.values(handles_.p_bump, gpu::ParamType::Bool, zero, 1);
  cache_.texture(handles_.normal_map, nullptr);
  cache_.changed = true;
}

gpu::HResult GsRenderer::RenderBeginFrame() {
  ++stats_.frames;
  reset_batch();
  break_pending_ = false;
  EmuVu1().capture.changed = false;
  if (!effect_) return gpu::kFail;
  RenderResetStateCache();
  gpu::HResult r = effect_->set_technique("WithTex");
  if (r < 0) return r;
  uint32_t passes = 0;
  r = effect_->begin(&passes, false);
  if (r < 0) return r;
  RenderResetStateCache();
  lists.reset();
  return effect_->begin_pass(0);
}

gpu::HResult GsRenderer::RenderEndFrame() {
  if (!batch_empty_) flush(FlushReason::EndFrame);
  if (!effect_) return gpu::kOk;
  effect_->end_pass();
  const gpu::HResult r = effect_->end();
  return r < 0 ? r : 0;
}

void GsRenderer::RenderBreakBatch() {
  if (!batch_empty_) flush(FlushReason::Break);
  break_pending_ = true;
}

void GsRenderer::RenderSetAntialias(bool on) {
  cache_.render_state(RenderState::MultisampleAntialias, on ? 1u : 0u);
}

void GsRenderer::flush(FlushReason reason) {
  if (batch_.vertex_count || batch_.primitive_count) ++stats_.flushes[uint32_t(reason)];
  RenderFlushBatch(batch_);
  reset_batch();
}

bool GsRenderer::fits(uint32_t vertices, uint32_t indices, uint32_t stride) const {
  return batch_.vertex_count + vertices <= kBatchVertexLimit &&
         batch_.index_count + indices <= kBatchIndexCount &&
         batch_.vertex_bytes + uint64_t(vertices) * stride <= kBatchVertexBytes;
}

int GsRenderer::RenderKickPrimitive(const GsVertex* list, int count, int mode) {
  if (frame_skipped_) return gpu::kFail;
  if (count <= 0) return 0;
  Handover h;
  const int r = ready_handover(EmuGsRegisters(), uint32_t(count), mode, &h);
  return r < 0 ? r : add_fitting(batch_, h.type, uint32_t(count), list, h.nv, h.ni);
}

int GsRenderer::RenderKickPairs(const uint8_t* pairs, int count, const GsVertex& first, int mode) {
  const GsRegisterFile& regs = EmuGsRegisters();
  const GsPrim prim = regs.prim;
  const GsPrimType type = prim.prim();
  // Sprites, types that cannot be drawn and STQ coordinates take the records.
  if (frame_skipped_ || count <= 0 || type == GsPrimType::Sprite || type == GsPrimType::Point ||
      type == GsPrimType::Reserved || (prim.tme() && !prim.fst()))
    return RenderManager::RenderKickPairs(pairs, count, first, mode);
  Handover h;
  const int r = ready_handover(regs, uint32_t(count), mode, &h);
  if (r < 0) return r;
  TexelScale scale;
  if (!batch_texel_scale(&scale)) return gpu::kFail;
  const uint32_t at = batch_.vertex_count;
  add_pair_vertices(pairs, uint32_t(count), first, regs.current_rgba, scale);
  add_indices(batch_, h.type, uint32_t(count), at);
  batch_.vertex_bytes += h.nv * batch_.stride;
  batch_.index_count += h.ni;
  return 0;
}

int GsRenderer::RenderKickSprites(const GsVertex* list, int count, const uint8_t* const* packets,
                                  int packet_count, int mode) {
  // A whole number of sprites before the packets, or the records.
  if (frame_skipped_ || count < 0 || count % 2 != 0 || packet_count <= 0)
    return RenderManager::RenderKickSprites(list, count, packets, packet_count, mode);
  const uint32_t total = uint32_t(count) + 2 * uint32_t(packet_count);
  Handover h;
  const int r = ready_handover(EmuGsRegisters(), total, mode, &h);
  if (r < 0) return r;
  TexelScale scale;
  if (h.type == GsPrimType::Sprite) {
    if (!batch_texel_scale(&scale)) return gpu::kFail;
    if (!add_sprite_packets(batch_, uint32_t(count), list, packets, uint32_t(packet_count), scale))
      add_sprites(batch_, total, sprite_records(list, count, packets, packet_count), scale);
    batch_.vertex_bytes += h.nv * batch_.stride;
    batch_.index_count += h.ni;
    return 0;
  }
  return add_fitting(batch_, h.type, total, sprite_records(list, count, packets, packet_count),
                     h.nv, h.ni);
}

namespace {

// Calls visit(i, word) with each register word a hand-over's drawing state is built from.
template <typename Visit>
[[gnu::always_inline]] inline void visit_state_inputs(const GsRegisterFile& regs, Visit visit) {
  const uint32_t c = regs.prim.ctxt();
  visit(0, regs.tex0[c].raw);
  visit(1, regs.alpha[c].raw);
  visit(2, regs.prim.raw);
  visit(3, regs.normal_map[c]);
  visit(4, regs.clamp[c]);
  visit(5, regs.zbuf[c].raw);
  visit(6, regs.test[c].raw);
  visit(7, regs.frame[c].raw);
  visit(8, regs.xyoffset[c]);
  visit(9, regs.scissor[c]);
  visit(10, regs.fba[c]);
  visit(11, regs.texa.raw);
  visit(12, regs.drawing_mode);
}

}  // namespace

GsRenderer::StateInputs GsRenderer::StateInputs::of(const GsRegisterFile& regs,
                                                    int32_t vertex_program) {
  StateInputs in;
  visit_state_inputs(regs, [&in](size_t i, uint64_t word) { in.words[i] = word; });
  in.vertex_program = vertex_program;
  return in;
}

[[gnu::always_inline]] inline bool GsRenderer::StateInputs::same_as(const GsRegisterFile& regs,
                                                                    int32_t vp) const {
  uint64_t diff = uint64_t(vertex_program ^ vp);
  visit_state_inputs(regs, [&](size_t i, uint64_t word) { diff |= word ^ words[i]; });
  return diff == 0;
}

// Inlined: a run of hand-overs into one batch takes no more than the comparison and the room.
[[gnu::always_inline]] inline int GsRenderer::ready_handover(const GsRegisterFile& regs,
                                                             uint32_t count, int mode,
                                                             Handover* h) {
  // MultiTexture draws with the second set of coordinates of vertex program 1.
  const bool multi = DrawingMode(regs.drawing_mode) == DrawingMode::MultiTexture;
  const int32_t vp = multi ? 1 : mode == 0 ? 0 : 2;
  const bool same_inputs = kick_inputs_valid_ && kick_inputs_.same_as(regs, vp);
  if (same_inputs && kick_in_batch_ && !break_pending_) {
    // The hand-over before went into this batch under the same registers: only room is in
    // question. A type that cannot be drawn takes the full path for its report.
    h->type = kick_state_.prim.prim();
    handover_size(h->type, count, &h->nv, &h->ni);
    if (h->type != GsPrimType::Point && h->type != GsPrimType::Reserved &&
        fits(h->nv, h->ni, batch_.stride))
      return 0;
  }
  return ready_batch(regs, vp, same_inputs, count, h);
}

int GsRenderer::ready_batch(const GsRegisterFile& regs, int32_t vp, bool same_inputs,
                            uint32_t count, Handover* h) {
  if (!same_inputs) {
    kick_state_ = RenderBuildState(regs, vp);
    kick_inputs_ = StateInputs::of(regs, vp);
    kick_inputs_valid_ = true;
  }
  const GsDrawState& state = kick_state_;
  const uint32_t stride = decl_stride(state.decl_id);
  h->type = state.prim.prim();
  handover_size(h->type, count, &h->nv, &h->ni);

  if (!batch_empty_) {
    FlushReason reason = FlushReason::Count;
    if (break_pending_)
      reason = FlushReason::Break;
    else if (batch_.kind != BatchKind::GsPrimitives)
      reason = FlushReason::Kind;
    else if (!(same_inputs && kick_in_batch_) && !(state == batch_.state))
      reason = GsStateDifference(state, batch_.state);
    else if (!fits(h->nv, h->ni, stride))
      reason = FlushReason::Full;
    if (reason != FlushReason::Count) {
      flush(reason);
      break_pending_ = false;
    }
  }
  if (batch_empty_) {
    batch_.state = state;
    batch_.decl = decls_[size_t(state.decl_id)].get();
    batch_.stride = stride;
    batch_.kind = BatchKind::GsPrimitives;
    batch_.vertex_program = vp;
    RenderBatchProjection(batch_);
    batch_empty_ = false;
  }
  kick_in_batch_ = true;
  return handover_room(batch_, h->type, h->nv, h->ni);
}

// ---------------------------------------------------------------------------------------------
// GS vertices to Direct3D vertices.

int GsRenderer::RenderAddPrimitive(RenderBatch& batch, GsPrimType type, int count,
                                   const GsVertex* list) {
  const uint32_t n = uint32_t(count);
  uint32_t nv = 0, ni = 0;
  handover_size(type, n, &nv, &ni);
  return add_handover(batch, type, n, list, nv, ni);
}

int GsRenderer::add_handover(RenderBatch& batch, GsPrimType type, uint32_t n, const GsVertex* list,
                             uint32_t nv, uint32_t ni) {
  const int r = handover_room(batch, type, nv, ni);
  return r < 0 ? r : add_fitting(batch, type, n, list, nv, ni);
}

int GsRenderer::handover_room(const RenderBatch& batch, GsPrimType type, uint32_t nv, uint32_t ni) {
  if (type == GsPrimType::Point || type == GsPrimType::Reserved) {
    DbgReportOnce(kModule, 3534);
    ++stats_.dropped;
    return gpu::kFail;
  }
  if (!fits(nv, ni, batch.stride)) {
    // Only a hand-over larger than an empty batch can hold gets here.
    DbgReportOnce(kModule, 3535);
    ++stats_.dropped;
    return gpu::kFail;
  }
  return 0;
}

bool GsRenderer::batch_texel_scale(TexelScale* out) {
  // A batch keeps its TEX0, and what else the scale reads changes only between batches.
  if (batch_scale_state_ < 0)
    batch_scale_state_ = texel_scale(batch_.state.tex0, &batch_scale_) ? 1 : 0;
  if (batch_scale_state_ == 0) {
    ++stats_.dropped;
    return false;
  }
  *out = batch_scale_;
  return true;
}

int GsRenderer::add_fitting(RenderBatch& batch, GsPrimType type, uint32_t n, const GsVertex* list,
                            uint32_t nv, uint32_t ni) {
  TexelScale scale;
  if (&batch == &batch_) {
    if (!batch_texel_scale(&scale)) return gpu::kFail;
  } else if (!texel_scale(batch.state.tex0, &scale)) {
    ++stats_.dropped;
    return gpu::kFail;
  }
  if (type == GsPrimType::Sprite) {
    add_sprites(batch, n, list, scale);
  } else {
    const uint32_t first = batch.vertex_count;
    add_vertices(batch, n, list, scale);
    add_indices(batch, type, n, first);
  }
  batch.vertex_bytes += nv * batch.stride;
  batch.index_count += ni;
  return 0;
}

// Texture-coordinate scale: texel units x 16 over the size of the texture the cache made, which
// the shared TW/TH clamp decides. The frame buffers and the row targets stand for pictures of the
// target's size, whatever TEX0 says; false for a row target with no level drawn.
bool GsRenderer::texel_scale(GsTex0 tex0, TexelScale* out) {
  *out = {float(16 * TexSizeFromLog2(tex0.tw())), float(16 * TexSizeFromLog2(tex0.th())), 1.0f};
  const uint32_t tbp0 = tex0.tbp0();
  if (tbp0 == 0 || tbp0 == 32 || tbp0 == 256) {
    out->e = 8192;
    out->f = 3584;
  } else if (const int row = TargetRowOfBlock(tbp0);
             row >= 0 && g_texture_cache && g_texture_cache->TexTestTargetFlag(uint32_t(row))) {
    const int level = targets_ ? targets_->row_current_level(uint32_t(row)) : -1;
    if (level < 0 || level >= int(kTargetLevels)) return false;
    out->c = 512.0f / 224.0f;
    out->e = float(8192 >> level);
    out->f = float(3584 >> level);
  }
  return true;
}

bool GsRenderer::add_sprite_packets(RenderBatch& batch, uint32_t n, const GsVertex* list,
                                    const uint8_t* const* packets, uint32_t packet_count,
                                    const TexelScale& scale) {
#if defined(__SSE2__) && !defined(VDR3_NO_SIMD)
  const SpriteInputs in = sprite_inputs(batch, scale.e, scale.f, scale.c);
  if (in.mode != SpriteMode::Uv || !in.e.exact || !in.f.exact) return false;
  const uint32_t stride = batch.stride;
  uint8_t* out = vertex_at(batch.vertex_bytes);
  uint16_t* idx = indices_.data() + batch.index_count;
  const uint32_t first = batch.vertex_count;
  const uint32_t quads = n / 2 + packet_count;
  with_coord_sets(stride, [&](auto coords) {
    write_uv_sprites<decltype(coords)::value>(in, list, n / 2, packets, packet_count, out, stride,
                                              idx, first);
  });
  batch.vertex_count = first + 4 * quads;
  batch.primitive_count += 2 * quads;
  return true;
#else
  (void)batch, (void)n, (void)list, (void)packets, (void)packet_count, (void)scale;
  return false;
#endif
}

// Each pair of GS vertices becomes a quad of four vertices and two triangles.
void GsRenderer::add_sprites(RenderBatch& batch, uint32_t n, const GsVertex* list,
                             const TexelScale& scale) {
  // The vertex bytes are written through a byte pointer, which may alias anything: the counts
  // are kept in locals so that each write is not followed by a reload of the batch.
  const uint32_t stride = batch.stride;
  uint8_t* out = vertex_at(batch.vertex_bytes);
  uint16_t* idx = indices_.data() + batch.index_count;
  const uint32_t first = batch.vertex_count;
  const uint32_t quads = n / 2;
  const SpriteInputs in = sprite_inputs(batch, scale.e, scale.f, scale.c);
  with_coord_sets(stride, [&](auto coords) {
    write_sprites<decltype(coords)::value>(in, quads, list, out, stride, idx, first);
  });
  batch.vertex_count = first + 4 * quads;
  batch.primitive_count += 2 * quads;
}

namespace {

enum class VertexMode { Plain, Uv, Stq };

// Writes n vertices from list, stride bytes apart, with Coords coordinate sets a vertex (as
// many as the stride holds; a second one stays zero).
template <int Coords, VertexMode Mode>
void write_vertices(uint32_t n, const GsVertex* list, uint8_t* out, uint32_t stride, bool gouraud,
                    uint32_t current, float e, float f, float c) {
  const float none[2] = {0, 0};
  for (uint32_t i = 0; i < n; ++i, out += stride) {
    const GsVertex& v = list[i];
    const float x = float(uint32_t(v.x)), y = float(uint32_t(v.y)), z = float(v.z);
    float w = 1;
    float t[2] = {0, 0};
    uint32_t rgba = v.rgba;
    if constexpr (Mode == VertexMode::Plain) {
      if (!gouraud) rgba = current;
    } else if constexpr (Mode == VertexMode::Uv) {
      t[0] = float(v.s) / e;
      t[1] = float(v.t) / f;
    } else {
      w = v.q == 0 ? 1.0f : v.q;
      t[0] = as_float(v.s) / w;
      t[1] = as_float(v.t) / w * c;
    }
    // Each value stored in place: a four-float array would be built on the stack and read back.
    std::memcpy(out, &x, 4);
    std::memcpy(out + 4, &y, 4);
    std::memcpy(out + 8, &z, 4);
    std::memcpy(out + 12, &w, 4);
    std::memcpy(out + 16, &rgba, 4);
    if constexpr (Coords >= 1) std::memcpy(out + 20, Mode == VertexMode::Plain ? none : t, 8);
    if constexpr (Coords >= 2) std::memcpy(out + 28, none, 8);
  }
}

template <VertexMode Mode>
void write_vertices(uint32_t n, const GsVertex* list, uint8_t* out, uint32_t stride, bool gouraud,
                    uint32_t current, float e, float f, float c) {
  with_coord_sets(stride, [&](auto coords) {
    write_vertices<decltype(coords)::value, Mode>(n, list, out, stride, gouraud, current, e, f, c);
  });
}

// Writes the vertices of n PACKED RGBAQ, XYZ2 pairs as write_vertices would their records: every
// record has the first's S and T, so UV coordinates are one pair for all (t; zero untextured).
template <int Coords, bool OwnColour>
void write_pair_vertices(uint32_t n, const uint8_t* pairs, uint8_t* out, uint32_t stride,
                         uint32_t current, const float t[2]) {
  const float none[2] = {0, 0};
#if defined(__SSE2__) && !defined(VDR3_NO_SIMD)
  const __m128i low8 = _mm_set1_epi32(0xff);
  if (Coords == 1 && stride == 28) {
    // Two stores a vertex: X, Y, Z, 1.0; the colour, the texel pair and a word that the next
    // vertex's first store writes over (past the last, the next hand-over's first or the vertex
    // area's slack).
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 one_w = _mm_set_ps(1.0f, 0, 0, 0);
    const __m128 texels = _mm_set_ps(0, t[1], t[0], 0);
    const __m128 flat = _mm_castsi128_ps(_mm_cvtsi32_si128(int32_t(current)));
    for (uint32_t i = 0; i < n; ++i, pairs += 32, out += stride) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 16));
      __m128 colour = flat;
      if constexpr (OwnColour) {
        __m128i c = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs)), low8);
        c = _mm_packs_epi32(c, c);
        colour = _mm_castsi128_ps(_mm_packus_epi16(c, c));
      }
      _mm_storeu_ps(reinterpret_cast<float*>(out), _mm_or_ps(_mm_and_ps(to_floats(p), xyz), one_w));
      _mm_storeu_ps(reinterpret_cast<float*>(out + 16), _mm_move_ss(texels, colour));
    }
    return;
  }
  if constexpr (Coords == 0) {
    // The words of X, Y and Z by one signed conversion, which is that of to_floats while no word
    // reaches 2^31; seen gathers their top bits, and when one does the way below writes every
    // vertex again. X, Y, Z, 1.0 is one store, the colour another.
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 one_w = _mm_set_ps(1.0f, 0, 0, 0);
    __m128i seen = _mm_setzero_si128();
    uint8_t* at = out;
    const uint8_t* pair = pairs;
    for (uint32_t i = 0; i < n; ++i, pair += 32, at += stride) {
      ask_to_write(at + kWriteAhead);
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pair + 16));
      seen = _mm_or_si128(seen, p);
      _mm_storeu_ps(reinterpret_cast<float*>(at),
                    _mm_or_ps(_mm_and_ps(_mm_cvtepi32_ps(p), xyz), one_w));
      uint32_t rgba = current;
      if constexpr (OwnColour) {
        __m128i c = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pair)), low8);
        c = _mm_packs_epi32(c, c);
        rgba = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(c, c)));
      }
      std::memcpy(at + 16, &rgba, 4);
    }
    if ((_mm_movemask_ps(_mm_castsi128_ps(seen)) & 7) == 0) return;
  }
#endif
  for (uint32_t i = 0; i < n; ++i, pairs += 32, out += stride) {
    uint32_t rgba = current;
#if defined(__SSE2__) && !defined(VDR3_NO_SIMD)
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 16));
    // X, Y, Z together, and the pair's fourth word as W until W is written over it.
    _mm_storeu_ps(reinterpret_cast<float*>(out), to_floats(p));
    const float w = 1.0f;
    std::memcpy(out + 12, &w, 4);
    if constexpr (OwnColour) {
      __m128i c = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs)), low8);
      c = _mm_packs_epi32(c, c);
      rgba = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(c, c)));
    }
#else
    uint32_t w[3];
    std::memcpy(w, pairs + 16, 12);
    const float v[4] = {float(w[0]), float(w[1]), float(w[2]), 1.0f};
    std::memcpy(out, v, 16);
    if constexpr (OwnColour) rgba = GsPackedRgba(pairs);
#endif
    std::memcpy(out + 16, &rgba, 4);
    if constexpr (Coords >= 1) std::memcpy(out + 20, t, 8);
    if constexpr (Coords >= 2) std::memcpy(out + 28, none, 8);
  }
}

template <int Coords>
void write_pair_vertices(uint32_t n, const uint8_t* pairs, uint8_t* out, uint32_t stride,
                         bool own_colour, uint32_t current, const float t[2]) {
  if (own_colour) {
    write_pair_vertices<Coords, true>(n, pairs, out, stride, current, t);
  } else {
    write_pair_vertices<Coords, false>(n, pairs, out, stride, current, t);
  }
}

}  // namespace

// Inlined into the pairs' hand-over, as add_indices is: a short strip pays for every call.
[[gnu::always_inline]] inline void GsRenderer::add_pair_vertices(const uint8_t* pairs, uint32_t n,
                                                                 const GsVertex& first,
                                                                 uint32_t current,
                                                                 const TexelScale& scale) {
  const GsPrim prim = batch_.state.prim;
  float t[2] = {0, 0};
  if (prim.tme()) {
    t[0] = float(first.s) / scale.e;
    t[1] = float(first.t) / scale.f;
  }
  // Only untextured flat vertices take the colour register.
  const bool own_colour = prim.iip() || prim.tme();
  const uint32_t stride = batch_.stride;
  uint8_t* out = vertex_at(batch_.vertex_bytes);
  with_coord_sets(stride, [&](auto coords) {
    write_pair_vertices<decltype(coords)::value>(n, pairs, out, stride, own_colour, current, t);
  });
  batch_.vertex_count += n;
}

// Every other type: one vertex for each GS vertex.
void GsRenderer::add_vertices(RenderBatch& batch, uint32_t n, const GsVertex* list,
                              const TexelScale& scale) {
  const GsPrim prim = batch.state.prim;
  const bool gouraud = prim.iip();
  const uint32_t current = EmuGsRegisters().current_rgba;
  uint8_t* out = vertex_at(batch.vertex_bytes);
  if (!prim.tme()) {
    write_vertices<VertexMode::Plain>(n, list, out, batch.stride, gouraud, current, scale.e,
                                      scale.f, scale.c);
  } else if (prim.fst()) {
    write_vertices<VertexMode::Uv>(n, list, out, batch.stride, gouraud, current, scale.e, scale.f,
                                   scale.c);
  } else {
    write_vertices<VertexMode::Stq>(n, list, out, batch.stride, gouraud, current, scale.e, scale.f,
                                    scale.c);
  }
  batch.vertex_count += n;
}

// Lines and triangles as lists over the n vertices written from first on.
[[gnu::always_inline]] inline void GsRenderer::add_indices(RenderBatch& batch, GsPrimType type,
                                                           uint32_t n, uint32_t first) {
  const uint32_t h = first;
  uint16_t* idx = indices_.data() + batch.index_count;
  auto tri = [&](uint32_t a, uint32_t b, uint32_t c) {
    *idx++ = uint16_t(h + a);
    *idx++ = uint16_t(h + b);
    *idx++ = uint16_t(h + c);
    ++batch.primitive_count;
  };
  switch (type) {
    case GsPrimType::Line:
      for (uint32_t i = 0; i + 1 < n; i += 2) {
        *idx++ = uint16_t(h + i);
        *idx++ = uint16_t(h + i + 1);
        ++batch.primitive_count;
      }
      break;
    case GsPrimType::LineStrip:
      for (uint32_t i = 1; i < n; ++i) {
        *idx++ = uint16_t(h + i - 1);
        *idx++ = uint16_t(h + i);
        ++batch.primitive_count;
      }
      break;
    case GsPrimType::Triangle:
      for (uint32_t i = 0; i + 2 < n; i += 3) tri(i, i + 1, i + 2);
      break;
    case GsPrimType::TriangleStrip:
      if (n >= 3) {
#if defined(__SSE2__) && !defined(VDR3_NO_SIMD)
        // Triangle k is k, k+1, k+2: eight triangles are three stores of eight 16-bit lanes,
        // the next eight the same lanes moved on by eight. The last stores run past the list
        // into the index area's slack, and the next hand-over writes over them. The batch's
        // vertex limit keeps every index below 0x10000.
        const uint32_t count = 3 * (n - 2);
        __m128i base = _mm_set1_epi16(int16_t(h));
        const __m128i eight = _mm_set1_epi16(8);
        const __m128i a = _mm_setr_epi16(0, 1, 2, 1, 2, 3, 2, 3);
        const __m128i b = _mm_setr_epi16(4, 3, 4, 5, 4, 5, 6, 5);
        const __m128i c = _mm_setr_epi16(6, 7, 6, 7, 8, 7, 8, 9);
        for (uint32_t j = 0; j < count; j += 24, base = _mm_add_epi16(base, eight)) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(idx + j), _mm_add_epi16(a, base));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(idx + j + 8), _mm_add_epi16(b, base));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(idx + j + 16), _mm_add_epi16(c, base));
        }
#else
        // Triangle k is k, k+1, k+2: 16-bit lanes moving on by one, each written with a fourth
        // that the next triangle overwrites. The batch's vertex limit keeps every lane below
        // 0x10000, so none carries into the next.
        uint64_t lanes = uint64_t(h) * 0x0001000100010001ull + 0x0003000200010000ull;
        for (uint32_t k = 0; k + 3 < n; ++k, idx += 3, lanes += 0x0001000100010001ull)
          std::memcpy(idx, &lanes, 8);
        std::memcpy(idx, &lanes, 6);
#endif
        batch.primitive_count += n - 2;
      }
      break;
    case GsPrimType::TriangleFan:
      for (uint32_t i = 2; i < n; ++i) tri(0, i - 1, i);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// GS state to device state.

int GsRenderer::RenderSelectTarget(GsFrame frame, gpu::Surface** out) {
  *out = nullptr;
  const uint32_t fbp = frame.fbp();
  if (fbp == 0 || fbp == 8) {
    *out =
        targets_ ? targets_->frame_target() : (device_ ? device_->get_render_target(0) : nullptr);
    return 0;
  }
  if (fbp == 17) {
    *out = targets_ ? targets_->scene_capture_target() : nullptr;
    return 0;
  }
  const int row = row_of_fbp(fbp);
  if (row < 0) {
    DbgPrintf("%x : %x %x %x %x %x--\n", fbp, 16, 32, 48, 64, 44);
    DbgReportOnce(kModule, 2261);
    return gpu::kFail;
  }
  int level;
  switch (frame.fbw()) {
    case 8:
      level = 0;
      break;
    case 4:
      level = 1;
      break;
    case 2:
      level = 2;
      break;
    case 1:
      level = 3;
      break;
    default:
      level = -1;
      break;
  }
  gpu::Surface* s =
      level >= 0 && targets_ ? targets_->row_surface(uint32_t(row), uint32_t(level)) : nullptr;
  // Rows 1-3 have no full-size target: FBW 8 there is reported as an FBW outside the table.
  if (level < 0 || (level == 0 && row >= 1 && row <= 3)) {
    DbgReportOnce(kModule, 2244);
    return gpu::kFail;
  }
  if (g_texture_cache) g_texture_cache->TexSetTargetFlag(uint32_t(row));
  if (targets_) targets_->set_row_current_level(uint32_t(row), uint32_t(level));
  *out = s;
  return 0;
}

int GsRenderer::RenderApplyGsState(RenderBatch& batch) {
  const GsDrawState& s = batch.state;
  apply_shading(s.prim);
  gpu::Surface* target = nullptr;
  if (RenderSelectTarget(s.frame, &target) < 0) return gpu::kFail;
  const DepthMapping depth = MapDepth(s.test, s.zbuf);
  gpu::Surface* depth_surface = nullptr;
  if (!select_depth_surface(s.zbuf, depth, &depth_surface)) return gpu::kFail;
  if (!bind_target_and_depth(target, depth, depth_surface)) return gpu::kFail;
  apply_depth_states(batch, depth);
  apply_cull(batch.cull);
  if (!apply_colour_mask(s.frame)) return gpu::kFail;
  if (!apply_alpha_test(s.test, s.tex0)) return gpu::kFail;
  if (!refuse_destination_alpha_test(s.test)) return gpu::kFail;
  apply_addressing(s.clamp);
  bind_texture(batch);
  BlendChoice blend;
  if (!apply_blend(batch, &blend)) return gpu::kFail;
  ProgramSelection programs;
  if (!choose_programs(batch, blend, &programs)) return gpu::kFail;
  enable_blending(blend.on && !programs.blend_off);
  bind_drawing_mode_textures(s);
  if (programs.report_ps) DbgPrintf("ps = %d\n", programs.pixel_program);
  batch.vertex_program = programs.vertex_program;
  batch.pixel_program = programs.pixel_program;
  return 0;
}

void GsRenderer::apply_shading(GsPrim prim) {
  cache_.render_state(RenderState::ShadeMode, prim.iip() ? gpu::Shade::Gouraud : gpu::Shade::Flat);
}

// The depth surface a ZBP names, when the batch tests or writes depth at all.
bool GsRenderer::select_depth_surface(GsZbuf zbuf, const DepthMapping& depth, gpu::Surface** out) {
  *out = nullptr;
  if (!depth.test && !depth.write) return true;
  const uint32_t zbp = zbuf.zbp();
  if (zbp == 24 || zbp == 48) {
    *out = targets_ ? targets_->offscreen_depth() : nullptr;
  } else if (zbp == 88) {
    *out = targets_ ? targets_->frame_depth()
                    : (device_ ? device_->get_depth_stencil_surface() : nullptr);
  } else {
    DbgPrintf("%x %x\n", zbp, zbuf.psm());
    DbgReportOnce(kModule, 2329);
    return false;
  }
  return true;
}

// Textures that may be the new target are unbound before it is set.
bool GsRenderer::bind_target_and_depth(gpu::Surface* target, const DepthMapping& depth,
                                       gpu::Surface* depth_surface) {
  cache_.texture(handles_.tex1, nullptr);
  cache_.texture(handles_.tex2, nullptr);
  if (!target) {
    DbgReportOnce(kModule, 2339);
    return false;
  }
  if (gpu::Texture* t0 = cache_.texture(handles_.tex0); t0 && t0->surface_level(0) == target)
    cache_.texture(handles_.tex0, nullptr);
  cache_.depth(nullptr);
  cache_.render_target(target);
  if (depth.test || depth.write) cache_.depth(depth_surface);
  return true;
}

void GsRenderer::apply_depth_states(RenderBatch& batch, const DepthMapping& depth) {
  cache_.render_state(RenderState::ZEnable, depth.test ? 1u : 0u);
  cache_.render_state(RenderState::ZWriteEnable, depth.write ? 1u : 0u);
  batch.z_write = depth.write;
  if (depth.test) cache_.render_state(RenderState::ZFunc, depth.func);
}

void GsRenderer::apply_cull(gpu::Cull cull) { cache_.render_state(RenderState::CullMode, cull); }

bool GsRenderer::apply_colour_mask(GsFrame frame) {
  const std::optional<uint32_t> mask = MapFrameMask(frame.fbmsk());
  if (!mask) {
    DbgReportOnce(kModule, 2400);
    return false;
  }
  cache_.render_state(RenderState::ColorWriteEnable, *mask);
  return true;
}

bool GsRenderer::apply_alpha_test(GsTest test, GsTex0 tex0) {
  const AlphaTestMapping at = MapAlphaTest(test, tex0);
  if (at.fail) {
    DbgPrintf("test.AFAIL %d\n", int(test.afail()));
    DbgReportOnce(kModule, 2423);
    return false;
  }
  cache_.render_state(RenderState::AlphaTestEnable, at.enable ? 1u : 0u);
  if (test.ate()) {
    cache_.render_state(RenderState::AlphaRef, at.reference);
    cache_.render_state(RenderState::AlphaFunc, at.func);
  }
  return true;
}

// The device has no destination alpha test to map DATE to.
bool GsRenderer::refuse_destination_alpha_test(GsTest test) {
  if (test.date()) {
    DbgReportOnce(kModule, 2458);
    return false;
  }
  return true;
}

void GsRenderer::apply_addressing(uint64_t clamp) {
  const int32_t address = int32_t(MapAddressing(clamp));
  cache_.set_int(handles_.address_u, address);
  cache_.set_int(handles_.address_v, address);
}

// Block32Lookup binds its own textures later: its texture only counts as a render target.
void GsRenderer::bind_texture(RenderBatch& batch) {
  const GsDrawState& s = batch.state;
  batch.target_texture = false;
  if (!s.prim.tme()) return;
  if (DrawingMode(s.drawing_mode) == DrawingMode::Block32Lookup) {
    batch.target_texture = true;
  } else if (g_texture_cache) {
    const uint32_t direct = batch.kind == BatchKind::GsPrimitives && lists.list12 ? 0 : 1;
    uint8_t no_opaque = 0, is_target = 0;
    g_texture_cache->TexUpload(s.tex0, direct, &no_opaque, &is_target);
    batch.texture_flag = no_opaque;
    batch.target_texture = is_target;
    cache_.texture(handles_.tex0, g_texture_cache->current_texture());
  }
}

// Blend factors and operation for ALPHA; whether blending stays on is decided with the
// programs.
bool GsRenderer::apply_blend(const RenderBatch& batch, BlendChoice* out) {
  const GsDrawState& s = batch.state;
  out->on = s.prim.abe();
  out->pixel_program = -1;
  if (!out->on) return true;
  const BlendMapping b = MapBlend(s.alpha, s.prim.tme(), batch.vertex_program, s.drawing_mode);
  if (b.result == BlendMapping::Result::Fail) {
    if (b.fail_line == 2602) DbgPrintf("alpha Cd * C + Cd %d %d\n", s.alpha.c(), s.alpha.d());
    DbgReportOnce(kModule, b.fail_line);
    return false;
  }
  if (b.result == BlendMapping::Result::Set) {
    cache_.render_state(RenderState::SrcBlend, b.src);
    cache_.render_state(RenderState::DestBlend, b.dst);
  }
  cache_.render_state(RenderState::BlendOp,
                      b.result == BlendMapping::Result::Set ? b.op : gpu::BlendOp::Add);
  out->pixel_program = b.pixel_program;
  if (s.alpha.c() == 2) cache_.set_float(handles_.p_fix, MapBlendFix(s.alpha.fix()));
  return true;
}

// The effect's programs for the batch, and the normal map the lit object program reads.
bool GsRenderer::choose_programs(const RenderBatch& batch, const BlendChoice& blend,
                                 ProgramSelection* out) {
  const GsDrawState& s = batch.state;
  ProgramInputs in;
  in.textured = s.prim.tme();
  in.blend = blend.on;
  in.alpha_c = s.alpha.c();
  in.target_texture = batch.target_texture;
  in.tex0 = s.tex0;
  in.vertex_program = batch.vertex_program;
  in.gs_primitives = batch.kind == BatchKind::GsPrimitives;
  in.object_draw = batch.micro_kind == MicroKind::Object;
  gpu::Texture* normal = nullptr;
  if (in.object_draw && batch.vertex_program == 6 && s.normal_map && g_texture_cache)
    normal = g_texture_cache->TexNormalMap(uint32_t(s.normal_map));
  in.normal_map = normal != nullptr;
  in.drawing_mode = s.drawing_mode;
  in.fbmsk = s.frame.fbmsk();
  in.fbp = s.frame.fbp();
  in.blend_pixel_program = blend.pixel_program;
  *out = SelectPrograms(in);
  if (out->fail_line) {
    DbgReportOnce(kModule, out->fail_line);
    return false;
  }
  if (out->bind_normal_map) cache_.texture(handles_.normal_map, normal);
  return true;
}

void GsRenderer::enable_blending(bool on) {
  cache_.render_state(RenderState::AlphaBlendEnable, on ? 1u : 0u);
}

// The palette, targets and copies each drawing mode's pixel program reads.
void GsRenderer::bind_drawing_mode_textures(const GsDrawState& s) {
  TextureCache* tc = g_texture_cache;
  auto palette = [&]() -> gpu::Texture* {
    if (!tc) return nullptr;
    tc->TexBindPalette(s.tex0);
    return tc->current_palette();
  };
  switch (DrawingMode(s.drawing_mode)) {
    case DrawingMode::PaletteRead:
      palette();
      break;
    case DrawingMode::PaletteScale:
      cache_.texture(handles_.tex1, palette());
      break;
    case DrawingMode::FrameTint:
      if (device_ && targets_)
        device_->stretch_rect(targets_->frame_target(), nullptr, targets_->full_size_surface(),
                              nullptr, gpu::TexFilter::None);
      cache_.texture(handles_.tex1, palette());
      cache_.texture(handles_.tex2, targets_ ? targets_->full_size_texture() : nullptr);
      break;
    case DrawingMode::Block32Lookup:
      cache_.texture(handles_.tex0, palette());
      cache_.texture(handles_.tex1, targets_ ? targets_->block32_texture() : nullptr);
      break;
    case DrawingMode::Block32Tint:
      cache_.texture(handles_.tex1, palette());
      cache_.texture(handles_.tex2, targets_ ? targets_->block32_texture() : nullptr);
      break;
    case DrawingMode::MultiTexture:
      cache_.texture(handles_.tex_multi, targets_ ? targets_->row_texture(0, 1) : nullptr);
      break;
    case DrawingMode::PaletteColour:
      // Pixel program 30 reads the palette through Tex1.
      cache_.texture(handles_.tex1, palette());
      break;
    default:
      break;
  }
}

void GsRenderer::RenderFlushBatch(RenderBatch& batch) {
  if (batch.vertex_count == 0 && batch.primitive_count == 0) return;
  if (RenderApplyGsState(batch) < 0) {
    ++stats_.dropped;
    return;
  }
  const GsTest test = batch.state.test;
  if (!test.ate() || test.afail() != GsAlphaFail::FbOnly) {
    RenderDrawBatch(batch);
    return;
  }
  if (test.atst() == GsAlphaTest::Greater && test.aref() == 0x7f) {
    if (batch.state.tex0.tcc()) {
      const bool buffer_kind = batch.kind == BatchKind::MicroArrays ||
                               batch.kind == BatchKind::StageBuffer ||
                               batch.kind == BatchKind::ObjectBuffer;
      if (buffer_kind && !batch.texture_flag && !batch.state.zbuf.zmsk()) {
        // Transparent texels first without depth, then the opaque ones with it.
        cache_.render_state(RenderState::AlphaRef,
                            batch.kind == BatchKind::ObjectBuffer ? 128u : 252u);
        cache_.render_state(RenderState::AlphaTestEnable, 1u);
        cache_.render_state(RenderState::AlphaFunc, gpu::Cmp::Less);
        cache_.render_state(RenderState::ZWriteEnable, 0u);
        RenderDrawBatch(batch);
        cache_.render_state(RenderState::AlphaFunc, gpu::Cmp::GreaterEqual);
        cache_.render_state(RenderState::ZWriteEnable, 1u);
        RenderDrawBatch(batch);
        return;
      }
      cache_.render_state(RenderState::ZWriteEnable, 0u);
    }
    cache_.render_state(RenderState::AlphaTestEnable, 0u);
    RenderDrawBatch(batch);
    return;
  }
  if (test.atst() == GsAlphaTest::Never) {
    cache_.render_state(RenderState::AlphaTestEnable, 0u);
    RenderDrawBatch(batch);
    return;
  }
  DbgReportOnce(kModule, 1476);
  ++stats_.dropped;
}

int GsRenderer::RenderDrawBatch(RenderBatch& batch) {
  if (!batch.primitive_count || !device_) return 0;
  device_->set_vertex_declaration(batch.decl);
  cache_.set_int(handles_.vertex_shader, batch.vertex_program);
  cache_.set_int(handles_.pixel_shader, batch.pixel_program);
  // A draw from user memory leaves the device with neither stream nor indices, so a later draw
  // from the same buffers must set both again.
  if (batch.kind == BatchKind::GsPrimitives || batch.kind == BatchKind::MicroArrays)
    cache_.forget_stream();
  if (batch.kind == BatchKind::StageBuffer || batch.kind == BatchKind::ObjectBuffer) {
    cache_.stream(batch.vertex_buffer, batch.stride);
    cache_.indices(batch.index_buffer);
  }
  if (effect_) effect_->commit_changes();
  cache_.changed = false;
  const GsPrimType type = batch.state.prim.prim();
  switch (batch.kind) {
    case BatchKind::GsPrimitives: {
      gpu::PrimitiveType pt;
      if (type == GsPrimType::Line || type == GsPrimType::LineStrip) {
        pt = gpu::PrimitiveType::LineList;
      } else if (type == GsPrimType::Point || type == GsPrimType::Reserved) {
        DbgReportOnce(kModule, 1663);
        return gpu::kFail;
      } else {
        pt = gpu::PrimitiveType::TriangleList;
      }
      ++stats_.draws;
      return device_->draw_indexed_primitive_up(pt, 0, batch.vertex_count, batch.primitive_count,
                                                indices_.data(), gpu::Format::Index16,
                                                vertices_.data(), batch.stride);
    }
    case BatchKind::MicroArrays:
      if (type != GsPrimType::TriangleStrip) {
        DbgReportOnce(kModule, 1690);
        return gpu::kFail;
      }
      ++stats_.draws;
      return device_->draw_indexed_primitive_up(
          gpu::PrimitiveType::TriangleList, 0, batch.vertex_count, batch.primitive_count,
          indices_.data(), gpu::Format::Index16, vertices_.data(), batch.stride);
    case BatchKind::StageBuffer:
    case BatchKind::ObjectBuffer:
      if (type != GsPrimType::TriangleStrip) {
        DbgReportOnce(kModule, 1706);
        return gpu::kFail;
      }
      ++stats_.draws;
      return device_->draw_indexed_primitive(gpu::PrimitiveType::TriangleList, 0, batch.min_index,
                                             batch.vertex_count, batch.first_index,
                                             batch.primitive_count);
    default:
      DbgReportOnce(kModule, 1715);
      return gpu::kFail;
  }
}
