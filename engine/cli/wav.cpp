#include "wav.h"

#include <cstring>
#include <string>

#include "vesmo/bytes.h"

namespace velora::vesmo::cli {

Result<std::vector<float>> read_pcm16_wav(std::span<const uint8_t> file) {
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
      std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
    return fail("not a WAV file");
  }
  bool have_format = false;
  std::size_t pos = 12;
  while (pos + 8 <= file.size()) {
    const uint32_t size = read_u32(file, pos + 4);
    const std::size_t body = pos + 8;
    if (size > file.size() - body) return fail("truncated WAV chunk");
    if (std::memcmp(file.data() + pos, "fmt ", 4) == 0) {
      if (size < 16) return fail("short WAV format chunk");
      const uint16_t format = read_u16(file, body);
      const uint16_t channels = read_u16(file, body + 2);
      const uint32_t rate = read_u32(file, body + 4);
      const uint16_t bits = read_u16(file, body + 14);
      if (format != 1 || channels != 1 || rate != 16000 || bits != 16) {
        return fail("expected 16 kHz mono 16-bit PCM, got format " + std::to_string(format) + ", " +
                    std::to_string(channels) + " channel(s), " + std::to_string(rate) + " Hz, " +
                    std::to_string(bits) + " bits");
      }
      have_format = true;
    } else if (std::memcmp(file.data() + pos, "data", 4) == 0) {
      if (!have_format) return fail("WAV data before its format");
      std::vector<float> samples(size / 2);
      for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] =
            static_cast<float>(static_cast<int16_t>(read_u16(file, body + 2 * i))) / 32768.0f;
      }
      return samples;
    }
    pos = body + size + (size & 1);  // chunks are padded to even sizes
  }
  return fail("WAV file without data");
}

}  // namespace velora::vesmo::cli
