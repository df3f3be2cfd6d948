// Test support: builds WAVE file images byte by byte, well-formed or broken on purpose.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct WavLayout {
  std::string riff = "RIFF";
  std::string form = "WAVE";
  std::string fmtId = "fmt ";
  uint16_t formatTag = 1;
  uint16_t channels = 1;
  uint32_t samplesPerSec = 22050;
  uint16_t bitsPerSample = 16;
  // Bytes of the format chunk's content actually written: below 16 the record is cut short,
  // above 16 the record is followed by cbSize (0) and zero padding.
  uint32_t formatBytes = 16;
  std::optional<uint32_t> formatSizeField;  // the F written at 16; default formatBytes
  std::string dataId = "data";
  std::vector<uint8_t> samples = {1, 2, 3, 4, 5, 6, 7, 8};
  std::optional<uint32_t> dataSizeField;  // the D written; default samples.size()
  std::vector<uint8_t> trailer;           // bytes after the sample data
};

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

inline void PutId(std::vector<uint8_t>& out, const std::string& id) {
  for (size_t i = 0; i < 4; ++i) out.push_back(i < id.size() ? uint8_t(id[i]) : uint8_t(' '));
}

inline std::vector<uint8_t> MakeWav(const WavLayout& s) {
  std::vector<uint8_t> out;
  PutId(out, s.riff);
  PutLe(out, 0, 4);  // patched below
  PutId(out, s.form);
  PutId(out, s.fmtId);
  PutLe(out, s.formatSizeField.value_or(s.formatBytes), 4);
  const uint16_t blockAlign = uint16_t(s.channels * (s.bitsPerSample / 8));
  std::vector<uint8_t> record;
  PutLe(record, s.formatTag, 2);
  PutLe(record, s.channels, 2);
  PutLe(record, s.samplesPerSec, 4);
  PutLe(record, s.samplesPerSec * blockAlign, 4);
  PutLe(record, blockAlign, 2);
  PutLe(record, s.bitsPerSample, 2);
  record.resize(s.formatBytes, 0);
  out.insert(out.end(), record.begin(), record.end());
  PutId(out, s.dataId);
  PutLe(out, s.dataSizeField.value_or(uint32_t(s.samples.size())), 4);
  out.insert(out.end(), s.samples.begin(), s.samples.end());
  out.insert(out.end(), s.trailer.begin(), s.trailer.end());
  const uint32_t riffSize = uint32_t(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[size_t(4 + i)] = uint8_t(riffSize >> (8 * i));
  return out;
}

}  // namespace test_support
