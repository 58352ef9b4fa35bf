// The layered controllers' scratch poses: shared by all of them, since each controller samples,
// blends and writes its pose within its own step.
#include "class/c_motion.h"

namespace {
Mat4 g_PoseBuffers[kPoseBufferCount][kPoseBufferJoints];
}

Mat4* motion_pose_buffer(uint32_t b) { return b < kPoseBufferCount ? g_PoseBuffers[b] : nullptr; }
