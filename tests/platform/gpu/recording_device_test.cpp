// The recording device: calls and draws are logged with the state they were made in.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gpu/basic_device.h"
#include "platform/gpu/effect.h"
#include "platform/gpu/recording_device.h"

namespace gpu {
namespace {

// Checks the recording device by driving it through its public calls, then reading back its draw
// list, call log, bindings and state. Each test makes its own device from the parameters built
// here, so nothing carries over between tests. The effect tests share one small description, whose
// integer parameters pick the programs, and follow the order begin, begin pass, commit, end pass,
// end. The remaining tests cover lifetimes: what bindings, state blocks and watchers see when a
// resource, or the device itself, is destroyed first.
PresentParams params() {
  PresentParams p;
  p.back_buffer_width = 800;
  p.back_buffer_height = 600;
  return p;
}

// Builds the smallest description the tests need: one texture, one sampler on it, and the integers
// that select programs and addressing. The refusal test starts from this and breaks one thing at a
// time, so it must stay acceptable to create_effect.
EffectDesc effect_desc() {
  EffectDesc d;
  // The first entry spells out std::pair so the list's element type can be deduced; the bare
  // braces after it convert to that type.
  for (auto [name, type] : {std::pair{"Tex0", ParamType::Texture},
                            {"g_iVertexShader", ParamType::Int},
                            {"g_iPixelShader", ParamType::Int},
                            {"g_AddressU", ParamType::Int}}) {
    ParamDesc p;
    p.name = name;
    p.type = type;
    d.params.push_back(p);
  }
  SamplerDesc s;
  s.name = "Samp0";
  s.texture = "Tex0";
  // Ties the sampler's U addressing to an integer parameter, so setting g_AddressU shows up as
  // sampler state 0 once a pass begins.
  s.address_u_param = "g_AddressU";
  d.samplers = {s};
  // The list sizes bound the selector values: indices 0 to 19 for vertex programs and 0 to 31 for
  // pixel programs, so the 31 used below is the last one.
  d.vertex_programs.assign(20, "");
  d.pixel_programs.assign(32, "");
  return d;
}

// Must match the stride of 28 passed to the draws: four floats (16 bytes), a colour (4) and two
// floats (8).
struct Vertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};

TEST(RecordingDevice, DrawsCarryTheirStateAndUserMemory) {
  auto dev = create_recording_device(params());
  ASSERT_NE(dev, nullptr);
  dev->set_fvf(fvf::kScreenQuad);
  dev->set_render_state(RenderState::ZFunc, Cmp::GreaterEqual);
  const Vertex v[4] = {};
  // A draw outside a scene is refused and not recorded, which is why only two draws are counted at
  // the end.
  ASSERT_EQ(dev->draw_primitive_up(PrimitiveType::TriangleFan, 2, v, 28), kInvalidCall);
  ASSERT_EQ(dev->begin_scene(), kOk);
  ASSERT_EQ(dev->draw_primitive_up(PrimitiveType::TriangleFan, 2, v, 28), kOk);
  // Changed between the draws so that the first record proves it kept its own copy of the state
  // rather than looking at the device's current one.
  dev->set_render_state(RenderState::ZFunc, Cmp::Always);
  const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
  ASSERT_EQ(dev->draw_indexed_primitive_up(PrimitiveType::TriangleList, 0, 4, 2, idx,
                                           Format::Index16, v, 28),
            kOk);
  ASSERT_EQ(dev->end_scene(), kOk);
  ASSERT_EQ(dev->draws().size(), 2u);
  const RecordedDraw& a = dev->draws()[0];
  // A fan of 2 triangles takes 2 + 2 = 4 vertices, so 4 x 28 = 112 bytes are captured.
  EXPECT_EQ(a.vertex_count, 4u);
  EXPECT_EQ(a.vertices.size(), 4u * 28);
  EXPECT_EQ(a.render_state(RenderState::ZFunc), uint32_t(Cmp::GreaterEqual));
  EXPECT_EQ(a.render_target, dev->get_back_buffer(0));
  const RecordedDraw& b = dev->draws()[1];
  EXPECT_EQ(b.render_state(RenderState::ZFunc), uint32_t(Cmp::Always));
  EXPECT_EQ(b.indices, std::vector<uint16_t>(idx, idx + 6));
  const auto& calls = dev->calls();
  // The log holds each value as a number, so the comparison function is looked up as 7.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetRenderState ZFunc 7"), calls.end());
}

TEST(RecordingDevice, EffectPassSelectsProgramsByItsIntegers) {
  auto dev = create_recording_device(params());
  std::string errors;
  auto fx = dev->create_effect(effect_desc(), &errors);
  ASSERT_NE(fx, nullptr) << errors;
  auto tex = dev->create_texture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed);
  const VertexElement e[] = {{0, 0, DeclType::Float4, DeclUsage::Position, 0}};
  auto decl = dev->create_vertex_declaration(e);
  dev->set_vertex_declaration(decl.get());
  fx->set_int("g_iVertexShader", 3);
  fx->set_int("g_iPixelShader", 12);
  fx->set_int("g_AddressU", int32_t(TexAddress::Clamp));
  fx->set_texture("Tex0", tex.get());
  ASSERT_EQ(fx->begin(nullptr, true), kOk);
  ASSERT_EQ(fx->begin_pass(0), kOk);
  EXPECT_EQ(dev->get_texture(0), tex.get());
  EXPECT_EQ(dev->get_sampler_state(0, SamplerState::AddressU), uint32_t(TexAddress::Clamp));
  // One triangle of three Float4 positions: 3 x 4 = 12 floats, at a stride of 16 bytes.
  const float v[12] = {};
  ASSERT_EQ(dev->begin_scene(), kOk);
  ASSERT_EQ(dev->draw_primitive_up(PrimitiveType::TriangleList, 1, v, 16), kOk);
  // Inside the pass a change reaches the device only at commit.
  fx->set_int("g_iPixelShader", 31);
  ASSERT_EQ(dev->draw_primitive_up(PrimitiveType::TriangleList, 1, v, 16), kOk);
  ASSERT_EQ(fx->commit_changes(), kOk);
  ASSERT_EQ(dev->draw_primitive_up(PrimitiveType::TriangleList, 1, v, 16), kOk);
  ASSERT_EQ(dev->end_scene(), kOk);
  ASSERT_EQ(dev->draws().size(), 3u);
  EXPECT_EQ(dev->draws()[0].vertex_program, 3);
  EXPECT_EQ(dev->draws()[0].pixel_program, 12);
  // The second draw came after set_int but before the commit, so it still carries 12; only the
  // third sees 31.
  EXPECT_EQ(dev->draws()[1].pixel_program, 12);
  EXPECT_EQ(dev->draws()[2].pixel_program, 31);
  ASSERT_EQ(fx->end_pass(), kOk);
  ASSERT_EQ(fx->end(), kOk);
  // The state saved at begin is back: no programs, no texture.
  EXPECT_EQ(dev->get_texture(0), nullptr);
  EXPECT_EQ(dev->state().pixel_shader, nullptr);
}

TEST(RecordingDevice, DestroyedResourcesLeaveNoBindingBehind) {
  auto dev = create_recording_device(params());
  auto fx = dev->create_effect(effect_desc(), nullptr);
  auto tex = dev->create_texture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed);
  auto rt = dev->create_render_target(64, 64, Format::A8R8G8B8, 0, 0);
  dev->set_texture(2, tex.get());
  dev->set_render_target(0, rt.get());
  fx->set_texture("Tex0", tex.get());
  // Captured while the texture is bound to stage 2, so applying it later would bring back a
  // dangling pointer if the block were not cleared too.
  auto block = dev->create_state_block();
  tex.reset();
  rt.reset();
  EXPECT_EQ(dev->get_texture(2), nullptr);
  EXPECT_EQ(fx->get_texture(fx->parameter_by_name("Tex0")), nullptr);
  // Target 0 falls back to the back buffer instead of becoming null.
  EXPECT_EQ(dev->get_render_target(0), dev->get_back_buffer(0));
  ASSERT_EQ(block->apply(), kOk);
  EXPECT_EQ(dev->get_texture(2), nullptr);
  // Effects and blocks that outlive their device do nothing.
  dev.reset();
  EXPECT_EQ(block->apply(), kInvalidCall);
  EXPECT_EQ(fx->begin(nullptr, false), kInvalidCall);
}

TEST(RecordingDevice, InconsistentEffectDescriptionsAreRefused) {
  auto dev = create_recording_device(params());
  const struct {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*spoil)(EffectDesc&);
  } cases[] = {
      {"sampler of a non-texture", [](EffectDesc& d) { d.samplers[0].texture = "g_AddressU"; }},
      {"missing selector", [](EffectDesc& d) { d.vertex_select = "nothing"; }},
      {"name twice", [](EffectDesc& d) { d.params.push_back(d.params[1]); }},
      {"no programs", [](EffectDesc& d) { d.pixel_programs.clear(); }},
  };
  for (const auto& c : cases) {
    // A fresh description per case, so each refusal has a single cause.
    EffectDesc d = effect_desc();
    c.spoil(d);
    std::string errors;
    EXPECT_EQ(dev->create_effect(d, &errors), nullptr) << c.what;
    EXPECT_FALSE(errors.empty()) << c.what;
  }
}

}  // namespace
}  // namespace gpu

namespace gpu {
namespace {

// Keeps addresses only to compare them; they belong to destroyed objects and must not be
// dereferenced.
struct DestroyedList : ResourceWatcher {
  std::vector<const void*> gone;
  void resource_destroyed(const void* resource) override { gone.push_back(resource); }
};

TEST(ResourceWatch, EveryKindOfResourceIsReportedAsItGoesUntilTheWatchEnds) {
  auto device = create_recording_device(params());
  ASSERT_TRUE(device);
  DestroyedList list;
  auto watch = device->watch_resources(&list);
  ASSERT_TRUE(watch);

  auto texture = device->create_texture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed);
  auto vb = device->create_vertex_buffer(64, 0, 0, Pool::Managed);
  auto ib = device->create_index_buffer(64, 0, Format::Index16, Pool::Managed);
  auto target = device->create_render_target(8, 8, Format::A8R8G8B8, 0, 0);
  // Cast to the interface type before becoming void*, since with several bases the same object can
  // have different addresses and the comparison is by address. Taken before the resets, while the
  // pointers are still valid.
  const void* t = static_cast<const Texture*>(texture.get());
  // The level's surface belongs to the texture and is expected to be reported when the texture
  // goes, without a reset of its own.
  const void* level = texture->surface_level(0);
  const void* v = static_cast<const VertexBuffer*>(vb.get());
  const void* i = static_cast<const IndexBuffer*>(ib.get());
  const void* s = static_cast<const Surface*>(target.get());
  texture.reset();
  vb.reset();
  ib.reset();
  target.reset();
  for (const void* p : {t, level, v, i, s})
    EXPECT_NE(std::find(list.gone.begin(), list.gone.end(), p), list.gone.end());

  watch.reset();
  list.gone.clear();
  // Made and destroyed at once, after the watch has ended, so any entry in the list would be a
  // late report.
  device->create_vertex_buffer(64, 0, 0, Pool::Managed).reset();
  EXPECT_TRUE(list.gone.empty());
}

TEST(ResourceWatch, AWatchMayOutliveItsDevice) {
  auto device = create_recording_device(params());
  DestroyedList list;
  auto watch = device->watch_resources(&list);
  auto vb = device->create_vertex_buffer(64, 0, 0, Pool::Managed);
  const void* v = static_cast<const VertexBuffer*>(vb.get());
  device.reset();  // its own back buffers and depth surface go with it
  list.gone.clear();
  vb.reset();  // a resource outliving its device still tells the watcher
  // Whole-list equality also rules out a second report of the same buffer.
  EXPECT_EQ(list.gone, std::vector<const void*>{v});
  watch.reset();
}

}  // namespace
}  // namespace gpu

namespace gpu {
namespace {

// A commit whose values did not change keeps the serial the programs upload by; one that
// changed a value moves it.
TEST(RecordingDevice, CommitMovesTheSerialOnlyWhenAValueChanged) {
  auto dev = create_recording_device(params());
  std::string errors;
  auto fx = dev->create_effect(effect_desc(), &errors);
  ASSERT_NE(fx, nullptr) << errors;
  // The serial, the commit count and the program lookup are reached through EffectCore, not
  // through the pointer create_effect returns.
  auto* core = dynamic_cast<EffectCore*>(fx.get());
  ASSERT_NE(core, nullptr);
  fx->set_int("g_iPixelShader", 12);
  ASSERT_EQ(fx->begin(nullptr, false), kOk);
  ASSERT_EQ(fx->begin_pass(0), kOk);
  // Read after begin_pass, which already commits once, so the later comparisons measure only the
  // explicit commits.
  const uint64_t first = core->commit_serial();
  ASSERT_EQ(fx->commit_changes(), kOk);
  EXPECT_EQ(core->commit_serial(), first);
  fx->set_int("g_iPixelShader", 12);  // the same value again
  ASSERT_EQ(fx->commit_changes(), kOk);
  EXPECT_EQ(core->commit_serial(), first);
  fx->set_int("g_iPixelShader", 31);
  ASSERT_EQ(fx->commit_changes(), kOk);
  EXPECT_EQ(core->commit_serial(), first + 1);
  // The count moves on every commit, changed or not: one from begin_pass and three from
  // commit_changes, while the serial moved by just 1.
  EXPECT_EQ(core->commit_count(), 4u);
  EXPECT_EQ(dev->state().pixel_shader, core->pixel_shader(31));
  ASSERT_EQ(fx->end_pass(), kOk);
  ASSERT_EQ(fx->end(), kOk);
}

}  // namespace
}  // namespace gpu
