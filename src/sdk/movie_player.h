#pragma once
// The movie library's player: the game creates a player handle, starts a movie by its number in
// the file-name table, polls the status each frame until the movie has ended, and destroys the
// handle. The movie itself plays from an AVI file of the same name through a movie manager,
// which the application supplies (it lives above this layer).
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "emu/gs/device_object.h"
#include "platform/gpu/device.h"

// One movie file playing into a double-buffered texture. The device operations are those of a
// DeviceObject, so the device callbacks reach a manager as they reach the other managers.
class IMovieManager : public DeviceObject {
 public:
  ~IMovieManager() override = default;
  virtual gpu::HResult MovieSetDevice(gpu::Device* device) = 0;
  virtual gpu::HResult MovieResetTextures() = 0;
  virtual gpu::HResult MovieReleaseTextures() = 0;
  virtual gpu::HResult MovieDeviceDestroyed() = 0;
  // 0 or the failing step's error code.
  virtual int32_t MovieOpenAndPlay(const std::filesystem::path& path) = 0;
  // The texture of the last copied frame, null before the first; the caller holds the movie
  // lock while it uses it.
  virtual gpu::Texture* MovieGetTexture() = 0;
  // 0 running (or not settled), 1 paused, 2 stopped or never opened.
  virtual int32_t MovieGetState() = 0;
  // Hundredths of a decibel.
  virtual int32_t MovieSetVolume(int32_t volume) = 0;

  gpu::HResult OnDeviceCreated(gpu::Device* device) override { return MovieSetDevice(device); }
  gpu::HResult OnDeviceReset() override { return MovieResetTextures(); }
  gpu::HResult OnDeviceLost() override { return MovieReleaseTextures(); }
  gpu::HResult OnDeviceDestroyed() override { return MovieDeviceDestroyed(); }
};

// What the application gives the player: making a manager for its device, the game's language
// code, and its own record of the current manager (the device callbacks read it).
struct SfdMovieHost {
  IMovieManager* (*create_manager)() = nullptr;
  uint8_t (*language_code)() = nullptr;
  void (*manager_changed)(IMovieManager* manager) = nullptr;
};
// Without a host no manager is made, so every movie reads as ended.
void SfdSetMovieHost(const SfdMovieHost& host);

// The drive search's file-system view: the mounted file systems stand for the logical drives.
// Tests replace it.
class SfdVolumes {
 public:
  virtual ~SfdVolumes() = default;
  // The drive roots in mount order.
  virtual std::vector<std::filesystem::path> Drives() = 0;
  // The volume label of a root; empty when it has none.
  virtual std::string Label(const std::filesystem::path& root) = 0;
};
// Null puts back the system's view. The object stays the caller's.
void SfdSetVolumes(SfdVolumes* volumes);

// The handle: 17 operation slots, of which destroy (5), status (8) and volume (11) are set.
using SfdOperation = void (*)();
struct SfdPlayer {
  std::array<SfdOperation, 17> slots{};
};
inline constexpr int kSfdSlotDestroy = 5, kSfdSlotStatus = 8, kSfdSlotVolume = 11;
inline constexpr int32_t kSfdStatusPlaying = 2, kSfdStatusEnded = 3;

void InitSfdFx();
void mwPlyFinishSfdFx();
int32_t CalcWorkCprmSfd(const void* create_params);
SfdPlayer* PlyCreateSofdec(const void* create_params, void* work);
void SfdPlayerDestroy(SfdPlayer* player);
int32_t SfdPlayerGetStatus(SfdPlayer* player);
void SfdPlayerSetVolume(SfdPlayer* player, int32_t volume);
void mwPlyStartAfs(SfdPlayer* player, int32_t partition, int32_t number);
void SfdExecServer();
void SfdUnimplemented116(SfdPlayer* player, void* info);
int32_t SfdUnimplemented120(SfdPlayer* player);
int32_t SfdUnimplemented164();
void SfdUnimplemented168();
void SfdUnimplemented172();
void* SfdOpenUnimplemented();

// The current manager (null when none); the application main deletes it at exit.
IMovieManager* SfdMovieManager();
void SfdDeleteMovieManager();
// Set for the movies drawn over the full height of the picture; the others are letterboxed.
bool SfdMovieFullHeight();
// The movie volume the next manager gets (hundredths of a decibel).
int32_t SfdMovieVolume();
// Puts the player's run state back to program start (remembered disc root included), for tests.
void SfdResetForTests();
