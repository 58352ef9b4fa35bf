#pragma once
// The console pad library's calls as the pad code makes them, answered from a pad source (the
// application's input device): port 0 is a ready analog controller with vibration, whose data is
// the source's pad record, and no motor ever turns.
#include <cstdint>

// The console pad's data as the pad library copies it out: button word (1 = pressed), the right
// and left sticks (0 left/up, 128 centre, 255 right/down), ten bytes of zero.
struct InputPadRecord {  // 16 bytes
  uint16_t buttons;
  uint8_t right_x, right_y, left_x, left_y;
  uint8_t zero[10];
};
static_assert(sizeof(InputPadRecord) == 16);

// Button word bits.
namespace pad_bits {
inline constexpr uint16_t kSelect = 0x0001, kR3 = 0x0004, kStart = 0x0008, kUp = 0x0010,
                          kRight = 0x0020, kDown = 0x0040, kLeft = 0x0080, kL2 = 0x0100,
                          kR2 = 0x0200, kL1 = 0x0400, kR1 = 0x0800, kTriangle = 0x1000,
                          kOk = 0x2000, kNo = 0x4000, kSquare = 0x8000;
}

// What the pad library reads port 0 from. The application's input device implements it and is
// registered with Pad2SetSource; null (the start) reads as an idle pad.
class Pad2Source {
 public:
  virtual ~Pad2Source() = default;
  // Copies the 16-byte InputPadRecord to out; 0.
  virtual int GetPadRecord(uint8_t* out) = 0;
};
void Pad2SetSource(Pad2Source* source);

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
// ten zeros. Without a source: nothing pressed and centred sticks. Returns 18.
int32_t Pad2Read(int32_t handle, uint8_t* out);
// 0: refused. Nothing vibrates.
int32_t Pad2SendActuatorData(int32_t handle, int32_t slot, const uint8_t* data, int32_t length);
// Reports once ("libpad2", line 22) and returns 0.
int32_t Pad2InitUnimplemented();
