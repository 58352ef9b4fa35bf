#include <gtest/gtest.h>

#include <cmath>

#include "box_recorder.h"
#include "camera_test_fixture.h"
#include "expect_near.h"

namespace {

using cam_test::CameraControllerTest;
using fixture::CamEntrySpec;
using fixture::CamSetSpec;
using fixture::straight_path;

// A path zone over x in [x0, x1], z from z0 down to z0 - 100 * (count - 1), at height 0.
CamEntrySpec path(float x0, float x1, float z0, int count, uint8_t zone_value) {
  CamEntrySpec e;
  e.kind = kCamKindPath;
  e.zone_value = zone_value;
  e.sections = straight_path(x0, x1, 0, z0, 100, count);
  return e;
}

using Zones = CameraControllerTest;

// Zone test and section parameter on one segment: inside in x and z and within the height
// margin; t runs from 0 on the first section to 1 on the second.
TEST(CameraZoneTest, QuadrilateralAndHeightMargin) {
  const auto specs = straight_path(0, 200, 0, 0, 100, 3);
  CameraSection s[3] = {};
  for (int i = 0; i < 3; ++i) {
    std::copy(specs[i].a.begin(), specs[i].a.end(), s[i].a);
    std::copy(specs[i].b.begin(), specs[i].b.end(), s[i].b);
  }
  struct Case {
    Vec4 p;
    int32_t segment;
  } cases[] = {
      {{100, 0, -50, 1}, 0},   {{100, 0, -150, 1}, 1},   {{100, 40, -50, 1}, 0},
      {{100, 60, -50, 1}, -1}, {{100, -60, -50, 1}, -1}, {{-10, 0, -50, 1}, -1},
      {{210, 0, -50, 1}, -1},  {{100, 0, 10, 1}, -1},    {{100, 0, -210, 1}, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.p.y * 1000 + k.p.z);
    EXPECT_EQ(cam_zone_test(k.p, 3, s, 50.0f), k.segment);
  }
  EXPECT_NEAR(cam_section_param(Vec4{100, 0, -25, 1}, s[0], s[1]), 0.25f, 1e-5f);
  EXPECT_NEAR(cam_section_param(Vec4{30, 0, -180, 1}, s[1], s[2]), 0.8f, 1e-5f);
  // Outside the pair t is held within [0, 1]; two sections on one line give 0, not a NaN.
  EXPECT_EQ(cam_section_param(Vec4{100, 0, 50, 1}, s[0], s[1]), 0.0f);
  EXPECT_EQ(cam_section_param(Vec4{100, 0, -300, 1}, s[0], s[1]), 1.0f);
  EXPECT_EQ(cam_section_param(Vec4{100, 0, -300, 1}, s[0], s[0]), 0.0f);
}

// Two zones hold the player: the current one is kept; from the free follow the later one wins.
TEST_F(Zones, OverlapKeepsTheCurrentAndTheLaterWinsFromFreeFollow) {
  load(
      fixture::camera_data_chunk({CamSetSpec{{path(0, 400, 0, 3, 11), path(200, 600, 0, 3, 22)}}}));
  stand(300, 0, -50);  // in both
  cam_update(ctrl);
  EXPECT_EQ(ctrl->current_entry, 1);
  EXPECT_EQ(cam_current_zone(ctrl), 22);

  load(
      fixture::camera_data_chunk({CamSetSpec{{path(0, 400, 0, 3, 11), path(200, 600, 0, 3, 22)}}}));
  stand(100, 0, -50);  // only the first
  cam_update(ctrl);
  EXPECT_EQ(cam_current_zone(ctrl), 11);
  place(300, 0, -60);  // into both
  cam_update(ctrl);
  EXPECT_EQ(cam_current_zone(ctrl), 11);
  place(500, 0, -60);  // only the second
  cam_update(ctrl);
  EXPECT_EQ(cam_current_zone(ctrl), 22);
  EXPECT_EQ(ctrl->blend, 100.0f - 5.0f);  // a blended change, one frame into the blend
  place(900, 0, -60);                     // nowhere
  cam_update(ctrl);
  EXPECT_EQ(ctrl->current_entry, -1);
  EXPECT_EQ(cam_current_zone(ctrl), 0);
}

// A gate entry holding the player in its gate and its path is chosen at once: the scan stops
// there, even when a later entry holds him too.
TEST_F(Zones, GateStopsTheScan) {
  CamEntrySpec gate;
  gate.kind = kCamKindGate;
  gate.zone_value = 5;
  // Gate (sections 0-1) and path (2-3) over the same ground.
  const auto ground = straight_path(0, 400, 0, 0, 100, 2);
  gate.sections = ground;
  gate.sections.insert(gate.sections.end(), ground.begin(), ground.end());
  load(fixture::camera_data_chunk({CamSetSpec{{gate, path(0, 400, 0, 3, 9)}}}));
  stand(200, 0, -50);
  cam_update(ctrl);
  EXPECT_EQ(ctrl->current_entry, 0);
  EXPECT_EQ(ctrl->gate_passed, 1u);
  EXPECT_EQ(cam_current_zone(ctrl), 5);
}

// A kind above 5 holds the player wherever he is, from its place in the list on.
TEST_F(Zones, KindAboveFiveCapturesEverywhere) {
  CamEntrySpec any;
  any.kind = 7;
  any.zone_value = 3;
  load(fixture::camera_data_chunk({CamSetSpec{{path(0, 400, 0, 3, 1), any}}}));
  stand(5000, 0, 5000);
  cam_update(ctrl);
  EXPECT_EQ(ctrl->current_entry, 1);
  EXPECT_EQ(cam_current_zone(ctrl), 3);
  stand(100, 0, -50);  // in the path too: the kind above 5 is the later hit and stays
  cam_update(ctrl);
  EXPECT_EQ(cam_current_zone(ctrl), 3);
}

// A kind above 5 may name the data of a path in a later set; that path's sections offset is
// still turned into an address.
TEST_F(Zones, DataNamedFirstByAKindAboveFiveIsStillRelocatedForThePath) {
  CamEntrySpec any;
  any.kind = 7;
  fixture::Bytes chunk =
      fixture::camera_data_chunk({CamSetSpec{{any}}, CamSetSpec{{path(0, 400, 0, 3, 1)}}});
  uint32_t set1 = 0, path_data = 0, any_data_at = 0;
  std::memcpy(&set1, chunk.data() + 12, 4);
  std::memcpy(&path_data, chunk.data() + set1 + 16 + 4, 4);
  std::memcpy(&any_data_at, chunk.data() + 8, 4);
  any_data_at += 16 + 4;
  std::memcpy(chunk.data() + any_data_at, &path_data, 4);
  uint32_t sections = 0;
  std::memcpy(&sections, chunk.data() + path_data, 4);
  load(chunk);
  ASSERT_TRUE(ctrl->data);
  cam_select_data_set(ctrl, 1);
  const CameraDataEntry* e = cam_set_entry(ctrl->current_set.get(), 0);
  EXPECT_EQ(emu::to_ptr<CameraPathData>(e->data)->sections, cam_test::kChunkAt + sections);
  stand(100, 0, -50);
  cam_update(ctrl);
  EXPECT_EQ(cam_current_zone(ctrl), 1);
}

// Leaving a segment whose cut-on-leave byte is set cuts to the next view, also into the free
// follow: the camera stands at the follow view at once.
TEST_F(Zones, CutOnLeaveCutsIntoTheFreeFollow) {
  CamEntrySpec p = path(0, 400, 0, 2, 1);
  p.sections[0].cut_on_leave = 1;
  load(fixture::camera_data_chunk({CamSetSpec{{p}}}));
  stand(200, 0, -50);
  cam_update(ctrl);
  EXPECT_EQ(ctrl->hold, 1u);
  cut_this_frame();
  stand(3000, 0, 3000);
  cam_update(ctrl);
  EXPECT_EQ(ctrl->current_entry, -1);
  test::expect_vec_near(camera->eye, ctrl->desired_eye, 1e-3f);
  test::expect_vec_near(camera->target, Vec4{3000, 80, 3000, 1}, 1e-3f);
  EXPECT_EQ(ctrl->blend, 0.0f);
  EXPECT_FALSE(cut_this_frame());  // this snap does not set the camera-cut bit
}

// A cut on entering: blend 0, the camera-cut bit and a snap to the zone's view.
TEST_F(Zones, CutOnEnterSnapsAndSetsTheCutBit) {
  CamEntrySpec p = path(0, 400, 0, 2, 1);
  p.sections[0].cut_on_enter = 1;
  load(fixture::camera_data_chunk({CamSetSpec{{p}}}));
  stand(3000, 0, 3000);
  cam_update(ctrl);
  cut_this_frame();
  stand(200, 0, -50);
  cam_update(ctrl);
  EXPECT_TRUE(cut_this_frame());
  EXPECT_EQ(ctrl->blend, 0.0f);
  test::expect_vec_near(camera->target, ctrl->desired_target, 1e-3f);
  // The path's target is lerped between the sections' targets.
  test::expect_vec_near(ctrl->desired_target, Vec4{200, 0, -50, 1}, 1e-3f);
}

// Sections whose target is no number: the camera's angles come out 0 (one report), never from an
// undefined float-to-int conversion.
TEST_F(Zones, ATargetThatIsNoNumberGivesZeroAngles) {
  test::BoxRecorder boxes;
  CamEntrySpec p = path(0, 400, 0, 2, 1);
  for (auto& s : p.sections) {
    s.cut_on_enter = 1;
    s.target = {std::nanf(""), std::nanf(""), std::nanf("")};
  }
  load(fixture::camera_data_chunk({CamSetSpec{{p}}}));
  stand(3000, 0, 3000);
  cam_update(ctrl);
  stand(200, 0, -50);
  cam_update(ctrl);
  cam_update(ctrl);
  EXPECT_TRUE(std::isnan(camera->target.x));
  EXPECT_EQ(camera->yaw, 0u);
  EXPECT_EQ(camera->pitch, 0u);
  EXPECT_EQ(boxes.reports("base\\calc", 2101), 1u);
}

// The blend: down 5 a frame while above 17.5, then by 0.2857 of itself.
TEST_F(Zones, BlendFallsByFiveThenByAShare) {
  load(fixture::camera_data_chunk({CamSetSpec{{path(0, 400, 0, 3, 1)}}}));
  stand(3000, 0, 3000);
  cam_update(ctrl);
  stand(200, 0, -50);
  cam_update(ctrl);
  float blend = ctrl->blend;
  EXPECT_FLOAT_EQ(blend, 95.0f);
  int frames = 1;
  while (ctrl->blend > 15.0f + 1e-3f) {
    cam_update(ctrl);
    EXPECT_FLOAT_EQ(blend - ctrl->blend, 5.0f);
    blend = ctrl->blend;
    ++frames;
  }
  EXPECT_EQ(frames, 17);
  cam_update(ctrl);
  EXPECT_NEAR(ctrl->blend, 15.0f * (1 - 0.2857143f), 1e-3f);
  for (int i = 0; i < 8; ++i) cam_update(ctrl);
  EXPECT_LT(ctrl->blend, 1.0f);
}

// A set number at or above the set count changes nothing, with one report.
TEST_F(Zones, SelectDataSetOutOfRangeChangesNothing) {
  test::BoxRecorder boxes;
  load(fixture::camera_data_chunk({CamSetSpec{{path(0, 400, 0, 3, 1)}}, CamSetSpec{}}));
  const emu::cptr<CameraDataSet> first = ctrl->current_set;
  cam_select_data_set(ctrl, 1);
  EXPECT_NE(ctrl->current_set, first);
  cam_select_data_set(ctrl, 0);
  EXPECT_EQ(ctrl->current_set, first);
  cam_select_data_set(ctrl, 2);
  cam_select_data_set(ctrl, 0xffffffff);
  EXPECT_EQ(ctrl->current_set, first);
  EXPECT_LE(boxes.reports("c_camera", kCamLineBadSet), 1u);
}

// Switching zones: entries with the switch flag, and the others after them as their nearest
// switchable entry before them goes.
TEST_F(Zones, SetActiveCarriesOverToOtherKinds) {
  CamEntrySpec switched = path(0, 400, 0, 2, 1);
  switched.flags = kCamPathSwitched;
  CamEntrySpec plain = path(0, 400, 0, 2, 2);
  CamEntrySpec any;
  any.kind = 6;
  load(fixture::camera_data_chunk({CamSetSpec{{any, switched, any, plain, any}}}));
  const CameraDataSet* set = ctrl->current_set.get();
  auto active = [&] {
    std::vector<int> a;
    for (uint32_t j = 0; j < set->entry_count; ++j) a.push_back(cam_set_entry(set, j)->active);
    return a;
  };
  EXPECT_EQ(active(), (std::vector<int>{1, 1, 1, 1, 1}));
  cam_zones_set_active(ctrl, 0);
  EXPECT_EQ(active(), (std::vector<int>{1, 0, 0, 1, 1}));
  for (uint32_t j = 0; j < 5; ++j) cam_set_entry(set, j)->active = 0;
  cam_zones_set_active(ctrl, 1);
  EXPECT_EQ(active(), (std::vector<int>{1, 1, 1, 0, 0}));
}

// Chunks whose offsets or counts leave the chunk are refused with one report; the area then
// follows freely.
TEST_F(Zones, BadChunkIsRefusedWithOneReport) {
  const fixture::Bytes good = fixture::camera_data_chunk(
      {CamSetSpec{{path(0, 400, 0, 3, 1), cam_test::square_rail(1000)}}});
  CamEntrySpec long_path = path(0, 400, 0, 3, 1);
  long_path.count_override = 200;
  const fixture::Bytes counts = fixture::camera_data_chunk({CamSetSpec{{long_path}}});
  // The rail entry's record laid over the set (offset 16) whose entry count relocation would
  // then turn into an address.
  fixture::Bytes overlap = good;
  const uint32_t set_offset = 16;
  std::memcpy(overlap.data() + 16 + 16 + 16 + 4, &set_offset, 4);
  struct Case {
    const char* name;
    fixture::Bytes bytes;
    uint32_t size;
  } cases[] = {
      {"truncated", good, uint32_t(good.size()) - 72},  // into the last rail point
      {"head only", good, 6},
      {"section count", counts, uint32_t(counts.size())},
      {"records overlap", overlap, uint32_t(overlap.size())},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::BoxRecorder boxes;
    load(k.bytes, k.size);
    EXPECT_EQ(boxes.reports("c_camera", kCamLineBadData), 1u);
    EXPECT_FALSE(ctrl->data);
    EXPECT_FALSE(ctrl->current_set);
    stand(200, 0, -50);
    cam_update(ctrl);
    test::expect_vec_near(camera->target, Vec4{200, 80, -50, 1}, 1e-3f);
  }
  test::BoxRecorder boxes;
  load(good);
  EXPECT_EQ(boxes.count(), 0u);
  EXPECT_TRUE(ctrl->data);
}

// The eye spline: through the eye points; with 16 or more sections the samples are those of
// the last build, and the eye never reads past the samples that build made.
TEST(CameraEyeSpline, PassesTheEyePointsAndStaysInItsSamples) {
  const auto specs = straight_path(0, 200, 0, 0, 100, 20);
  std::vector<CameraSection> s(20);
  for (int i = 0; i < 20; ++i) {
    for (int k = 0; k < 3; ++k) s[i].eye[k] = specs[i].eye[k];
  }
  s[1].eye[0] = 300;  // a bend
  const Vec4 at1 = cam_eye_spline(s.data(), 3, 1, 0.0f);
  test::expect_vec_near(at1, Vec4{300, 200, 200, 1}, 1.0f);
  const Vec4 end = cam_eye_spline(s.data(), 3, 1, 1.0f);
  test::expect_vec_near(end, Vec4{100, 200, 100, 1}, 1e-3f);
  const Vec4 mid = cam_eye_spline(s.data(), 3, 0, 0.5f);
  EXPECT_GT(mid.x, 150.0f);
  // 20 sections: stale samples of the 3-section build, clamped to its last one.
  test::expect_vec_near(cam_eye_spline(s.data(), 20, 15, 0.5f), end, 1e-3f);
  test::expect_vec_near(cam_eye_spline(s.data(), 20, 0, 0.5f), mid, 1e-3f);
}

}  // namespace
