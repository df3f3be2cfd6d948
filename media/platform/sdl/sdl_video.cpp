// SDL2 window and presentation: one borderless desktop-sized window showing the RGB565 frame scaled.
#include <SDL.h>

#include <array>
#include <cstring>
#include <string_view>
#include <thread>

#include "media/platform/frame_pacing.h"
#include "media/platform/sdl/sdl_platform.h"

namespace platform {

struct SdlPlatform::Video {
  bool subsystemUp = false;  // this platform holds one reference on SDL's video subsystem
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int frameWidth = 0;
  int frameHeight = 0;
  bool open = false;
  bool active = false;
  FramePacer pacer;
  // RGB565 to XRGB8888 for every 16-bit value: one lookup per pixel instead of SDL converting each
  // upload (the OpenGL renderer has no 16-bit texture format).
  std::array<uint32_t, 65536> toXrgb{};

  Video() {
    for (uint32_t c = 0; c < toXrgb.size(); ++c) {
      const uint32_t r5 = c >> 11, g6 = (c >> 5) & 0x3F, b5 = c & 0x1F;
      // Repeating the top bits into the low ones maps full scale to 255 and zero to 0.
      const uint32_t r = (r5 << 3) | (r5 >> 2), g = (g6 << 2) | (g6 >> 4), b = (b5 << 3) | (b5 >> 2);
      toXrgb[c] = (r << 16) | (g << 8) | b;
    }
  }
};

namespace {

// SDL falls back to these when there is no display; the game would then run where nobody sees it.
bool IsInvisibleDriver(std::string_view name) {
  return name == "offscreen" || name == "dummy" || name == "evdev";
}

// Whether the SDL_VIDEODRIVER setting (a comma-separated list) asks for this driver by name.
bool DriverRequested(std::string_view name) {
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!hint) return false;
  std::string_view list(hint);
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    if (item.size() == name.size() && SDL_strncasecmp(item.data(), name.data(), name.size()) == 0) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// Whether the renderer's OpenGL is a software rasteriser (as in a virtual X server). Such a GL does
// the work of SDL's own software renderer and then more: measured at 800 x 600 and 60 Hz, about 60 %
// of a core against under 5 %.
bool RendersOpenGlInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  // The renderer's context is current right after its creation.
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  const std::string_view n(reinterpret_cast<const char*>(name));
  for (const std::string_view soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (n.find(soft) != std::string_view::npos) return true;
  return false;
}

// The accelerated renderer where there is real acceleration, else SDL's software renderer drawing
// straight into the window (not through a GL texture, SDL's default for window surfaces on X11).
// Vsync is asked for where it is offered; the pacer keeps time regardless.
SDL_Renderer* CreateRenderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer && !RendersOpenGlInSoftware(renderer)) return renderer;
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

SDL_Window* SdlWindow(const SdlPlatform::Video* video) { return video ? video->window : nullptr; }

SdlPlatform::SdlPlatform() : video_(new Video), audio_(nullptr) {}

SdlPlatform::~SdlPlatform() {
  // After SDL_Quit (the process end) the window is gone already and must not be touched again.
  if (SDL_WasInit(SDL_INIT_VIDEO)) VideoRelease();
  delete video_;
  // audio_ belongs to the audio part, which frees it in AudioEnd.
}

bool SdlPlatform::VideoInit() {
  Video& v = *video_;
  if (v.subsystemUp) return true;
  // SDL would turn SIGINT and SIGTERM into SDL_QUIT, which this program ignores: it would become
  // impossible to stop. Without its handlers the signals keep their usual effect.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || (IsInvisibleDriver(driver) && !DriverRequested(driver))) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  v.subsystemUp = true;
  // Hidden until the screen opens; a failure here shows up as ScreenOpen failing.
  v.window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  return true;
}

bool SdlPlatform::ScreenOpen(int width, int height, const char* titleUtf8) {
  Video& v = *video_;
  if (v.open) ScreenClose();
  if (!v.window || width <= 0 || height <= 0) {
    ScreenClose();
    return false;
  }
  SDL_SetWindowTitle(v.window, titleUtf8 ? titleUtf8 : "");

  // The renderer comes first: an OpenGL renderer may re-create the window, which must not undo the
  // placement below.
  v.renderer = CreateRenderer(v.window);
  if (!v.renderer) {
    ScreenClose();
    return false;
  }

  // Without a window manager, desktop full screen alone leaves the window at its requested size,
  // so the window is made the desktop's size at its origin first; the flag then lets a window
  // manager keep panels off it.
  const int display = SDL_GetWindowDisplayIndex(v.window);
  SDL_Rect bounds;
  if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
    ScreenClose();
    return false;
  }
  SDL_SetWindowPosition(v.window, bounds.x, bounds.y);
  SDL_SetWindowSize(v.window, bounds.w, bounds.h);
  SDL_SetWindowFullscreen(v.window, SDL_WINDOW_FULLSCREEN_DESKTOP);

  // Pixels stay square and sharp: nearest neighbour, aspect kept, black bars on the rest.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  v.texture = SDL_CreateTexture(v.renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!v.texture || SDL_RenderSetLogicalSize(v.renderer, width, height) != 0) {
    ScreenClose();
    return false;
  }
  v.frameWidth = width;
  v.frameHeight = height;

  SDL_DisplayMode mode;
  v.pacer.SetRate(SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0);

  SDL_ShowCursor(SDL_DISABLE);
  SDL_ShowWindow(v.window);
  SDL_RaiseWindow(v.window);
  // Raising asks a window manager for focus; with none, only setting the input focus gives it.
  SDL_SetWindowInputFocus(v.window);

  // Both buffers black: the shown one by this present, the other by the clear after it.
  SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 255);
  SDL_RenderClear(v.renderer);
  SDL_RenderPresent(v.renderer);
  SDL_RenderClear(v.renderer);
  v.pacer.Restart();

  v.open = true;
  // The focus events of showing are queued for PumpWindowEvents; the state they lead to is known now.
  SDL_PumpEvents();
  v.active = (SDL_GetWindowFlags(v.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  return true;
}

void SdlPlatform::ScreenClose() {
  Video& v = *video_;
  if (!v.subsystemUp) return;
  if (v.window) {
    SDL_SetWindowFullscreen(v.window, 0);
    SDL_HideWindow(v.window);
  }
  SDL_ShowCursor(SDL_ENABLE);
  if (v.texture) SDL_DestroyTexture(v.texture);
  if (v.renderer) SDL_DestroyRenderer(v.renderer);
  v.texture = nullptr;
  v.renderer = nullptr;
  v.frameWidth = v.frameHeight = 0;
  v.open = false;
  v.active = false;
}

void SdlPlatform::VideoRelease() {
  Video& v = *video_;
  if (!v.subsystemUp) return;
  ScreenClose();
  if (v.window) SDL_DestroyWindow(v.window);
  v.window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  v.subsystemUp = false;
}

bool SdlPlatform::PumpWindowEvents() {
  Video& v = *video_;
  if (!v.subsystemUp) return false;
  // Every queued event ends here: the keyboard is read as a state, and a quit request means nothing
  // to this program (it ends by its own Esc key).
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type != SDL_WINDOWEVENT || SDL_GetWindowFromID(event.window.windowID) != v.window) continue;
    if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) v.active = v.open;
    else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) v.active = false;
  }
  return v.active;
}

void SdlPlatform::Present(const uint16_t* pixels, int width, int height) {
  Video& v = *video_;
  if (!v.open || !pixels || width != v.frameWidth || height != v.frameHeight) return;
  void* memory = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(v.texture, nullptr, &memory, &pitch) != 0) return;
  const uint32_t* table = v.toXrgb.data();
  for (int y = 0; y < height; ++y) {
    const uint16_t* src = pixels + size_t(y) * size_t(width);
    uint32_t* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(memory) + size_t(y) * size_t(pitch));
    for (int x = 0; x < width; ++x) dst[x] = table[src[x]];
  }
  SDL_UnlockTexture(v.texture);
  SDL_RenderClear(v.renderer);
  SDL_RenderCopy(v.renderer, v.texture, nullptr, nullptr);
  // Vsync is not to be trusted (faked or ignored by some renderers), so the frame waits for its own
  // slot; where vsync is real the two agree and the present below waits little.
  std::this_thread::sleep_until(v.pacer.Schedule(FramePacer::Clock::now()));
  SDL_RenderPresent(v.renderer);
}

void SdlPlatform::WaitWhileInactive() {
  Video& v = *video_;
  const auto periodMs = std::chrono::ceil<std::chrono::milliseconds>(v.pacer.Period()).count();
  // Sleeps until a window event arrives (the one that may bring the focus back) or a period ends;
  // the event stays queued for the next PumpWindowEvents.
  if (v.subsystemUp) SDL_WaitEventTimeout(nullptr, int(periodMs));
  else std::this_thread::sleep_for(v.pacer.Period());
}

}  // namespace platform
