#pragma once
// The one interface of every port manager bound to the graphics device (render, texture, vertex
// and movie managers). The device callbacks deliver the events; which manager receives which
// event, and in what order, is the callbacks' business.
#include <cstdint>

#include "platform/gpu/device.h"

class DeviceObject {
 public:
  virtual ~DeviceObject() = default;

  // Frees what the object holds; the base has nothing to free.
  virtual void Destroy() {}
  // Each returns 0 or a failing device result.
  virtual gpu::HResult OnDeviceCreated(gpu::Device* device) = 0;
  virtual gpu::HResult OnDeviceReset() = 0;
  virtual gpu::HResult OnDeviceLost() = 0;
  virtual gpu::HResult OnDeviceDestroyed() = 0;
};
