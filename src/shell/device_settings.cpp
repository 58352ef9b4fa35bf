/*
 * Chooses the device settings closest to what the caller asked for among those the graphics
 * hardware offers. ShellBuildEnumeration lists the usable combinations and ShellReadDesktopModes
 * the matching desktop modes. ShellFindValidDeviceSettings then drops combinations that break a
 * preserved field, ranks the rest against an ideal record, and turns the winner into complete
 * settings. The enumeration and the desktop list run in parallel by index, so they must be built
 * from each other and kept in step.
 */
#include "shell/device_settings.h"

#include <algorithm>
#include <cstdlib>

namespace {

using gpu::DisplayMode;
using gpu::Format;
namespace cf = create_flags;

// A preserved field can rule a combination out in ShellDoesComboMatch. The other two match types
// never do: closest bends the input to what is offered, and ignore takes a default.
bool preserve(MatchType m) { return m == MatchType::PreserveInput; }
bool closest(MatchType m) { return m == MatchType::ClosestToInput; }
bool ignore(MatchType m) { return m == MatchType::IgnoreInput; }

uint32_t channel_bits(Format f) { return gpu::format_channel_bits(f); }

uint32_t abs_diff(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

// Near but different colour formats still earn a little.
float format_points(Format have, Format want) {
  // Different formats with equal channel bits earn 0.9, a difference of 3 bits earns 0.3, and from
  // 5 bits on the result is clamped to 0.
  if (have == want) return 1.0f;
  float bits = float(abs_diff(channel_bits(have), channel_bits(want)));
  return std::max(0.0f, 0.9f - 0.2f * bits);
}

bool has_mode(const EnumAdapter& a, Format f, uint32_t w, uint32_t h) {
  return std::any_of(a.modes.begin(), a.modes.end(), [&](const DisplayMode& m) {
    return m.format == f && m.width == w && m.height == h;
  });
}

bool has_refresh(const EnumAdapter& a, Format f, uint32_t rate) {
  // Size is not compared here: a rate offered at one resolution counts for the whole format.
  return std::any_of(a.modes.begin(), a.modes.end(),
                     [&](const DisplayMode& m) { return m.format == f && m.refresh_rate == rate; });
}

bool offers_multisample(const EnumDeviceCombo& c, uint32_t samples, uint32_t quality) {
  return std::any_of(c.multisample_types.begin(), c.multisample_types.end(),
                     [&](const EnumMultisample& m) {
                       return m.samples == samples && m.quality_levels >= quality;
                     });
}

template <typename T>
bool contains(const std::vector<T>& v, const T& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

const gpu::DisplayMode* desktop_for(const ShellEnumeration& e, const DesktopModes& desktops,
                                    uint32_t ordinal) {
  // The list position, not the ordinal, pairs an adapter with its desktop, because adapters
  // without usable devices are left out of the enumeration. An unknown ordinal falls back to the
  // first desktop, and an empty list gives null.
  for (size_t i = 0; i < e.adapters.size() && i < desktops.size(); ++i)
    if (e.adapters[i].ordinal == ordinal) return &desktops[i];
  return desktops.empty() ? nullptr : &desktops[0];
}

}  // namespace

ShellDeviceSettings ShellZeroDeviceSettings() {
  ShellDeviceSettings s;
  s.device_type = gpu::DeviceType(0);
  s.swap_effect = SwapEffect(0);
  s.pp.back_buffer_format = Format::Unknown;
  s.pp.back_buffer_count = 0;
  s.pp.windowed = false;
  s.pp.enable_auto_depth_stencil = false;
  s.pp.auto_depth_stencil_format = Format::Unknown;
  return s;
}

ShellDeviceSettings ShellBuildOptimalDeviceSettings(const ShellDeviceSettings& in,
                                                    const ShellMatchOptions& m,
                                                    const DisplayMode& desktop) {
  // This is a wish for the ranking, not checked against any device. Only preserved fields are
  // taken from the input; closest is treated like ignore here. The order matters: the windowed
  // choice decides the adapter format, size and present interval, and the adapter format then
  // leads to the back buffer and depth formats.
  ShellDeviceSettings o = ShellZeroDeviceSettings();
  o.adapter_ordinal = preserve(m.adapter_ordinal) ? in.adapter_ordinal : 0;
  o.device_type = preserve(m.device_type) ? in.device_type : gpu::DeviceType::Hal;
  o.pp.windowed = preserve(m.windowed) ? in.pp.windowed : true;
  if (preserve(m.adapter_format)) {
    o.adapter_format = in.adapter_format;
  } else if (o.pp.windowed || channel_bits(desktop.format) >= 8) {
    o.adapter_format = desktop.format;
  } else {
    // A full-screen device need not keep the desktop's format, so a desktop with fewer than 8 bits
    // per channel is not followed.
    o.adapter_format = Format::X8R8G8B8;
  }
  o.behavior_flags =
      preserve(m.vertex_processing) ? in.behavior_flags : cf::kHardwareVertexProcessing;
  if (preserve(m.resolution)) {
    o.pp.back_buffer_width = in.pp.back_buffer_width;
    o.pp.back_buffer_height = in.pp.back_buffer_height;
  } else if (o.pp.windowed) {
    o.pp.back_buffer_width = 640;
    o.pp.back_buffer_height = 480;
  } else {
    o.pp.back_buffer_width = desktop.width;
    o.pp.back_buffer_height = desktop.height;
  }
  o.pp.back_buffer_format =
      preserve(m.back_buffer_format) ? in.pp.back_buffer_format : o.adapter_format;
  o.pp.back_buffer_count = preserve(m.back_buffer_count) ? in.pp.back_buffer_count : 2;
  if (preserve(m.multisample)) {
    o.pp.multisample = in.pp.multisample;
    o.pp.multisample_quality = in.pp.multisample_quality;
  }
  o.swap_effect = preserve(m.swap_effect) ? in.swap_effect : SwapEffect::Discard;
  o.pp.enable_auto_depth_stencil = true;
  // Depth and stencil share one format, so preserving either one takes the input's whole format.
  if (preserve(m.depth_format) || preserve(m.stencil_format)) {
    o.pp.auto_depth_stencil_format = in.pp.auto_depth_stencil_format;
  } else {
    o.pp.auto_depth_stencil_format =
        channel_bits(o.pp.back_buffer_format) >= 8 ? Format::D32 : Format::D16;
  }
  o.pp.discard_depth_stencil = preserve(m.present_flags) ? in.pp.discard_depth_stencil : true;
  o.pp.refresh_rate = preserve(m.refresh_rate) ? in.pp.refresh_rate : 0;
  if (preserve(m.present_interval)) {
    o.pp.presentation_interval = in.pp.presentation_interval;
  } else {
    o.pp.presentation_interval =
        o.pp.windowed ? gpu::PresentInterval::Immediate : gpu::PresentInterval::Default;
  }
  return o;
}

// Each preserved field is a separate veto, and the first one that fails rejects the combination.
// With nothing preserved, every combination matches.
bool ShellDoesComboMatch(const EnumAdapter& a, const EnumDevice& d, const EnumDeviceCombo& c,
                         const ShellDeviceSettings& in, const ShellMatchOptions& m) {
  if (preserve(m.adapter_ordinal) && a.ordinal != in.adapter_ordinal) return false;
  if (preserve(m.device_type) && d.type != in.device_type) return false;
  if (preserve(m.windowed) && c.windowed != in.pp.windowed) return false;
  if (preserve(m.adapter_format) && c.adapter_format != in.adapter_format) return false;
  // Only the hardware flag demands hardware transform; mixed or software processing does not
  // reject the device.
  if (preserve(m.vertex_processing) && (in.behavior_flags & cf::kHardwareVertexProcessing) &&
      !d.caps.hw_transform_and_light)
    return false;
  // The size must be a listed display mode even for a windowed combination, so preserving an odd
  // window size can reject them all.
  if (preserve(m.resolution) &&
      !has_mode(a, c.adapter_format, in.pp.back_buffer_width, in.pp.back_buffer_height))
    return false;
  if (preserve(m.back_buffer_format) && c.back_buffer_format != in.pp.back_buffer_format)
    return false;
  if (preserve(m.multisample) &&
      !offers_multisample(c, in.pp.multisample, in.pp.multisample_quality))
    return false;
  const Format ds = in.pp.auto_depth_stencil_format;
  if ((preserve(m.depth_format) || preserve(m.stencil_format)) &&
      !contains(c.depth_stencil_formats, ds))
    return false;
  auto any_format = [&](auto pred) {
    return std::any_of(c.depth_stencil_formats.begin(), c.depth_stencil_formats.end(), pred);
  };
  if (preserve(m.depth_format) && !any_format([&](Format f) {
        return gpu::format_depth_bits(f) == gpu::format_depth_bits(ds);
      }))
    return false;
  if (preserve(m.stencil_format) && !any_format([&](Format f) {
        return gpu::format_stencil_bits(f) == gpu::format_stencil_bits(ds);
      }))
    return false;
  if (preserve(m.refresh_rate) && !has_refresh(a, c.adapter_format, in.pp.refresh_rate))
    return false;
  if (preserve(m.present_interval) && !contains(c.present_intervals, in.pp.presentation_interval))
    return false;
  return true;
}

float ShellRankDeviceCombo(const EnumAdapter& a, const EnumDevice& d, const EnumDeviceCombo& c,
                           const ShellDeviceSettings& o, const DisplayMode& desktop) {
  // The weights form tiers. The points below the windowed test add up to at most 8.4 with the
  // device type's 0.1, so they cannot outweigh its 10; that in turn cannot outweigh the 100 for
  // the device type, nor all of these the 1000 for the adapter. A perfect full-screen match scores
  // 1118.4.
  float r = 0.0f;
  if (a.ordinal == o.adapter_ordinal) r += 1000.0f;
  if (d.type == o.device_type) r += 100.0f;
  if (d.type == gpu::DeviceType::Hal) r += 0.1f;
  if (c.windowed == o.pp.windowed) r += 10.0f;
  r += format_points(c.adapter_format, o.adapter_format);
  // A windowed combination gets no such bonus, as it has to use the desktop's format anyway.
  if (!c.windowed) {
    Format wanted = channel_bits(desktop.format) >= 8 ? desktop.format : Format::X8R8G8B8;
    if (c.adapter_format == wanted) r += 0.1f;
  }
  const bool tnl = d.caps.hw_transform_and_light;
  // Software processing in the wish earns nothing here, while hardware transform still gets its
  // tenth below.
  if ((o.behavior_flags & (cf::kHardwareVertexProcessing | cf::kMixedVertexProcessing)) && tnl)
    r += 1.0f;
  if (tnl) r += 0.1f;
  if (has_mode(a, c.adapter_format, o.pp.back_buffer_width, o.pp.back_buffer_height)) r += 1.0f;
  r += format_points(c.back_buffer_format, o.pp.back_buffer_format);
  if (c.back_buffer_format == c.adapter_format) r += 0.1f;
  if (offers_multisample(c, o.pp.multisample, o.pp.multisample_quality)) r += 1.0f;
  if (contains(c.depth_stencil_formats, o.pp.auto_depth_stencil_format)) r += 1.0f;
  if (has_refresh(a, c.adapter_format, o.pp.refresh_rate)) r += 1.0f;
  if (contains(c.present_intervals, o.pp.presentation_interval)) r += 1.0f;
  return r;
}

namespace {

// The fields the combination itself fixes, and the window the input names.
ShellDeviceSettings combo_settings(const EnumAdapter& a, const EnumDevice& d,
                                   const EnumDeviceCombo& c, const ShellDeviceSettings& i) {
  ShellDeviceSettings s = ShellZeroDeviceSettings();
  s.adapter_ordinal = a.ordinal;
  s.device_type = d.type;
  s.adapter_format = c.adapter_format;
  s.pp.windowed = c.windowed;
  s.pp.back_buffer_format = c.back_buffer_format;
  s.pp.window = i.pp.window;
  return s;
}

// The input's vertex processing, made possible on a device without hardware transform.
uint32_t valid_vertex_processing(MatchType m, uint32_t in_flags, bool tnl) {
  const uint32_t own_vp = tnl ? cf::kHardwareVertexProcessing : cf::kSoftwareVertexProcessing;
  // Preserved flags pass through unchecked, and ignore drops every input flag, including those
  // unrelated to vertex processing. Only closest goes on to the repair below.
  if (preserve(m)) return in_flags;
  if (ignore(m)) return own_vp;
  uint32_t f = in_flags;
  // Swaps hardware or mixed for software and leaves the other flags as they were.
  if (!tnl && (f & (cf::kHardwareVertexProcessing | cf::kMixedVertexProcessing)))
    f = (f & ~(cf::kHardwareVertexProcessing | cf::kMixedVertexProcessing)) |
        cf::kSoftwareVertexProcessing;
  // Exactly this case covers flags that name no vertex processing at all: they get the device's
  // own kind.
  if (!(f & cf::kVertexProcessingMask)) f |= own_vp;
  return f;
}

struct Size {
  uint32_t width = 0, height = 0;
};

// A full-screen back buffer is always a display mode: the nearest by summed difference.
Size nearest_mode_size(const EnumAdapter& a, Format format, Size want) {
  uint32_t best = UINT32_MAX;
  const DisplayMode* pick = nullptr;
  for (const DisplayMode& mode : a.modes) {
    if (mode.format != format) continue;
    // For a wanted 800 x 600, a 640 x 480 mode is 160 + 120 = 280 away and 1024 x 768 is 224 + 168
    // = 392 away, so 640 x 480 is taken. On a tie the earlier mode stays.
    uint32_t dist = abs_diff(mode.width, want.width) + abs_diff(mode.height, want.height);
    if (dist < best) {
      best = dist;
      pick = &mode;
      if (dist == 0) break;
    }
  }
  // When no mode has this format, the wanted size is returned as it came.
  return pick ? Size{pick->width, pick->height} : want;
}

Size valid_resolution(const EnumAdapter& a, const EnumDeviceCombo& c, MatchType m,
                      const ShellDeviceSettings& i, const DisplayMode& desktop) {
  const Size in_size{i.pp.back_buffer_width, i.pp.back_buffer_height};
  if (preserve(m)) return in_size;
  Size want;
  if (closest(m)) {
    want = in_size;
  } else if (c.windowed) {
    // This is the size a windowed device really gets by default; the 640 x 480 in
    // ShellBuildOptimalDeviceSettings serves only the ranking in ShellFindValidDeviceSettings.
    want = {800, 600};
  } else {
    want = {desktop.width, desktop.height};
  }
  return c.windowed ? want : nearest_mode_size(a, c.adapter_format, want);
}

uint32_t valid_back_buffer_count(MatchType m, uint32_t in_count) {
  if (preserve(m)) return in_count;
  if (ignore(m)) return 2;
  // Closest keeps the count within 1 to 3: 0 becomes 1 and 5 becomes 3.
  return std::clamp<uint32_t>(in_count, 1, 3);
}

// Sets the multisample type and quality of *pp; left at none when nothing decides them.
void choose_multisample(const EnumDeviceCombo& c, MatchType m, const ShellDeviceSettings& i,
                        bool has_input, gpu::PresentParams* pp) {
  // Only a discarding swap chain may be multisampled.
  if (has_input && i.swap_effect != SwapEffect::Discard) return;
  if (preserve(m)) {
    pp->multisample = i.pp.multisample;
    pp->multisample_quality = i.pp.multisample_quality;
  } else if (closest(m)) {
    // The search starts from no multisampling, and a type must be strictly nearer to replace the
    // best so far. With 0, 2 and 4 samples offered in that order, a wanted 3 gives 2, since 4 is
    // no nearer.
    uint32_t best = 0, levels = 1;
    for (const EnumMultisample& ms : c.multisample_types) {
      if (ms.samples == 0 && best == 0) levels = ms.quality_levels;
      if (abs_diff(ms.samples, i.pp.multisample) < abs_diff(best, i.pp.multisample)) {
        best = ms.samples;
        levels = ms.quality_levels;
      }
    }
    pp->multisample = best;
    // Quality values count from 0, so the highest is one less than the number of levels; the test
    // for 0 levels stops the unsigned subtraction from wrapping.
    pp->multisample_quality = std::min(levels ? levels - 1 : 0, i.pp.multisample_quality);
  }
}

SwapEffect valid_swap_effect(MatchType m, SwapEffect in_effect) {
  if (preserve(m)) return in_effect;
  // An effect outside these three, such as the zero of an empty record if it names none of them,
  // becomes Discard.
  if (closest(m) && (in_effect == SwapEffect::Discard || in_effect == SwapEffect::Flip ||
                     in_effect == SwapEffect::Copy))
    return in_effect;
  return SwapEffect::Discard;
}

// Sets the auto depth-stencil format of *pp to the combination's format of least score, and
// enables it; leaves both when the combination has no depth format.
void choose_depth_stencil(const EnumDeviceCombo& c, const ShellMatchOptions& mo,
                          const ShellDeviceSettings& i, gpu::PresentParams* pp) {
  const Format ids = i.pp.auto_depth_stencil_format;
  const uint32_t want_depth = gpu::format_depth_bits(ids);
  const uint32_t want_stencil = gpu::format_stencil_bits(ids);
  const uint32_t bb_bits = channel_bits(c.back_buffer_format);
  uint32_t best_score = UINT32_MAX;
  // Lower scores are better and the first format wins a tie. With both parts ignored and 8-bit
  // channels, the target is 32 depth bits and no stencil: D32 scores 0, D24X8 8, D24S8 8 + 8 = 16
  // and D16 16.
  for (Format f : c.depth_stencil_formats) {
    const uint32_t db = gpu::format_depth_bits(f), sb = gpu::format_stencil_bits(f);
    uint32_t score;
    if (preserve(mo.depth_format)) {
      // The penalty outweighs any difference in bits but does not exclude the format, so a
      // mismatch is still chosen when nothing better is listed.
      score = db == want_depth ? 0 : 10000;
    } else if (ignore(mo.depth_format)) {
      score = abs_diff(db, 4 * bb_bits);
    } else {
      score = abs_diff(db, want_depth);
    }
    if (preserve(mo.stencil_format)) {
      score += sb == want_stencil ? 0 : 10000;
    } else if (ignore(mo.stencil_format)) {
      score += sb;
    } else {
      score += abs_diff(sb, want_stencil);
    }
    if (score < best_score) {
      best_score = score;
      pp->auto_depth_stencil_format = f;
      pp->enable_auto_depth_stencil = true;
    }
  }
}

bool valid_discard_depth_stencil(MatchType m, bool in_discard, bool auto_depth_stencil) {
  if (preserve(m)) return in_discard;
  if (ignore(m)) return auto_depth_stencil;
  // Closest can only turn discarding on: a false input still becomes true with an automatic depth
  // buffer.
  return in_discard || auto_depth_stencil;
}

// Windowed devices take the desktop's rate (0); full screen, the rate of a mode of the chosen
// size nearest the wanted one, or 0 when none is wanted or offered.
uint32_t valid_refresh_rate(const EnumAdapter& a, const EnumDeviceCombo& c, MatchType m,
                            const ShellDeviceSettings& i, const DisplayMode& desktop, Size size) {
  // Tested before the match type, so even a preserved rate is dropped for a window.
  if (c.windowed) return 0;
  if (preserve(m)) return i.pp.refresh_rate;
  const uint32_t want = closest(m) ? i.pp.refresh_rate : desktop.refresh_rate;
  if (want == 0) return 0;
  uint32_t best = UINT32_MAX, rate = 0;
  // Only modes of exactly the chosen size count. For a wanted 75 Hz with 60 and 85 offered, the
  // distances are 15 and 10, so 85 is returned.
  for (const DisplayMode& mode : a.modes) {
    if (mode.format != c.adapter_format || mode.width != size.width || mode.height != size.height)
      continue;
    uint32_t dist = abs_diff(mode.refresh_rate, want);
    if (dist < best) {
      best = dist;
      rate = mode.refresh_rate;
      if (dist == 0) break;
    }
  }
  return rate;
}

gpu::PresentInterval valid_present_interval(const EnumDeviceCombo& c, MatchType m,
                                            gpu::PresentInterval in_interval) {
  if (preserve(m)) return in_interval;
  // An interval the combination does not offer falls through to the same default as ignore.
  if (closest(m) && contains(c.present_intervals, in_interval)) return in_interval;
  return c.windowed ? gpu::PresentInterval::Immediate : gpu::PresentInterval::Default;
}

}  // namespace

// Fills a record field by field for one combination. The adapter, device and combination must
// belong together, and they should already have passed ShellDoesComboMatch, because most preserved
// values are copied without another test.
ShellDeviceSettings ShellBuildValidDeviceSettings(const EnumAdapter& a, const EnumDevice& d,
                                                  const EnumDeviceCombo& c,
                                                  const ShellDeviceSettings* in,
                                                  const ShellMatchOptions& m,
                                                  const DisplayMode& desktop) {
  // Without an input, every field takes its default.
  const ShellMatchOptions mo = in ? m : ShellMatchOptions{};
  const ShellDeviceSettings zero = ShellZeroDeviceSettings();
  // Binding to the zero record spares the helpers a null test; choose_multisample alone is told
  // whether there was an input.
  const ShellDeviceSettings& i = in ? *in : zero;

  ShellDeviceSettings s = combo_settings(a, d, c, i);
  s.behavior_flags = valid_vertex_processing(mo.vertex_processing, i.behavior_flags,
                                             d.caps.hw_transform_and_light);
  // The size is settled first because the refresh rate below is searched among modes of this very
  // size.
  const Size size = valid_resolution(a, c, mo.resolution, i, desktop);
  s.pp.back_buffer_width = size.width;
  s.pp.back_buffer_height = size.height;
  s.pp.back_buffer_count = valid_back_buffer_count(mo.back_buffer_count, i.pp.back_buffer_count);
  choose_multisample(c, mo.multisample, i, in != nullptr, &s.pp);
  s.swap_effect = valid_swap_effect(mo.swap_effect, i.swap_effect);
  // Must run before the discard choice, which reads whether a depth buffer was enabled here.
  choose_depth_stencil(c, mo, i, &s.pp);
  s.pp.discard_depth_stencil = valid_discard_depth_stencil(
      mo.present_flags, i.pp.discard_depth_stencil, s.pp.enable_auto_depth_stencil);
  s.pp.refresh_rate = valid_refresh_rate(a, c, mo.refresh_rate, i, desktop, size);
  s.pp.presentation_interval =
      valid_present_interval(c, mo.present_interval, i.pp.presentation_interval);
  return s;
}

HRESULT ShellFindValidDeviceSettings(const ShellEnumeration& e, const DesktopModes& desktops,
                                     ShellDeviceSettings* out, const ShellDeviceSettings& in,
                                     const ShellMatchOptions& m) {
  const uint32_t want_adapter = preserve(m.adapter_ordinal) ? in.adapter_ordinal : 0;
  // The wish is built from the wanted adapter's desktop, while the loop below ranks each
  // combination against the desktop of its own adapter.
  const DisplayMode* optimal_desktop = desktop_for(e, desktops, want_adapter);
  if (!optimal_desktop) return kShellErrNoCompatibleDevice;
  const ShellDeviceSettings optimal = ShellBuildOptimalDeviceSettings(in, m, *optimal_desktop);

  float best = -1.0f;
  // These point into the caller's enumeration, which must stay unchanged until the settings are
  // built.
  const EnumAdapter* ba = nullptr;
  const EnumDevice* bd = nullptr;
  const EnumDeviceCombo* bc = nullptr;
  const DisplayMode* bdesk = nullptr;
  for (size_t ai = 0; ai < e.adapters.size() && ai < desktops.size(); ++ai) {
    const EnumAdapter& a = e.adapters[ai];
    const DisplayMode& desktop = desktops[ai];
    for (const EnumDevice& d : a.devices) {
      for (const EnumDeviceCombo& c : d.combos) {
        // A Direct3D window shares the desktop's display format, so windowed combinations in
        // another format are passed over.
        if (c.windowed && c.adapter_format != desktop.format) continue;
        if (!ShellDoesComboMatch(a, d, c, in, m)) continue;
        float score = ShellRankDeviceCombo(a, d, c, optimal, desktop);
        // A strict comparison, so among equal scores the combination enumerated first wins.
        // Starting from -1 lets even a score of 0 be chosen.
        if (score > best) {
          best = score;
          ba = &a;
          bd = &d;
          bc = &c;
          bdesk = &desktop;
        }
      }
    }
  }
  if (!bc) return kShellErrNoCompatibleDevice;
  ShellDeviceSettings valid = ShellBuildValidDeviceSettings(*ba, *bd, *bc, &in, m, *bdesk);
  // A null `out` only asks whether a match exists; on failure `out` is left untouched.
  if (out) *out = valid;
  return S_OK;
}

// Walks adapter, device type, adapter format, back buffer format and window mode from the outside
// in, and keeps what passes the checks. The order of the format tables matters, because
// ShellFindValidDeviceSettings settles equal scores in favour of the earlier entry.
ShellEnumeration ShellBuildEnumeration(const gpu::Gpu& g, const AcceptableCallback& acceptable) {
  static constexpr Format kAdapterFormats[] = {Format::X8R8G8B8, Format::A8R8G8B8};
  static constexpr Format kBackBufferFormats[] = {Format::A8R8G8B8, Format::X8R8G8B8};
  static constexpr Format kDepthFormats[] = {Format::D16, Format::D24X8, Format::D24S8,
                                             Format::D32};
  static constexpr uint32_t kSampleCounts[] = {2, 4, 8, 16};
  static constexpr gpu::DeviceType kDeviceTypes[] = {gpu::DeviceType::Hal};

  ShellEnumeration e;
  for (uint32_t ai = 0; ai < g.adapter_count(); ++ai) {
    EnumAdapter a;
    a.ordinal = ai;
    gpu::AdapterIdentifier id;
    if (!gpu::failed(g.adapter_identifier(ai, &id))) a.description = id.description;
    std::vector<Format> adapter_formats;
    for (Format f : kAdapterFormats) {
      uint32_t n = g.adapter_mode_count(ai, f);
      for (uint32_t k = 0; k < n; ++k) {
        DisplayMode mode;
        if (!gpu::failed(g.enum_adapter_modes(ai, f, k, &mode))) a.modes.push_back(mode);
      }
      // One reported mode is enough for the format to take part in the combinations below.
      if (n) adapter_formats.push_back(f);
    }
    for (gpu::DeviceType type : kDeviceTypes) {
      EnumDevice d;
      d.type = type;
      if (gpu::failed(g.device_caps(ai, type, &d.caps))) continue;
      for (Format af : adapter_formats) {
        for (Format bf : kBackBufferFormats) {
          for (bool windowed : {false, true}) {
            if (gpu::failed(g.check_device_format(ai, type, af, gpu::usage::kRenderTarget,
                                                  gpu::ResourceType::Surface, bf)))
              continue;
            // Asked only after the render-target check has passed, so the callback sees only
            // creatable back buffers; an empty callback accepts them all.
            if (acceptable && !acceptable(d.caps, af, bf, windowed)) continue;
            EnumDeviceCombo c;
            c.adapter_format = af;
            c.back_buffer_format = bf;
            c.windowed = windowed;
            for (Format df : kDepthFormats)
              if (!gpu::failed(g.check_device_format(ai, type, af, gpu::usage::kDepthStencil,
                                                     gpu::ResourceType::Surface, df)))
                c.depth_stencil_formats.push_back(df);
            // No multisampling, with one quality level, is listed first for every combination
            // without asking the device.
            c.multisample_types.push_back({0, 1});
            for (uint32_t samples : kSampleCounts) {
              uint32_t levels = 0;
              if (!gpu::failed(
                      g.check_device_multisample_type(ai, type, bf, windowed, samples, &levels)))
                c.multisample_types.push_back({samples, levels});
            }
            // The intervals are listed for every combination and not queried.
            c.present_intervals = {gpu::PresentInterval::Immediate, gpu::PresentInterval::Default,
                                   gpu::PresentInterval::One};
            d.combos.push_back(std::move(c));
          }
        }
      }
      // Devices without combinations are dropped, and so are adapters without devices. If adapter
      // 0 goes, ordinal 1 sits at index 0, so the index must not be used as an ordinal.
      if (!d.combos.empty()) a.devices.push_back(std::move(d));
    }
    if (!a.devices.empty()) e.adapters.push_back(std::move(a));
  }
  return e;
}

DesktopModes ShellReadDesktopModes(const gpu::Gpu& g, const ShellEnumeration& e) {
  DesktopModes out;
  for (const EnumAdapter& a : e.adapters) {
    DisplayMode mode;
    // A failed query still adds an empty mode; skipping it would shift the later desktops onto the
    // wrong adapters.
    if (gpu::failed(g.adapter_display_mode(a.ordinal, &mode))) mode = {};
    out.push_back(mode);
  }
  return out;
}
