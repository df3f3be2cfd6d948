// The picture of a message box: caption strip, wrapped text and OK button, drawn at the display's scale.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace message_box {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // XRGB8888, rows `width` pixels apart
  Rect okButton;                 // where a click answers the box
};

// The scale at which the game's 800 x 600 picture fills a screen of `screenW` x `screenH` with its
// aspect kept: the box grows with the display as the picture does.
double ScaleFor(int screenW, int screenH);

// The text's lines, none wider than `maxWidth` by `width`: each line break of the text starts a line,
// and words move to the next line where they would not fit; a word wider than a line is cut.
std::vector<std::string> WrapLines(std::string_view text, int maxWidth,
                                   const std::function<int(std::string_view)>& width);

// Lays out and draws the box at `scale` (1 on an 800 x 600 screen), no wider than `maxWidth` pixels;
// false if the font cannot be opened.
bool Draw(std::string_view captionUtf8, std::string_view textUtf8, double scale, int maxWidth, Picture* out);

}  // namespace message_box
