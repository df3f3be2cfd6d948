// The headless platform's shots: frames written as BMP files at the virtual times asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Writes an RGB565 frame as an uncompressed bottom-up 24-bit BMP.
bool WriteFrameBmp(const std::string& path, const std::vector<uint16_t>& pixels, int width, int height);

// The shots asked for and not yet written.
class PendingShots {
 public:
  void Add(uint32_t ms, const std::string& path) { shots_.push_back({ms, path}); }
  // Writes `frame` as every pending shot of a time before `ms`. False with what could not be written
  // in `failure` when a file cannot be written; the shots not yet reached stay pending.
  bool WriteBefore(uint32_t ms, const std::vector<uint16_t>& frame, int width, int height, std::string* failure);
  void Clear() { shots_.clear(); }

 private:
  struct Shot {
    uint32_t ms;
    std::string path;
  };
  std::vector<Shot> shots_;
};

}  // namespace platform
