#pragma once
// The console pad library's calls as the pad code makes them, answered from the input device:
// port 0 is a ready analog controller with vibration, whose data is the input device's pad
// record, and no motor ever turns.
#include <cstdint>

// The socket record the pad code builds to open a port.
struct Pad2Socket {
  int32_t type;  // 2
  int32_t port;
};

inline constexpr int32_t kPad2DataLength = 18;

int32_t Pad2OpenPort(const Pad2Socket* socket, void* buffer);  // 1
int32_t Pad2GetState(int32_t handle);                          // 1: ready
// Four bytes of 0xFF, so every detection profile matches; returns 4.
int32_t Pad2GetButtonInfo(int32_t handle, uint8_t* out);
int32_t Pad2GetButtonInfoAlt(int32_t handle, uint8_t* out);
// 18 bytes: the button word with 0 = pressed, right X, right Y, left X, left Y, 128, 128, then
// ten zeros. Without an input device: nothing pressed and centred sticks. Returns 18.
int32_t Pad2Read(int32_t handle, uint8_t* out);
// 0: refused. Nothing vibrates.
int32_t Pad2SendActuatorData(int32_t handle, int32_t slot, const uint8_t* data, int32_t length);
// Reports once ("libpad2", line 22) and returns 0.
int32_t Pad2InitUnimplemented();
