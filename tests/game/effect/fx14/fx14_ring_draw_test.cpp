// What family 14's rings put in the main primitive list.
#include "../effect_draw_support.h"
#include "game/effect/fx14.h"

namespace {

using namespace drawtest;

class Fx14RingDraw : public EffectDraw {};

// The burst and wide rings are laid flat by a quarter turn about x and turned at random about y,
// never spun in their own plane: unturned, the first segment starts straight behind the centre
// as the camera sees it, at the same screen x. A spin of one angle unit would move that start
// point sideways by a few screen units this close.
TEST_F(Fx14RingDraw, AFlatRingsFirstSegmentStartsOnItsTurnedRadius) {
  struct Case {
    const char* name;
    void (*init)(EffectInstance*, uint32_t);
  };
  for (const Case c : {Case{"burst ring", fx14_flash_init_burst_ring},
                       Case{"wide ring", fx14_flash_init_wide_ring}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    EffectInstance* e = effect_create(0x030E0009u, 1);
    ASSERT_NE(e, nullptr);
    e->position = Vec4{0, 40, 120, 1};
    c.init(e, 0);
    ASSERT_EQ(e->angle_x, 1024);
    e->angle_y = 0;
    e->frame = emu::cptr<EffectFrameRecord>(frame_list(1));
    e->blend = 9;
    effect_update_all(0);
    ASSERT_NE(e->buffer, 0u);
    const auto* b = emu::to_ptr<const RingBuffer>(e->buffer);
    const float inner = b->inner_radius, outer = inner + b->width;
    draw();
    const std::vector<Record> rs = records();
    ASSERT_EQ(rs.size(), 32u);
    // Inner start and outer start of the first segment.
    const uint32_t in0 = rd32(rs[0].at, 40), out0 = rd32(rs[0].at, 80);
    const int32_t centre = 2048 * 16;
    EXPECT_NEAR(int32_t(in0 & 0xffff), centre, 1);
    EXPECT_NEAR(int32_t(out0 & 0xffff), centre, 1);
    EXPECT_NEAR(float(in0 >> 16), screen(40, 120 + inner), 2.0f);
    EXPECT_NEAR(float(out0 >> 16), screen(40, 120 + outer), 2.0f);
  }
}

}  // namespace
