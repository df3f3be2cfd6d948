// Test support: a headless platform that shows the test every frame it presents.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "media/platform/headless/headless_platform.h"

namespace test_support {

class WatchedPlatform : public platform::HeadlessPlatform {
 public:
  std::function<void(const std::vector<uint16_t>& frame)> onPresent;
  // A game controller plugged in, as the game asks of the platform.
  bool gamepad = false;

  bool GamepadConnected() override { return gamepad; }

  void Present(const uint16_t* pixels, int width, int height, std::span<const platform::FrameArea> changed) override {
    HeadlessPlatform::Present(pixels, width, height, changed);
    if (onPresent) onPresent(VisibleFrame());
  }
};

}  // namespace test_support
