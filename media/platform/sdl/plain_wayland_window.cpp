// A Wayland window that SDL 2 makes without OpenGL: SDL gives every Wayland window an OpenGL (EGL)
// surface unless it is a Vulkan one, and loading EGL alone costs, drawn in software, some 70 MB and a
// thread per core. So the window is made a Vulkan one whose "loader" is this program: it answers only
// the one question SDL asks before making the window (which instance extensions there are) and has
// no instance to give, so nothing can draw through it. The picture reaches the window through
// shared-memory buffers of our own (shm_canvas.cpp).
#include <cstdint>
#include <cstring>
#include <string_view>

#include <SDL.h>
#include <SDL_vulkan.h>

#include "media/platform/sdl/window_canvas.h"

namespace {

// The two records of the Vulkan interface that SDL reads, by the interface's own layout.
struct ExtensionProperties {
  char extensionName[256];
  uint32_t specVersion;
};
constexpr int32_t kSuccess = 0, kIncomplete = 5;

// The extensions SDL's Wayland driver checks for before it makes a Vulkan window.
constexpr const char* kExtensions[] = {"VK_KHR_surface", "VK_KHR_wayland_surface"};

int32_t EnumerateInstanceExtensionProperties(const char* layer, uint32_t* count, ExtensionProperties* properties) {
  constexpr uint32_t kCount = sizeof kExtensions / sizeof kExtensions[0];
  if (layer) {
    *count = 0;
    return kSuccess;
  }
  if (!properties) {
    *count = kCount;
    return kSuccess;
  }
  const uint32_t given = *count < kCount ? *count : kCount;
  for (uint32_t i = 0; i < given; ++i) {
    std::memset(&properties[i], 0, sizeof properties[i]);
    std::strncpy(properties[i].extensionName, kExtensions[i], sizeof properties[i].extensionName - 1);
    properties[i].specVersion = 1;
  }
  *count = given;
  return given < kCount ? kIncomplete : kSuccess;
}

}  // namespace

// Found by SDL in this program (dlopen of "" is the program itself), exported for that alone by the
// link option of the SDL platform library.
extern "C" __attribute__((visibility("default"))) void* vkGetInstanceProcAddr(void* instance, const char* name) {
  if (!instance && name && std::string_view(name) == "vkEnumerateInstanceExtensionProperties")
    return reinterpret_cast<void*>(&EnumerateInstanceExtensionProperties);
  return nullptr;
}

namespace platform {

SDL_Window* MakePlainWaylandWindow(uint32_t flags) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) != "wayland" || ShmCanvasRefused()) return nullptr;
  if (SDL_Vulkan_LoadLibrary("") != 0) return nullptr;
  // The window holds its own reference on the "loader" from here on.
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, flags | SDL_WINDOW_VULKAN);
  SDL_Vulkan_UnloadLibrary();
  return window;
}

}  // namespace platform
