/*
 * Checks what a kick writes into a joint's record, without stepping the bodies. Each test starts
 * from a cleared console frame, on which the model is placed before jbody_setup builds the set
 * from it; the tests then kick a joint and read its record back.
 */
#include <gtest/gtest.h>

#include "base/rand.h"
#include "class/c_jbody.h"
#include "expect_near.h"
#include "jbody_fixture.h"

namespace {

using namespace jbody_test;

class JointBodyKick : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::reset_console_frame());
    model = place(breakable_spec());
    jbody_setup(set, kBufferAt, model, 0, 0);
  }
  // The next six draws, as the kicks see them (0 .. 16383).
  static void draws(uint32_t seed, float out[6]) {
    // Seeding twice lets the test read the numbers ahead and then rewinds the generator, so that
    // the kick draws the same six.
    mt_seed(seed);
    for (int i = 0; i < 6; ++i) out[i] = float(rand_int32() & 0x3fff);
    mt_seed(seed);
  }
  JointBodyRecord& rec(uint32_t j) { return set->records.get()[j]; }
  Model* model = nullptr;
  JointBodySet* set = emu::to_ptr<JointBodySet>(kSetAt);
};

TEST_F(JointBodyKick, RandomKicksDrawThrowThenSpinInTheirOrder) {
  float r[6];
  draws(11, r);
  jbody_kick_random(set, 2);
  // Throw drawn x, z, then y (uncentred: never downward); spin x, y, z.
  test::expect_vec_near(rec(2).kick_linear,
                        Vec4{(r[0] - 8172) * 0.0005f, r[2] * 0.00005f, (r[1] - 8172) * 0.0005f, 0});
  test::expect_vec_near(
      rec(2).kick_angular,
      Vec4{(r[3] - 8172) * 0.00125f, (r[4] - 8172) * 0.00125f, (r[5] - 8172) * 0.00125f, 0});
  draws(12, r);
  // The throw is passed in here, so only three numbers are drawn and the spin takes r[0] to r[2],
  // scaled by 4.
  jbody_kick_random_spin(set, 1, Vec4{1, 2, 3, 0}, 4.0f);
  test::expect_vec_near(rec(1).kick_linear, Vec4{1, 2, 3, 0});
  test::expect_vec_near(rec(1).kick_angular,
                        Vec4{(r[0] - 8172) * 4 * 0.00125f, (r[1] - 8172) * 4 * 0.00125f,
                             (r[2] - 8172) * 4 * 0.00125f, 0});
}

TEST_F(JointBodyKick, AKickRestartsARestingJointAndClearsItsContacts) {
  JointBodyRecord& r = rec(1);
  r.active = r.resting = 1;
  r.rest_counter = 121;
  r.contact_count = 3;
  r.contact_history = 0xff;
  r.new_contact = 1;
  // Even a kick of zero throw and zero spin has to wake the joint.
  jbody_kick(set, 1, Vec4{}, Vec4{});
  EXPECT_EQ(r.resting, 0);
  EXPECT_EQ(r.rest_counter, 0);
  EXPECT_EQ(r.contact_count, 0u);
  EXPECT_EQ(r.contact_history, 0);
  EXPECT_EQ(r.new_contact, 0);
  EXPECT_EQ(r.start_request, 1);
  Vec4 at;
  // With the contact count cleared there is no contact left to return, so the result is 0.
  EXPECT_EQ(jbody_get_contact(set, 1, &at), 0);

  jbody_set_collision_mask(set, 0x10001);
  for (uint32_t j = 0; j < 3; ++j) EXPECT_EQ(rec(j).collision_mask, 0x10001u);
}

}  // namespace
