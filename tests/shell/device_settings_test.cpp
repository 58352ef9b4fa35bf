/*
 * Checks how a wished-for set of device settings is turned into one that an adapter can run. Small
 * hand-built adapters and combinations are paired with a request and a match type per field, then
 * passed to the full search or directly to the matching and building functions. The match type
 * decides whether a field of the request is ignored, approached or kept at the price of rejecting
 * a combination. The last test goes one step back and builds the enumeration itself from a fake
 * gpu. The helpers return fresh values, so a test may alter its copy freely.
 */
#include "shell/device_settings.h"

#include <gtest/gtest.h>

#include <tuple>

#include "platform/gpu/recording_device.h"

namespace {

using gpu::DisplayMode;
using gpu::Format;
using gpu::PresentInterval;
namespace cf = create_flags;

// Supplies the full-screen defaults of 1920x1080 at 60 and the format that a windowed combination
// has to share. The test adapter lists it as a mode too.
constexpr DisplayMode kDesktop{1920, 1080, 60, Format::X8R8G8B8};

EnumDeviceCombo combo(bool windowed, Format bb = Format::A8R8G8B8) {
  EnumDeviceCombo c;
  c.adapter_format = Format::X8R8G8B8;
  c.back_buffer_format = bb;
  c.windowed = windowed;
  c.depth_stencil_formats = {Format::D16, Format::D24X8, Format::D24S8, Format::D32};
  // Each pair is a sample count and its number of quality levels. Two samples have one level, so
  // quality 0 is their highest; four samples have three.
  c.multisample_types = {{0, 1}, {2, 1}, {4, 3}};
  c.present_intervals = {PresentInterval::Immediate, PresentInterval::Default,
                         PresentInterval::One};
  return c;
}

// One adapter whose modes lack 1280 x 720 and 812 x 611.
EnumAdapter adapter(uint32_t ordinal = 0) {
  EnumAdapter a;
  a.ordinal = ordinal;
  // 1360x768 stands before 1280x768 so that list order cannot pass for nearness: from 1280x720 the
  // first is 80 + 48 = 128 away, the second 0 + 48 = 48. 1024x768 is the one size with two refresh
  // rates, which the refresh case depends on.
  for (auto [w, h, hz] : {std::tuple{640u, 480u, 60u},
                          {800u, 600u, 60u},
                          {1024u, 768u, 60u},
                          {1024u, 768u, 75u},
                          {1360u, 768u, 60u},
                          {1280u, 768u, 60u},
                          {1280u, 1024u, 60u},
                          {1920u, 1080u, 60u}})
    a.modes.push_back({w, h, hz, Format::X8R8G8B8});
  EnumDevice d;
  d.caps = gpu::recording_caps();
  d.combos = {combo(false), combo(true)};
  a.devices.push_back(d);
  return a;
}

// Fields not set here stay zeroed, so the request names adapter 0 until a test changes it. The
// zeros count just where a match type reads the input.
ShellDeviceSettings request(bool windowed, uint32_t w, uint32_t h) {
  ShellDeviceSettings s = ShellZeroDeviceSettings();
  s.pp.windowed = windowed;
  s.pp.back_buffer_width = w;
  s.pp.back_buffer_height = h;
  return s;
}

// As the framework asks at creation and at the full-screen toggle.
ShellMatchOptions size_closest() {
  // Adapter and windowed mode are preserved, so a combination that differs in them is rejected,
  // not merely ranked lower. The resolution is only approached, so a size that no mode has still
  // finds settings. The other fields keep the default match type, which ignores the request.
  ShellMatchOptions m;
  m.adapter_ordinal = MatchType::PreserveInput;
  m.windowed = MatchType::PreserveInput;
  m.resolution = MatchType::ClosestToInput;
  return m;
}

// Nearness is the sum of the width and height differences. For 1300x770 the mode 1280x768 is 20 +
// 2 = 22 away and 1360x768 is 60 + 2 = 62, so the first wins. A window needs no display mode, so
// 812x611 passes through untouched.
TEST(DeviceSettings, WindowedSizeIsNeverSnappedAndFullScreenTakesTheNearestMode) {
  struct Case {
    const char* what;
    bool windowed;
    uint32_t w, h;
    MatchType resolution;
    uint32_t want_w, want_h;
  } cases[] = {
      {"windowed size that is no mode", true, 812, 611, MatchType::ClosestToInput, 812, 611},
      {"windowed default is 800x600", true, 0, 0, MatchType::IgnoreInput, 800, 600},
      {"full screen exact mode", false, 800, 600, MatchType::ClosestToInput, 800, 600},
      {"missing 1280x720: smallest |dw|+|dh|", false, 1280, 720, MatchType::ClosestToInput, 1280,
       768},
      {"off every mode: nearest by sum", false, 1300, 770, MatchType::ClosestToInput, 1280, 768},
      {"full screen default is the desktop", false, 0, 0, MatchType::IgnoreInput, 1920, 1080},
  };
  ShellEnumeration e{{adapter()}};
  for (const Case& c : cases) {
    ShellMatchOptions m = size_closest();
    // The rows for the defaults switch to IgnoreInput; under ClosestToInput their 0x0 would be
    // read as a size to approach.
    m.resolution = c.resolution;
    ShellDeviceSettings out;
    ASSERT_EQ(ShellFindValidDeviceSettings(e, {kDesktop}, &out, request(c.windowed, c.w, c.h), m),
              S_OK)
        << c.what;
    EXPECT_EQ(out.pp.windowed, c.windowed) << c.what;
    EXPECT_EQ(out.pp.back_buffer_width, c.want_w) << c.what;
    EXPECT_EQ(out.pp.back_buffer_height, c.want_h) << c.what;
  }
}

TEST(DeviceSettings, EqualDistancesKeepTheFirstMode) {
  EnumAdapter a = adapter();
  // The request lies 50 + 50 = 100 from either mode, so a later mode has to be strictly nearer to
  // replace the one already found.
  a.modes = {{1000, 700, 60, Format::X8R8G8B8}, {1100, 800, 60, Format::X8R8G8B8}};
  const ShellDeviceSettings in = request(false, 1050, 750);  // 100 from both
  ShellDeviceSettings out =
      ShellBuildValidDeviceSettings(a, a.devices[0], combo(false), &in, size_closest(), kDesktop);
  EXPECT_EQ(out.pp.back_buffer_width, 1000u);
  EXPECT_EQ(out.pp.back_buffer_height, 700u);
}

TEST(DeviceSettings, NoCombinationGivesNoCompatibleDevice) {
  ShellDeviceSettings out;
  // With no adapters there is nothing to rank, and the search reports this as an error code
  // instead of returning defaults.
  EXPECT_EQ(ShellFindValidDeviceSettings({}, {}, &out, request(true, 800, 600), size_closest()),
            kShellErrNoCompatibleDevice);
  // A windowed combination must run in the desktop's format.
  ShellEnumeration e{{adapter()}};
  DisplayMode other_desktop = kDesktop;
  // The combinations all use X8R8G8B8, so the windowed request has no candidate left once the
  // desktop differs. Full screen sets its own display mode and still succeeds with the same
  // desktop.
  other_desktop.format = Format::A8R8G8B8;
  EXPECT_EQ(ShellFindValidDeviceSettings(e, {other_desktop}, &out, request(true, 800, 600),
                                         size_closest()),
            kShellErrNoCompatibleDevice);
  EXPECT_EQ(ShellFindValidDeviceSettings(e, {other_desktop}, &out, request(false, 800, 600),
                                         size_closest()),
            S_OK);
}

TEST(DeviceSettings, RankingPrefersTheAskedAdapterAndTheAdapterFormatAsBackBuffer) {
  ShellEnumeration e{{adapter(0), adapter(1)}};
  // Both combinations are windowed and differ in the back buffer alone. A8R8G8B8 is listed first,
  // so X8R8G8B8 can win by its score but not by its position.
  for (EnumAdapter& a : e.adapters)
    a.devices[0].combos = {combo(true, Format::A8R8G8B8), combo(true, Format::X8R8G8B8)};
  ShellDeviceSettings in = request(true, 800, 600);
  ShellDeviceSettings out;

  ASSERT_EQ(ShellFindValidDeviceSettings(e, {kDesktop, kDesktop}, &out, in, size_closest()), S_OK);
  EXPECT_EQ(out.adapter_ordinal, 0u);
  // Back-buffer format ignored: the optimal one is the adapter's, which scores 1.1 against 0.9.
  EXPECT_EQ(out.pp.back_buffer_format, Format::X8R8G8B8);

  in.adapter_ordinal = 1;
  ASSERT_EQ(ShellFindValidDeviceSettings(e, {kDesktop, kDesktop}, &out, in, size_closest()), S_OK);
  EXPECT_EQ(out.adapter_ordinal, 1u);

  // No adapter has ordinal 2, and since the ordinal is preserved the search fails instead of
  // falling back to adapter 0 or 1.
  in.adapter_ordinal = 2;
  EXPECT_EQ(ShellFindValidDeviceSettings(e, {kDesktop, kDesktop}, &out, in, size_closest()),
            kShellErrNoCompatibleDevice);
}

TEST(DeviceSettings, PreservedFieldsRejectCombinationsThatCannotKeepThem) {
  EnumAdapter a = adapter();
  EnumDevice no_tnl = a.devices[0];
  no_tnl.caps.hw_transform_and_light = false;
  struct Case {
    const char* what;
    // Each row edits the request and the match options together: a value has no effect until its
    // match type is raised from the default. The lambdas capture nothing, which lets them convert
    // to plain function pointers.
    void (*set)(ShellDeviceSettings&, ShellMatchOptions&);
    bool tnl;
    bool match;
  } cases[] = {
      {"nothing preserved", [](ShellDeviceSettings&, ShellMatchOptions&) {}, true, true},
      {"hardware processing without T&L",
       [](ShellDeviceSettings& s, ShellMatchOptions& m) {
         s.behavior_flags = cf::kHardwareVertexProcessing;
         m.vertex_processing = MatchType::PreserveInput;
       },
       false, false},
      {"resolution that is no mode",
       [](ShellDeviceSettings& s, ShellMatchOptions& m) {
         // The same size that is approached with 1280x768 elsewhere is refused here, because
         // PreserveInput demands an exact mode.
         s.pp.back_buffer_width = 1280;
         s.pp.back_buffer_height = 720;
         m.resolution = MatchType::PreserveInput;
       },
       true, false},
      {"resolution that is a mode",
       [](ShellDeviceSettings& s, ShellMatchOptions& m) {
         s.pp.back_buffer_width = 1280;
         s.pp.back_buffer_height = 768;
         m.resolution = MatchType::PreserveInput;
       },
       true, true},
      {"8 samples not offered",
       [](ShellDeviceSettings& s, ShellMatchOptions& m) {
         s.pp.multisample = 8;
         m.multisample = MatchType::PreserveInput;
       },
       true, false},
      {"4 samples quality 3 of 3 levels",
       [](ShellDeviceSettings& s, ShellMatchOptions& m) {
         s.pp.multisample = 4;
         s.pp.multisample_quality = 3;
         m.multisample = MatchType::PreserveInput;
       },
       true, true},
      {"refresh rate no mode has",
       [](ShellDeviceSettings& s, ShellMatchOptions& m) {
         s.pp.refresh_rate = 85;
         m.refresh_rate = MatchType::PreserveInput;
       },
       true, false},
  };
  for (const Case& c : cases) {
    ShellDeviceSettings in = request(false, 800, 600);
    // Starts from the default options, not from size_closest(), so that the field named by the row
    // is the one that can cause a rejection.
    ShellMatchOptions m;
    c.set(in, m);
    EXPECT_EQ(ShellDoesComboMatch(a, c.tnl ? a.devices[0] : no_tnl, combo(false), in, m), c.match)
        << c.what;
  }
}

TEST(DeviceSettings, ValidSettingsFillEachFieldByItsMatchType) {
  EnumAdapter a = adapter();
  EnumDevice tnl = a.devices[0];
  EnumDevice no_tnl = tnl;
  no_tnl.caps.hw_transform_and_light = false;

  struct Case {
    const char* what;
    // One function prepares the input and another checks the outcome, so a row tests just the
    // fields it is about.
    void (*set)(ShellDeviceSettings&, ShellMatchOptions&);
    bool device_tnl;
    void (*check)(const ShellDeviceSettings&);
  } cases[] = {
      {"ignored: hardware processing, 2 buffers, no samples, D32, desktop rate",
       [](ShellDeviceSettings&, ShellMatchOptions&) {}, true,
       [](const ShellDeviceSettings& s) {
         EXPECT_EQ(s.behavior_flags, cf::kHardwareVertexProcessing);
         EXPECT_EQ(s.pp.back_buffer_count, 2u);
         EXPECT_EQ(s.pp.multisample, 0u);
         EXPECT_EQ(s.pp.auto_depth_stencil_format, Format::D32);
         EXPECT_TRUE(s.pp.enable_auto_depth_stencil);
         EXPECT_TRUE(s.pp.discard_depth_stencil);
         EXPECT_EQ(s.pp.refresh_rate, 60u);
         EXPECT_EQ(s.pp.presentation_interval, PresentInterval::Default);
       }},
      {"closest hardware processing without T&L becomes software",
       [](ShellDeviceSettings& s, ShellMatchOptions& m) {
         s.behavior_flags = cf::kHardwareVertexProcessing | cf::kPureDevice;
         m.vertex_processing = MatchType::ClosestToInput;
       },
       false,
       [](const ShellDeviceSettings& s) {
         EXPECT_EQ(s.behavior_flags, cf::kSoftwareVertexProcessing | cf::kPureDevice);
       }},
      {"closest flags without processing get the device's",
       [](ShellDeviceSettings& s, ShellMatchOptions& m) {
         // A request without a processing flag is completed, not replaced: kMultithreaded stays
         // and the hardware flag is added because the device has T&L.
         s.behavior_flags = cf::kMultithreaded;
         m.vertex_processing = MatchType::ClosestToInput;
       },
       true,
       [](const ShellDeviceSettings& s) {
         EXPECT_EQ(s.behavior_flags, cf::kMultithreaded | cf::kHardwareVertexProcessing);
       }},
      {"closest buffer count is raised to 1 and lowered to 3",
       [](ShellDeviceSettings& s, ShellMatchOptions& m) {
         s.pp.back_buffer_count = 5;
         m.back_buffer_count = MatchType::ClosestToInput;
       },
       true, [](const ShellDeviceSettings& s) { EXPECT_EQ(s.pp.back_buffer_count, 3u); }},
      {"closest 3 samples: 2 is strictly nearer first, quality capped at levels - 1",
       [](ShellDeviceSettings& s, ShellMatchOptions& m) {
         // 2 and 4 samples are both 1 away from 3, and the earlier entry is kept on a tie. Two
         // samples have a single quality level, so the asked quality of 5 is cut to 1 - 1 = 0.
         s.pp.multisample = 3;
         s.pp.multisample_quality = 5;
         s.swap_effect = SwapEffect::Discard;
         m.multisample = MatchType::ClosestToInput;
       },
       true,
       [](const ShellDeviceSettings& s) {
         EXPECT_EQ(s.pp.multisample, 2u);
         EXPECT_EQ(s.pp.multisample_quality, 0u);
       }},
      {"samples dropped with a swap effect other than discard",
       [](ShellDeviceSettings& s, ShellMatchOptions& m) {
         // Multisampling works with the discard swap effect alone, so the swap effect outranks the
         // samples here: the 4 are dropped to 0 even though they are marked PreserveInput.
         s.pp.multisample = 4;
         s.swap_effect = SwapEffect::Flip;
         m.multisample = MatchType::PreserveInput;
         m.swap_effect = MatchType::ClosestToInput;
       },
       true,
       [](const ShellDeviceSettings& s) {
         EXPECT_EQ(s.pp.multisample, 0u);
         EXPECT_EQ(s.swap_effect, SwapEffect::Flip);
       }},
      {"closest depth-stencil to D24S8 keeps the stencil",
       [](ShellDeviceSettings& s, ShellMatchOptions& m) {
         // D24X8 has the same 24 depth bits and D32 has more, so it is the stencil's 8 bits that
         // must decide. With both fields ignored the same list gives D32.
         s.pp.auto_depth_stencil_format = Format::D24S8;
         m.depth_format = m.stencil_format = MatchType::ClosestToInput;
       },
       true,
       [](const ShellDeviceSettings& s) {
         EXPECT_EQ(s.pp.auto_depth_stencil_format, Format::D24S8);
       }},
      {"closest refresh 72 at 1024x768 takes 75",
       [](ShellDeviceSettings& s, ShellMatchOptions& m) {
         // The rate is searched among the modes of the chosen size, so the size has to be
         // 1024x768: there 75 is 3 away from 72 and 60 is 12 away.
         s.pp.back_buffer_width = 1024;
         s.pp.back_buffer_height = 768;
         s.pp.refresh_rate = 72;
         m.refresh_rate = MatchType::ClosestToInput;
       },
       true, [](const ShellDeviceSettings& s) { EXPECT_EQ(s.pp.refresh_rate, 75u); }},
      {"closest interval listed is kept",
       [](ShellDeviceSettings& s, ShellMatchOptions& m) {
         s.pp.presentation_interval = PresentInterval::One;
         m.present_interval = MatchType::ClosestToInput;
       },
       true,
       [](const ShellDeviceSettings& s) {
         EXPECT_EQ(s.pp.presentation_interval, PresentInterval::One);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShellDeviceSettings in = request(false, 800, 600);
    ShellMatchOptions m = size_closest();
    c.set(in, m);
    c.check(ShellBuildValidDeviceSettings(a, c.device_tnl ? tnl : no_tnl, combo(false), &in, m,
                                          kDesktop));
  }
  // Windowed: no refresh rate, an immediate interval.
  ShellDeviceSettings w =
      ShellBuildValidDeviceSettings(a, tnl, combo(true), nullptr, ShellMatchOptions{}, kDesktop);
  // The request is null here, which works because the default match types read nothing from it.
  // The width below is the windowed default, not the desktop's 1920.
  EXPECT_EQ(w.pp.refresh_rate, 0u);
  EXPECT_EQ(w.pp.presentation_interval, PresentInterval::Immediate);
  EXPECT_EQ(w.pp.back_buffer_width, 800u);
}

TEST(DeviceSettings, DepthIgnoredPrefersNoStencilAmongEqualDepths) {
  EnumAdapter a = adapter();
  EnumDeviceCombo c = combo(false);
  // D24S8 stands before D24X8, so a plain first-deepest choice would return the stencil format.
  // The two tie at 24 depth bits, above D16, and the missing stencil settles it.
  c.depth_stencil_formats = {Format::D16, Format::D24S8, Format::D24X8};
  ShellDeviceSettings s =
      ShellBuildValidDeviceSettings(a, a.devices[0], c, nullptr, ShellMatchOptions{}, kDesktop);
  EXPECT_EQ(s.pp.auto_depth_stencil_format, Format::D24X8);
}

// A gpu with one adapter whose checks the test decides.
class FakeGpu : public gpu::Gpu {
 public:
  std::vector<DisplayMode> modes = {{800, 600, 60, Format::X8R8G8B8},
                                    {1024, 768, 60, Format::X8R8G8B8}};
  uint32_t adapter_count() const override { return 1; }
  gpu::HResult adapter_identifier(uint32_t, gpu::AdapterIdentifier* out) const override {
    out->description = "fake";
    return gpu::kOk;
  }
  // Modes exist in one format alone, which is why the enumeration below asks about no other
  // adapter format.
  uint32_t adapter_mode_count(uint32_t, Format f) const override {
    return f == Format::X8R8G8B8 ? uint32_t(modes.size()) : 0;
  }
  // The index is not checked, so callers have to stay below the count that adapter_mode_count gave
  // for the format.
  gpu::HResult enum_adapter_modes(uint32_t, Format, uint32_t i, DisplayMode* out) const override {
    *out = modes[i];
    return gpu::kOk;
  }
  // The last mode doubles as the desktop, which makes 1024x768 the desktop mode expected at the
  // end of the enumeration test.
  gpu::HResult adapter_display_mode(uint32_t, DisplayMode* out) const override {
    *out = modes.back();
    return gpu::kOk;
  }
  gpu::HResult device_caps(uint32_t, gpu::DeviceType, gpu::Caps* out) const override {
    *out = gpu::recording_caps();
    return gpu::kOk;
  }
  // Refuses depth-stencil use for formats other than D24S8 and accepts other uses, so each
  // combination should end up with exactly one depth format.
  gpu::HResult check_device_format(uint32_t, gpu::DeviceType, Format, uint32_t use,
                                   gpu::ResourceType, Format f) const override {
    if (use & gpu::usage::kDepthStencil) return f == Format::D24S8 ? gpu::kOk : gpu::kNotAvailable;
    return gpu::kOk;
  }
  // Accepts 4 samples with 2 quality levels and leaves the output untouched when it refuses. The
  // combinations still hold two entries, so the one before the 4 samples does not depend on this
  // check.
  gpu::HResult check_device_multisample_type(uint32_t, gpu::DeviceType, Format, bool,
                                             uint32_t samples, uint32_t* q) const override {
    if (samples != 4) return gpu::kNotAvailable;
    *q = 2;
    return gpu::kOk;
  }
  uint32_t available_texture_mem() const override { return 0; }
  // Enumerating needs no device, so there is none to hand out.
  std::unique_ptr<gpu::Device> create_device(uint32_t, gpu::DeviceType,
                                             const gpu::PresentParams&) override {
    return nullptr;
  }
};

TEST(DeviceSettings, EnumerationKeepsOnlyAcceptedCombinationsWithWhatTheAdapterOffers) {
  FakeGpu g;
  int asked = 0;
  // The callback is asked once for each back-buffer format in each window mode, 2 x 2 = 4 times.
  // Accepting A8R8G8B8 alone leaves its windowed and full-screen combinations, the two found
  // below.
  ShellEnumeration e = ShellBuildEnumeration(g, [&](const gpu::Caps&, Format af, Format bf, bool) {
    ++asked;
    EXPECT_EQ(af, Format::X8R8G8B8);
    return bf == Format::A8R8G8B8;
  });
  EXPECT_EQ(asked, 4);  // two back-buffer formats, windowed and full screen
  ASSERT_EQ(e.adapters.size(), 1u);
  EXPECT_EQ(e.adapters[0].modes.size(), 2u);
  ASSERT_EQ(e.adapters[0].devices.size(), 1u);
  const auto& combos = e.adapters[0].devices[0].combos;
  ASSERT_EQ(combos.size(), 2u);
  for (const EnumDeviceCombo& c : combos) {
    EXPECT_EQ(c.back_buffer_format, Format::A8R8G8B8);
    EXPECT_EQ(c.depth_stencil_formats, std::vector<Format>{Format::D24S8});
    ASSERT_EQ(c.multisample_types.size(), 2u);
    EXPECT_EQ(c.multisample_types[1].samples, 4u);
    EXPECT_EQ(c.multisample_types[1].quality_levels, 2u);
  }
  EXPECT_EQ(ShellReadDesktopModes(g, e), (DesktopModes{{1024, 768, 60, Format::X8R8G8B8}}));

  // Refusing everything leaves no adapter.
  EXPECT_TRUE(ShellBuildEnumeration(g, [](auto&&...) { return false; }).adapters.empty());
}

}  // namespace
