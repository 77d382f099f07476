/*
 * Decodes OGG Vorbis files into mono float clips and installs a clip source that turns a clip name
 * into a file path in one folder. The source keeps its own copy of the folder name and returns
 * false when the file is missing or cannot be decoded.
 */
#include "platform/SoundFiles.h"

#include <cstdlib>
#include <filesystem>

#include "engine/sound/SoundDevice.h"

// The decoder's own code, compiled here once; as a system header its
// warnings stay out of ours.
#include <stb/stb_vorbis.h>

namespace platform {

bool LoadOggClip(const std::string& path, engine::AudioClip& out) {
  out.samples.clear();
  int channels = 0, rate = 0;
  short* pcm = nullptr;
  const int frames = stb_vorbis_decode_filename(path.c_str(), &channels, &rate, &pcm);
  if (frames <= 0 || channels <= 0 || rate <= 0 || !pcm) {
    std::free(pcm);
    return false;
  }
  out.sampleRate = rate;
  out.samples.resize(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    // Summed as int because two shorts added together can exceed 16 bits. Stereo samples 16384 and
    // 0 give 16384 / 65536 = 0.25.
    int sum = 0;
    for (int c = 0; c < channels; ++c)
      sum += pcm[static_cast<size_t>(i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
    out.samples[static_cast<size_t>(i)] = static_cast<float>(sum) / (32768.0f * static_cast<float>(channels));
  }
  std::free(pcm);
  return true;
}

void UseSoundFolder(const std::string& folder) {
  engine::Sound::SetClipSource([folder](const std::string& name, engine::AudioClip& out) {
    const std::string file = folder + "/" + name + ".ogg";
    std::error_code ec;
    return std::filesystem::exists(file, ec) && LoadOggClip(file, out);
  });
}

}  // namespace platform
