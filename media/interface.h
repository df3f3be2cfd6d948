// The operations through which the game reaches screen, sprites, drawing, keyboard, sound and services.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Opaque runtime records. The game only passes them back to the runtime.
struct Surface;      // a sprite image, a memory block or the back buffer
struct SoundBuffer;  // one loaded sound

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
  // Surface details of kind 7: memory address, pitch in bytes, width, height, bits per pixel.
  uintptr_t surfaceMemory = 0;
  int32_t surfacePitch = 0;
  int32_t surfaceWidth = 0;
  int32_t surfaceHeight = 0;
  int32_t surfaceBitsPerPixel = 0;
};

// ---- Screen and window ----
int32_t ScreenInit();
int32_t ScreenOpen(int32_t width, int32_t height, int32_t depth, const char* title);
void ScreenClear(int32_t r, int32_t g, int32_t b);
Surface* ScreenFlip();
void ScreenClose();
void ScreenRelease();
bool MediaWindowCreate();
bool ScreenIsActive();
int32_t ScreenSetRefreshRate(int32_t rate);
void* ScreenWindow();
int32_t ScreenBufferBegin();
void ScreenBufferEnd();

// ---- Sprites ----
int32_t SpriteLoad(int32_t n, const char* file);
void SpriteSetColorKey(int32_t n, int32_t r, int32_t g, int32_t b);
void SpriteDrawKeyed(int32_t n, int32_t x, int32_t y);
int32_t SpriteLoadFile(int32_t n, const char* file, int32_t mode);
Surface* SpriteLoadBitmap(int32_t n, const uint8_t* bytes, size_t size, int32_t mode, const char* name);
void SpriteTableGrow(int32_t n);
void SpriteFree(int32_t n);
Surface* TargetSelect(int32_t n);
Surface* SpriteLoadMemory(int32_t n, const uint8_t* bytes, size_t size, int32_t mode = SPRITE_MODE_DEFAULT);
Surface* SpriteGrab(int32_t n, int32_t x, int32_t y, int32_t w, int32_t h);
Surface* SpriteCopy(int32_t a, int32_t b, int32_t mode);
Surface* SpriteCopy(int32_t a, int32_t b);
Surface* SpriteCreate(int32_t n, int32_t w, int32_t h, int32_t mode = SPRITE_MODE_DEFAULT);
int32_t SpriteWidth(int32_t n);
int32_t SpriteHeight(int32_t n);
int32_t SpriteDepth(int32_t n);
DrawContext* SpriteDrawContext(int32_t n);

// ---- Drawing on the screen ----
void DrawInit();
DrawContext* ScreenDrawContext();
void ScreenDrawContextRelease();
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
int32_t KeyboardInit();
int32_t KeyboardPoll();
int32_t KeyDown(int32_t code);

// ---- Sound ----
int32_t SoundInit();
SoundBuffer* SoundLoad(int32_t n, const char* file);
SoundBuffer* SoundLoadImage(int32_t n, const uint8_t* image, size_t size);
void SoundPlay(int32_t n, int32_t loop);
void SoundPlayOnce(int32_t n);
void SoundFree(int32_t n);
void SoundEnd();

// ---- Runtime services ----
void FileInit();
void RandomInit();
void RandomSeed(uint32_t seed);
int32_t RandomInt(int32_t max);
std::string IntToText(int32_t value);
int32_t TextToInt(std::string_view text);
intptr_t FileCreate(int32_t f, const char* name);
intptr_t FileOpenRead(int32_t f, const char* name);
void FileWriteLine(std::string_view text);
std::string FileReadLine();
void FileClose(int32_t f);
void DelayMs(int32_t ms);
// Milliseconds on the runtime's clock; the game uses it to time on-screen notices.
uint32_t TimerMs();
int32_t ShowMessage(const char* caption, const char* text, uint32_t flags);
// Releases sound and screen and ends the process. Exit code 0 is the normal end.
[[noreturn]] void ProgramEnd(int exitCode = 0);
// The folder of the running program, ending with '/'.
const std::string& ProgramFolder();

// -- Whole files for the save game: a file is replaced only by a complete, flushed new one --
// Results of FileReadAll.
constexpr int32_t FILE_READ_OK = 1;
constexpr int32_t FILE_READ_MISSING = 0;     // no such file, or its folder is missing
constexpr int32_t FILE_READ_FAILED = -1;     // not a plain file (a folder, say), or a read error
constexpr int32_t FILE_READ_TOO_LARGE = -2;  // longer than the limit
// Reads all of the file into `bytes` through file number f and closes it again.
int32_t FileReadAll(int32_t f, const char* name, size_t limit, std::string* bytes);
// Creates a new file with a name of its own beside `name` for writing under file number f, made current;
// 0 on failure, also when `name` exists and may not be written. Write it with FileWriteLine, then FileCommit.
intptr_t FileCreateTemp(int32_t f, const char* name);
// Whether a write to file f has failed since it was created or opened.
bool FileWriteFailed(int32_t f);
// Turns file f of FileCreateTemp into `name`: 1 if every write succeeded and it was flushed to disk,
// closed and renamed over `name`. Otherwise 0: it is removed and `name` stays exactly as it was.
int32_t FileCommit(int32_t f, const char* name);
// Removes the files FileCreateTemp made beside `name` that were never committed because their program
// ended (a crash during a save). Files of this program still running elsewhere stay: it may be saving.
void FileRemoveStaleTemps(const char* name);
// -- end of the save game's file operations --
