// The operations through which the game reaches screen, sprites, drawing, keyboard, sound and services.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Opaque runtime record: a sprite image, a memory block or the back buffer. The game only passes it back.
struct Surface;

// Why a load failed, so that start-up can name the reason next to the file.
enum class LoadError : uint8_t {
  kNone,
  kNotFound,           // no such file, or its folder is missing
  kNotRegularFile,     // a folder, a FIFO or a device: nothing is read from it
  kUnreadable,         // no permission, or a read error
  kEmpty,              // a file of no bytes
  kTooLarge,           // longer than the reader's limit
  kTruncated,          // the file ends before the data its header describes
  kNotBmp,             // no "BM" at the start
  kNotWave,            // no "RIFF" and "fmt " where a WAVE file has them
  kUnsupportedFormat,  // a kind of image or sound this runtime does not convert
  kNoScreen,           // sprite images need an open 16-bit screen to be converted to
  kNoSlot,             // a slot number the table cannot have
  kNoMemory,
};

// The result of every load: what went wrong, if anything. It converts to true on success.
struct [[nodiscard]] LoadResult {
  LoadError error = LoadError::kNone;
  constexpr explicit operator bool() const { return error == LoadError::kNone; }
};

// The reason in words, for messages: "file not found", "not a BMP file", "truncated", ...
const char* LoadErrorText(LoadError error);

// Storage modes of a sprite slot.
constexpr int32_t SPRITE_MODE_DEFAULT = 0;
constexpr int32_t SPRITE_MODE_SYSTEM = 1;
constexpr int32_t SPRITE_MODE_BUFFER = 2;
constexpr int32_t SPRITE_MODE_TEXTURE = 4;

// Hands a drawing output to DrawBegin. Kind 7 is a context that DrawEnd gives back through `release`.
struct DrawContext {
  int32_t kind = 0;
  void* window = nullptr;
  Surface* deviceContext = nullptr;  // the surface lines and texts go to
  void (*release)() = nullptr;
  // Surface details of kind 7: memory address, pitch in bytes, width, height, bits per pixel. They
  // describe the surface as a lock that ended at once saw it: the address is no way to read or write
  // its pixels. The back buffer in particular is composed only when something of the runtime reads it;
  // lines and texts reach it through the drawing operations, which it records.
  uintptr_t surfaceMemory = 0;
  int32_t surfacePitch = 0;
  int32_t surfaceWidth = 0;
  int32_t surfaceHeight = 0;
  int32_t surfaceBitsPerPixel = 0;
};

// ---- Screen and window ----
[[nodiscard]] int32_t ScreenInit();
[[nodiscard]] int32_t ScreenOpen(int32_t width, int32_t height, int32_t depth, const char* title);
void ScreenClear(int32_t r, int32_t g, int32_t b);
Surface* ScreenFlip();
void ScreenClose();
void ScreenRelease();
bool MediaWindowCreate();
bool ScreenIsActive();
int32_t ScreenSetRefreshRate(int32_t rate);
void* ScreenWindow();
[[nodiscard]] int32_t ScreenBufferBegin();
void ScreenBufferEnd();
// Switches the open screen between full screen and the desktop window, the frame and the game going on;
// 1 if it shows in the mode asked for afterwards, 0 if it could not switch (or is not open).
int32_t ScreenSetWindowed(bool windowed);
// Whether the open screen is the desktop window rather than full screen.
bool ScreenIsWindowed();

// Chooses where SpriteDrawKeyed and ScreenClear draw: -1 the back buffer, else sprite slot n.
Surface* TargetSelect(int32_t n);
// A drawing context of the back buffer for DrawBegin; none while one is out or the screen is closed.
[[nodiscard]] DrawContext* ScreenDrawContext();
void ScreenDrawContextRelease();

// ---- Sprites ----
// Names are found by the game's path rule (the program folder), whatever the current folder is.
LoadResult SpriteLoad(int32_t n, const char* file);
void SpriteSetColorKey(int32_t n, int32_t r, int32_t g, int32_t b);
void SpriteDrawKeyed(int32_t n, int32_t x, int32_t y);
LoadResult SpriteLoadFile(int32_t n, const char* file, int32_t mode);
LoadResult SpriteLoadBitmap(int32_t n, const uint8_t* bytes, size_t size, int32_t mode);
void SpriteTableGrow(int32_t n);
void SpriteFree(int32_t n);
LoadResult SpriteLoadMemory(int32_t n, const uint8_t* bytes, size_t size, int32_t mode = SPRITE_MODE_DEFAULT);
[[nodiscard]] Surface* SpriteGrab(int32_t n, int32_t x, int32_t y, int32_t w, int32_t h);
[[nodiscard]] Surface* SpriteCopy(int32_t a, int32_t b, int32_t mode);
[[nodiscard]] Surface* SpriteCopy(int32_t a, int32_t b);
[[nodiscard]] Surface* SpriteCreate(int32_t n, int32_t w, int32_t h, int32_t mode = SPRITE_MODE_DEFAULT);
int32_t SpriteWidth(int32_t n);
int32_t SpriteHeight(int32_t n);
int32_t SpriteDepth(int32_t n);
[[nodiscard]] DrawContext* SpriteDrawContext(int32_t n);

// ---- Drawing on the screen ----
void DrawInit();
// The surface the drawing writes to, or none; without one the drawing operations do nothing.
Surface* DrawBegin(DrawContext* context);
void DrawEnd();
void DrawFrontColor(int32_t r, int32_t g, int32_t b);
void DrawBackColor(int32_t r, int32_t g, int32_t b);
void DrawMoveTo(int32_t x, int32_t y);
void DrawString(std::string_view text);
// Opens the font that DrawString draws in; false, with the reason in `why`, when no usable font is found.
[[nodiscard]] bool DrawFontOpen(std::string* why);
void DrawLine(int32_t x, int32_t y, int32_t dx, int32_t dy);
void DrawLineColor(int32_t x, int32_t y, int32_t dx, int32_t dy, uint32_t colour);

// ---- Keyboard ----
[[nodiscard]] int32_t KeyboardInit();
// 0 while the window is in the background: every key then reads as up. A key pressed since the poll
// before is down in the new snapshot even if it was let go meanwhile (and up in the next, unless held).
int32_t KeyboardPoll();
int32_t KeyDown(int32_t code);
// Whether `code` (0 to 255) went down for the last poll: down in its snapshot and either up in the
// one before or pressed again since it (let go and pressed between two polls). A key that acts on its
// press asks this: held over many polls it acts once, pressed twice between two polls it acts again.
int32_t KeyWentDown(int32_t code);
// Whether `code` (0 to 255) went down since the last KeyboardPoll, asked of the keyboard now without a
// new snapshot, so the next poll still sees the press: for a long sequence that answers a key before it
// ends. 0 while the window is in the background.
int32_t KeyPressedSincePoll(int32_t code);
// Whether a game controller is plugged in (its buttons read as keys), as of the last KeyboardPoll.
int32_t GamepadConnected();

// ---- Mouse ----
// The buttons, as MouseDown and MouseClicked name them.
constexpr int32_t MOUSE_LEFT = 1;
constexpr int32_t MOUSE_RIGHT = 2;
// Takes a snapshot of the buttons and of the pointer's place on the frame, as KeyboardPoll does of the
// keys. 0 while the window is in the background: the snapshot stays as it was, and nothing is clicked.
int32_t MousePoll();
// Whether `button` was down at the last poll, or pressed since the poll before.
int32_t MouseDown(int32_t button);
// Whether `button` was clicked at the last poll: pressed since the poll before (also when let go
// again meanwhile), or down at the last poll and up at the one before it.
int32_t MouseClicked(int32_t button);
// The frame pixel under the pointer at the last poll; false (and nothing written) when the pointer
// was not over the picture: outside the window, or on the bars around the picture.
bool MousePosition(int32_t* x, int32_t* y);
// The frame pixel the last poll's click of `button` was made on: where it first went down since the
// poll before (the pointer may have moved on since), or for a click the poll found held where the
// pointer was then. False (and nothing written) without a click or off the picture.
bool MouseClickPosition(int32_t button, int32_t* x, int32_t* y);

// ---- Sound ----
[[nodiscard]] int32_t SoundInit();
// A failed load leaves the slot as it was. Names are found as SpriteLoad finds them.
LoadResult SoundLoad(int32_t n, const char* file);
LoadResult SoundLoadImage(int32_t n, const uint8_t* image, size_t size);
void SoundPlay(int32_t n, int32_t loop);
void SoundPlayOnce(int32_t n);
void SoundFree(int32_t n);
void SoundEnd();
// While muted, SoundPlay plays nothing; the sounds stay loaded. Not muted at start.
void SoundSetMuted(bool muted);
bool SoundMuted();

// ---- Runtime services ----
void FileInit();
void RandomInit();
void RandomSeed(uint32_t seed);
int32_t RandomInt(int32_t max);
std::string IntToText(int32_t value);
int32_t TextToInt(std::string_view text);
// The strict reading of a decimal number that our own files, scripts and command lines share (the game's
// TextToInt keeps its own rule): one or more digits, leading zeros allowed, after a '-' only where `min`
// is below 0; no '+', no spaces, nothing else. A number outside [min, max], however many digits it has,
// is out of range. `value` is set only when the text is a number in range.
enum class DecimalFault { kNone, kNotANumber, kOutOfRange };
DecimalFault ReadDecimal(std::string_view text, int64_t min, int64_t max, int64_t* value);
[[nodiscard]] intptr_t FileCreate(int32_t f, const char* name);
[[nodiscard]] intptr_t FileOpenRead(int32_t f, const char* name);
void FileWriteLine(std::string_view text);
std::string FileReadLine();
void FileClose(int32_t f);
// Blocks for `ms`; a close request from the desktop is answered at least every 100 ms meanwhile.
void DelayMs(int32_t ms);
// What the program does when the desktop asks it to close (the window's close button, Alt+F4). The
// runtime calls `handler` from ScreenFlip and DelayMs once a close has been asked for; it may end the
// program, or return to let the work under way go on, and is called again at the next flip or delay.
// Without a handler a close request is ignored.
void OnCloseRequest(std::function<void()> handler);
// Calls the close handler if the desktop has asked to close.
void HonourCloseRequest();
// Milliseconds on the runtime's clock; the game uses it to time on-screen notices.
uint32_t TimerMs();
int32_t ShowMessage(const char* caption, const char* text, uint32_t flags);
// Releases sound and screen and ends the process. Exit code 0 is the normal end.
[[noreturn]] void ProgramEnd(int exitCode = 0);
// The folder of the running program, ending with '/'. Every file name of the game is found there.
const std::string& ProgramFolder();

// Whole files for the save game: a file is replaced only by a complete, flushed new one.
// Reads all of the file into `bytes` without ever waiting: anything but a regular file is refused, and so
// is a file longer than `limit`. On failure `bytes` is empty.
LoadResult FileReadAll(const char* name, size_t limit, std::string* bytes);
// Creates a new file with a name of its own beside `name` for writing under file number f, made current;
// 0 on failure, also when `name` exists and may not be written. Write it with FileWriteLine, then FileCommit.
[[nodiscard]] intptr_t FileCreateTemp(int32_t f, const char* name);
// Whether a write to file f has failed since it was created or opened.
bool FileWriteFailed(int32_t f);
// Turns file f of FileCreateTemp into `name`: 1 if every write succeeded and it was flushed to disk,
// closed and renamed over `name`, and the folder flushed after the rename. Otherwise 0: it is removed
// and `name` stays exactly as it was, unless only the folder's flush failed (the new file is in place
// but may not outlast a power cut). The new file has the permissions of the one it replaces.
[[nodiscard]] int32_t FileCommit(int32_t f, const char* name);
// Why the last FileCreateTemp, FileCommit or FileReadAll failed, in the system's words where it has them
// ("Permission denied", "renaming it: Is a directory", "a FIFO, not a regular file"); empty after one
// that succeeded.
const std::string& FileFailureReason();
// Where the player's file `name` (the save, the best level) is kept, by the path rule that FileCreateTemp
// and FileReadAll follow; empty when there is no such place (an installed game without a home).
std::string FilePlayerPath(const char* name);
// Removes the files FileCreateTemp made beside `name` that were never committed because their program
// ended (a crash during a save). Files of this program still running elsewhere stay: it may be saving.
void FileRemoveStaleTemps(const char* name);

// The player's settings file: a few lines of the game's own, kept beside the save in a build folder and
// in $XDG_CONFIG_HOME/kolorundell/ (by default ~/.config/kolorundell/) for an installed game.
// Reads all of it as FileReadAll reads a file; kNotFound also when there is no place for it.
LoadResult SettingsReadAll(size_t limit, std::string* bytes);
// Replaces the settings file by one holding exactly `text`, as FileCommit replaces a save (a new file
// beside it, flushed, renamed over it), making its folder first; 1 on success, else 0 and the file stays.
[[nodiscard]] int32_t SettingsWrite(std::string_view text);
// Where the settings file is kept; empty when there is no such place (an installed game without a home).
std::string SettingsPath();
