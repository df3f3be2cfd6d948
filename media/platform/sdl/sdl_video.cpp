// SDL2 window and presentation: one window (display-sized and borderless, or an ordinary desktop
// window) whose canvas holds the scaled frame; each present hands the display only what changed, and
// an exposed window is repainted from the canvas at once, without waiting for a frame.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "media/platform/frame_pacing.h"
#include "media/platform/sdl/display_error.h"
#include "media/platform/sdl/display_watch.h"
#include "media/platform/sdl/pointer_mapping.h"
#include "media/platform/sdl/screen_picture.h"
#include "media/platform/sdl/sdl_event_pump.h"
#include "media/platform/sdl/sdl_gamepad.h"
#include "media/platform/sdl/sdl_platform.h"
#include "media/platform/sdl/window_canvas.h"

// Last: Xlib's macros (None, Success, Bool, ...) must not meet the headers above.
#include <SDL.h>
#include <X11/Xatom.h>

#include "media/platform/sdl/xlib_calls.h"

namespace platform {

struct SdlPlatform::Video {
  bool subsystemUp = false;  // this platform holds one reference on SDL's video subsystem
  bool windowed = false;
  std::string iconFile;
  SDL_Window* window = nullptr;
  int frameWidth = 0;
  int frameHeight = 0;
  bool open = false;
  bool active = false;
  FramePacer pacer;

  // Holds the picture last shown; made with the window, kept as long as it.
  std::unique_ptr<WindowCanvas> canvas;
  std::string canvasError;  // why the window has no canvas
  int canvasWidth = 0, canvasHeight = 0;
  present::ScreenPicture picture;
  std::vector<present::Area> drawn;  // the screen rectangles of the frame drawn last, not shown yet
  // The frame last presented, from which a window of a new size is drawn whole at once, where the
  // picture does not keep it; else only while such a drawing needs it.
  std::vector<uint16_t> shown;
  uint64_t pixelsLastPresented = 0;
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

// Whether SDL will take its X11 driver: asked for first by SDL_VIDEODRIVER, or, without that setting,
// whenever DISPLAY is set (SDL prefers X11 where both X11 and Wayland are there).
bool X11Expected() {
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (hint && *hint) return SDL_strncasecmp(hint, "x11", 3) == 0 && (hint[3] == '\0' || hint[3] == ',');
  const char* display = SDL_getenv("DISPLAY");
  return display && *display;
}

void ReportFailure(const char* what, const char* reason) {
  std::fprintf(stderr, "kolorundell: cannot open the %s: %s\n", what, reason && *reason ? reason : "unknown error");
}

// Whether an X11 window manager runs: it owns the WM_S<screen> selection (ICCCM) or names its check
// window on the root (EWMH). Other video drivers always have a compositor.
bool WindowManagerRuns(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  const xlib::Calls* x = xlib::Get();
  bool runs = true;
  if (x) {
    Display* display = info.info.x11.display;
    const int screen = DefaultScreen(display);
    const std::string selection = "WM_S" + std::to_string(screen);
    const Atom wmSelection = x->internAtom(display, selection.c_str(), False);
    runs = x->getSelectionOwner(display, wmSelection) != None;
    if (!runs) {
      const Atom check = x->internAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (x->getWindowProperty(display, RootWindow(display, screen), check, 0, 1, False, XA_WINDOW, &type, &format,
                               &items, &after, &data) == Success) {
        runs = items > 0;
        if (data) x->free(data);
      }
    }
  }
  return runs;
}

SDL_Surface* LoadIcon(const std::string& path) {
  if (path.empty()) return nullptr;
  SDL_Surface* icon = SDL_LoadBMP(path.c_str());
  if (!icon) {
    SDL_ClearError();
    return nullptr;
  }
  // The game's images use magenta for "nothing here"; in the icon that is transparency.
  SDL_SetColorKey(icon, SDL_TRUE, SDL_MapRGB(icon->format, 255, 0, 255));
  return icon;
}

// The window of the windowed screen: the largest whole multiple of the frame that fits the desktop's
// usable area (at least one), centred in that area.
SDL_Rect WindowedPlace(int display, const SDL_Rect& bounds, int frameWidth, int frameHeight) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = bounds;
  const int k = std::max(1, std::min(usable.w / frameWidth, usable.h / frameHeight));
  const int w = frameWidth * k, h = frameHeight * k;
  return {usable.x + std::max(0, (usable.w - w) / 2), usable.y + std::max(0, (usable.h - h) / 2), w, h};
}

int SDLCALL DropOpeningEvent(void* window, SDL_Event* event) {
  if (event->type != SDL_WINDOWEVENT || SDL_GetWindowFromID(event->window.windowID) != window) return 1;
  switch (event->window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      return 0;
  }
  return 1;
}

// Sizes and places the window for its mode and the frame, on the display it is on, and paces the
// presents at that display's rate; false if the display's size is not known.
bool PlaceWindow(SdlPlatform::Video& v) {
  const int display = std::max(0, SDL_GetWindowDisplayIndex(v.window));
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(display, &bounds) != 0) return false;
  if (v.windowed) {
    const SDL_Rect place = WindowedPlace(display, bounds, v.frameWidth, v.frameHeight);
    SDL_SetWindowSize(v.window, place.w, place.h);
    SDL_SetWindowPosition(v.window, place.x, place.y);
  } else {
    // Display-sized and borderless at the display's origin is full screen with or without a window
    // manager. Asking for desktop full screen as well lets a window manager keep its panels off it,
    // but without one SDL waits in vain for an answer (about 100 ms), so it is asked only of one.
    SDL_SetWindowPosition(v.window, bounds.x, bounds.y);
    SDL_SetWindowSize(v.window, bounds.w, bounds.h);
    if (WindowManagerRuns(v.window)) SDL_SetWindowFullscreen(v.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  SDL_DisplayMode mode;
  v.pacer.SetRate(SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0);
  return true;
}

// The frame the picture shows, copied here, where the picture keeps it.
void CopyShown(SdlPlatform::Video& v) {
  if (!v.picture.Shown().empty()) v.shown.assign(v.picture.Shown().begin(), v.picture.Shown().end());
}

// While the picture keeps the frame it shows, a copy of it here would only take memory (a frame's worth).
void LetShownGo(SdlPlatform::Video& v) {
  if (!v.picture.Shown().empty()) std::vector<uint16_t>().swap(v.shown);
}

}  // namespace

SDL_Window* SdlWindow(const SdlPlatform::Video* video) { return video ? video->window : nullptr; }

SdlPlatform::SdlPlatform() : video_(new Video), audio_(nullptr) {
  // The runtime names the areas its operations changed; inside them, whose pixels changed only the
  // pixels tell (a text in a new colour changes its glyphs, not its box), and finding those in so
  // few pixels costs less than scaling and sending the rest.
  video_->picture.SetFindChanges(true);
}

SdlPlatform::~SdlPlatform() {
  // After SDL_Quit (the process end) the window is gone already and must not be touched again.
  if (SDL_WasInit(SDL_INIT_VIDEO)) VideoRelease();
  delete video_;
  // audio_ belongs to the audio part, which frees it in AudioEnd.
}

void SdlPlatform::SetWindowed(bool windowed) { video_->windowed = windowed; }
void SdlPlatform::SetIconFile(const std::string& bmpPath) { video_->iconFile = bmpPath; }
void SdlPlatform::SetPresentWhole(bool whole) { video_->picture.SetAlwaysWhole(whole); }
void SdlPlatform::SetFindChanges(bool find) {
  Video& v = *video_;
  // From now on the frame shown is kept here.
  if (!find) CopyShown(v);
  v.picture.SetFindChanges(find);
  LetShownGo(v);
}
uint64_t SdlPlatform::PixelsLastPresented() const { return video_->pixelsLastPresented; }

bool SdlPlatform::VideoInit() {
  Video& v = *video_;
  if (v.subsystemUp) return true;
  // SDL would turn SIGINT and SIGTERM into SDL_QUIT, which the game answers with its farewell box: a
  // signal would wait for someone to confirm it. Without SDL's handlers the signals keep their effect.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Xlib writes to the display's socket without MSG_NOSIGNAL: a server that ends between its check of
  // the connection and its write would end the game by SIGPIPE, without a word and before the display
  // watch says why. Ignored, the write fails, and Xlib's I/O error handler ends the game as the watch does.
  std::signal(SIGPIPE, SIG_IGN);
  // The window's own memory is presented as it is: no OpenGL texture behind it (which would load a
  // GL library and, without a GPU, draw the window in software twice over).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A puzzle waits for its player: the screensaver may come while it sits idle, as on the desktop.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Docks and task switchers match the window to the desktop entry by this class; SDL's Wayland
  // driver takes it as the window's application id as well.
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", "kolorundell", 1);
  // The game reads keys as states and never composes text, so libX11 need not parse the locale's
  // table of compose sequences (thousands of lines, about half of SDL's X11 start-up). Only libX11:
  // xkbcommon, which the Wayland driver uses, refuses the empty table with an error.
  if (!SDL_getenv("XCOMPOSEFILE") && X11Expected()) SDL_setenv("XCOMPOSEFILE", "/dev/null", 1);
  // Without X11 the picture goes through OpenGL. Where that is drawn in software (Mesa's llvmpipe, as
  // without a GPU), Mesa starts a rendering thread per core, which for one textured rectangle per frame
  // only wake each other: drawn on one thread, an idle game under weston took 25 % of a core instead of
  // 39 %, with 4 threads instead of 34. Mesa reads this while SDL starts, so it is set here; a setting
  // of the user's own stays, and other OpenGL drivers do not read it.
  if (!SDL_getenv("LP_NUM_THREADS") && !X11Expected()) SDL_setenv("LP_NUM_THREADS", "0", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    ReportFailure("display", SDL_GetError());
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || (IsInvisibleDriver(driver) && !DriverRequested(driver))) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ReportFailure("display", NoDisplayReason(SDL_getenv("DISPLAY"), SDL_getenv("WAYLAND_DISPLAY")).c_str());
    return false;
  }
  v.subsystemUp = true;
  // Hidden until the screen opens; a failure here shows up as ScreenOpen failing. Where the desktop
  // scales windows (Wayland at 200 %), the window asks for the display's own pixels, so that the picture
  // is scaled once, sharply, by us, and not blurred a second time by the compositor.
  const Uint32 kind = v.windowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_BORDERLESS;
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | kind;
  v.window = MakePlainWaylandWindow(flags);
  if (!v.window) v.window = SDL_CreateWindow("", 0, 0, 1, 1, flags);
  // The window's own surface where the driver has one; else (Wayland) buffers of our own on its
  // surface; else a renderer's texture, made now, while the window is hidden, since a renderer may
  // have to make the window anew.
  if (v.window) {
    v.canvas = MakeSurfaceCanvas(v.window);
    if (!v.canvas) {
      const std::string noSurface = SDL_GetError();
      v.canvas = MakeShmCanvas(v.window);
      if (!v.canvas) v.canvas = MakeTextureCanvas(v.window);
      if (!v.canvas) v.canvasError = noSurface + "; no renderer either: " + SDL_GetError();
    }
  }
  WatchDisplay(v.window);
  if (SDL_Surface* icon = v.window ? LoadIcon(v.iconFile) : nullptr) {
    SDL_SetWindowIcon(v.window, icon);
    SDL_FreeSurface(icon);
  }
  return true;
}

bool SdlPlatform::ScreenOpen(int width, int height, const char* titleUtf8) {
  Video& v = *video_;
  if (v.open) ScreenClose();
  const auto fail = [&](const char* reason) {
    ReportFailure("screen", reason);
    ScreenClose();
    return false;
  };
  if (!v.window) return fail(SDL_GetError());
  if (!v.canvas) return fail(v.canvasError.c_str());
  if (width <= 0 || height <= 0) return fail("the frame has no pixels");
  // A window drawn with decorations of the program's own (libdecor, on Wayland) draws them once as it
  // first shows, title and all, which costs the title's fonts and text layout for good. Full screen
  // shows no decorations: the title follows once the window shows.
  const char* title = titleUtf8 ? titleUtf8 : "";
  if (v.windowed) SDL_SetWindowTitle(v.window, title);

  v.frameWidth = width;
  v.frameHeight = height;
  if (!PlaceWindow(v)) return fail(SDL_GetError());

  PointerWatchStart(v.window);
  SDL_ShowWindow(v.window);
  SDL_RaiseWindow(v.window);
  // Raising asks a window manager for focus; with none, only setting the input focus gives it.
  SDL_SetWindowInputFocus(v.window);
  v.open = true;
  v.canvas->Resized();

  // Black before the first frame: the bars and the picture both.
  v.shown.assign(size_t(width) * size_t(height), 0);
  const FrameArea all[] = {{0, 0, width, height}};
  if (!DrawFrame(v.shown.data(), all, /*whole=*/true)) return fail(SDL_GetError());
  v.canvas->Show(v.drawn);
  LetShownGo(v);
  v.pacer.Restart();

  // The window's showing, placing and first exposure are answered by the black just presented; the
  // focus events stay queued for PumpWindowEvents, and the state they lead to is known now.
  SDL_PumpEvents();
  SDL_FilterEvents(DropOpeningEvent, v.window);
  if (!v.windowed) SDL_SetWindowTitle(v.window, title);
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
  PointerWatchStop();
  SDL_ShowCursor(SDL_ENABLE);
  v.frameWidth = v.frameHeight = 0;
  if (v.canvas) v.canvas->Resized();
  v.open = false;
  v.active = false;
}

bool SdlPlatform::ScreenSwitch(bool windowed) {
  Video& v = *video_;
  if (!v.open || !v.window) return false;
  if (v.windowed == windowed) return true;
  v.windowed = windowed;
  if (windowed) {
    SDL_SetWindowFullscreen(v.window, 0);
    SDL_SetWindowBordered(v.window, SDL_TRUE);
    SDL_SetWindowResizable(v.window, SDL_TRUE);
  } else {
    SDL_SetWindowResizable(v.window, SDL_FALSE);
    SDL_SetWindowBordered(v.window, SDL_FALSE);
  }
  if (!PlaceWindow(v)) ReportFailure("screen in its new place", SDL_GetError());
  // The focus stays with the game, as when the screen opened.
  SDL_RaiseWindow(v.window);
  SDL_SetWindowInputFocus(v.window);
  // The window's canvas has a new size: the next present draws all of it, bars and picture.
  if (v.canvas) v.canvas->Resized();
  return true;
}

bool SdlPlatform::ScreenWindowed() const { return video_->windowed; }

bool SdlFramePixelAt(const SdlPlatform::Video* video, int x, int y, int* frameX, int* frameY) {
  if (!video || !video->open || !video->window || video->canvasWidth <= 0 || video->canvasHeight <= 0) return false;
  int windowW = 0, windowH = 0;
  SDL_GetWindowSize(video->window, &windowW, &windowH);
  return present::FramePixelAt(video->picture.Scaler().Picture(), video->frameWidth, video->frameHeight,
                               present::ToMemory(x, windowW, video->canvasWidth),
                               present::ToMemory(y, windowH, video->canvasHeight), frameX, frameY);
}

void SdlPlatform::VideoRelease() {
  Video& v = *video_;
  if (!v.subsystemUp) return;
  ScreenClose();
  // The connection closes below, by our own hand: that is no lost display.
  StopWatchingDisplay();
  gamepad::Stop();
  v.canvas.reset();
  if (v.window) SDL_DestroyWindow(v.window);
  v.window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  v.subsystemUp = false;
}

bool SdlPlatform::PumpWindowEvents() {
  Video& v = *video_;
  if (!v.subsystemUp) return false;
  // Every queued event ends here: the keyboard is read as a state, and a quit request has already been
  // noted as it was queued (CloseRequested). The queue is fetched once; SDL_PollEvent would fetch it
  // again for every event.
  sdl_events::PumpIfStale();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
      if (v.open && !v.canvas->Repaint()) v.picture.Invalidate(/*bars=*/true);
      continue;
    }
    if (event.type != SDL_WINDOWEVENT || SDL_GetWindowFromID(event.window.windowID) != v.window) continue;
    switch (event.window.event) {
      // The focus alone changes nothing on the screen: what covered the window meanwhile is repaired
      // by the exposure that uncovering it brings, and frames not presented meanwhile are handed on
      // with the next one.
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        v.active = v.open;
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        v.active = false;
        break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SHOWN:
        // At once, active or not: an inactive game presents no frames, and without a compositor
        // whatever covered the window would stay on it until the focus came back.
        if (v.open && !v.canvas->Repaint()) v.picture.Invalidate(/*bars=*/true);
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (!v.canvas) break;
        v.canvas->Resized();
        // At once, active or not: an inactive game presents no frame that would fill the new size, and
        // the window would show its old picture in a corner until the focus came back.
        if (v.open) {
          const FrameArea all[] = {{0, 0, v.frameWidth, v.frameHeight}};
          // A copy: drawing whole, the picture starts its own from black.
          CopyShown(v);
          if (!DrawFrame(v.shown.data(), all, /*whole=*/true) || !v.canvas->Show(v.drawn))
            v.picture.Invalidate(/*bars=*/true);
          LetShownGo(v);
        }
        break;
    }
  }
  if (v.open) PointerShowWhileUsed();
  return v.active;
}

bool SdlPlatform::DrawFrame(const uint16_t* frame, std::span<const FrameArea> changed, bool whole) {
  Video& v = *video_;
  v.drawn.clear();
  CanvasPixels canvas;
  if (!v.canvas->Lock(&canvas)) return false;
  if (canvas.fresh || canvas.width != v.canvasWidth || canvas.height != v.canvasHeight) {
    v.canvasWidth = canvas.width;
    v.canvasHeight = canvas.height;
    v.picture.SetTarget(v.frameWidth, v.frameHeight, canvas.width, canvas.height);
  }
  if (whole) v.picture.Invalidate(/*bars=*/true);
  v.drawn = v.picture.Update(frame, changed, canvas.pixels, canvas.pitch);
  v.canvas->Unlock();
  v.pixelsLastPresented = v.picture.PixelsWritten();
  return true;
}

void SdlPlatform::Present(const uint16_t* pixels, int width, int height, std::span<const FrameArea> changed) {
  Video& v = *video_;
  if (!v.open || !pixels || width != v.frameWidth || height != v.frameHeight) return;
  const bool drawn = DrawFrame(pixels, changed, /*whole=*/false);
  // The picture keeps the frame it shows while it looks for changes; a frame it could not draw is
  // kept there all the same, for a redraw at a new size.
  if (!v.picture.Shown().empty()) {
    if (!drawn) v.picture.Keep(pixels, changed);
  } else {
    present::KeepAreas(pixels, width, height, changed, v.shown.data());
  }
  // The frame waits for its own slot (vsync is not to be trusted here); an unchanged frame waits too,
  // so that the game's pace stays the display's.
  sdl_events::MarkStale();
  std::this_thread::sleep_until(v.pacer.Schedule(FramePacer::Clock::now()));
  // A frame that did not reach the display leaves the picture behind the runtime's idea of it, which
  // hands over only what changes from now on: the next frame is drawn whole.
  if (!drawn || !v.canvas->Show(v.drawn)) v.picture.Invalidate(/*bars=*/true);
}

void SdlPlatform::WaitWhileInactive() {
  Video& v = *video_;
  const auto periodMs = std::chrono::ceil<std::chrono::milliseconds>(v.pacer.Period()).count();
  // Sleeps until a window event arrives (the one that may bring the focus back) or a period ends;
  // the event stays queued for the next PumpWindowEvents.
  sdl_events::MarkStale();
  if (v.subsystemUp) SDL_WaitEventTimeout(nullptr, int(periodMs));
  else std::this_thread::sleep_for(v.pacer.Period());
}

}  // namespace platform
