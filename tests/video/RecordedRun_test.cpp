// A recorded offscreen run, read back with FFmpeg as a player's video app
// would: H.264 at the game's size and 30 frames a second, the game's sound,
// the title and best score in the file, a thumbnail beside it.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/TempDir.h"
#include "support/RunGame.h"

namespace {

std::string Tag(AVFormatContext* f, const char* key) {
  const AVDictionaryEntry* e = av_dict_get(f->metadata, key, nullptr, 0);
  // A missing tag becomes an empty string, so the comparison fails with readable output instead of
  // building a string from null.
  return e ? e->value : "";
}

// Root mean square of the decoded sound, 0..1.
double SoundLevel(const std::string& file) {
  AVFormatContext* f = nullptr;
  // A file that cannot be opened gives -1, which fails the caller's check for more than 0.01 just
  // as silence does.
  if (avformat_open_input(&f, file.c_str(), nullptr, nullptr) < 0) return -1.0;
  avformat_find_stream_info(f, nullptr);
  const int s = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  double sum = 0.0;
  long long n = 0;
  if (s >= 0) {
    const AVCodec* codec = avcodec_find_decoder(f->streams[s]->codecpar->codec_id);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(c, f->streams[s]->codecpar);
    avcodec_open2(c, codec, nullptr);
    AVPacket* p = av_packet_alloc();
    AVFrame* fr = av_frame_alloc();
    while (av_read_frame(f, p) >= 0) {
      // Packets of other streams are passed over. One audio packet may yield no frame or several,
      // hence the inner loop.
      if (p->stream_index == s && avcodec_send_packet(c, p) >= 0)
        while (avcodec_receive_frame(c, fr) >= 0)
          for (int i = 0; i < fr->nb_samples; ++i) {
            // FFmpeg's own AAC decoder gives planar floats, so data[0] is the first channel and
            // the level is measured on that channel alone.
            const float v = reinterpret_cast<const float*>(fr->data[0])[i];
            sum += static_cast<double>(v) * v;
            ++n;
          }
      av_packet_unref(p);
    }
    av_frame_free(&fr);
    av_packet_free(&p);
    avcodec_free_context(&c);
  }
  avformat_close_input(&f);
  // Without an audio stream or samples n stays 0, and the division is avoided.
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

TEST(RecordedRun, AutopilotRunOffscreenMakesAPlayableMp4WithSoundAndMetadata) {
#ifndef ZEM_HAVE_BACKENDS
  GTEST_SKIP() << "no renderer in this build";
#endif
  ASSERT_TRUE(test_support::GameBuilt());
  TempDir dir;
  const std::string videos = dir.File("videos");
  // Closing the offscreen window unloads Mesa's driver, whose own blocks then
  // look leaked to LeakSanitizer in a sanitizer build; they are not the game's.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Copied before setenv, which may make the pointer from getenv invalid.
  const std::string keptAsan = asan ? asan : "";
  // The game is a child process and inherits the environment, so this has to be set before
  // RunGame.
  setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
  const test_support::GameRun run = test_support::RunGame(
      "--autopilot --no-guide --seed 7 --seconds 12 --size 320x480 --record-video 3 --data-dir '" + dir.File("data") +
          "' --video-dir '" + videos + "'",
      true);
  // Put back before the first assertion on the run, because a failed ASSERT leaves the test at
  // once and would skip it.
  if (asan)
    setenv("ASAN_OPTIONS", keptAsan.c_str(), 1);
  else
    unsetenv("ASAN_OPTIONS");
  ASSERT_EQ(run.status, 0) << run.out;
  std::string mp4, png;
  for (const auto& e : std::filesystem::directory_iterator(videos)) {
    if (e.path().extension() == ".mp4") mp4 = e.path().string();
    if (e.path().extension() == ".png") png = e.path().string();
  }
  ASSERT_FALSE(mp4.empty()) << run.out;
  EXPECT_NE(run.out.find("video of the run: " + mp4), std::string::npos) << run.out;
  // Four characters are the length of ".mp4": "a.mp4" must have "a.png" as its partner.
  EXPECT_EQ(png, mp4.substr(0, mp4.size() - 4) + ".png") << "the thumbnail sits beside the video";

  AVFormatContext* f = nullptr;
  ASSERT_GE(avformat_open_input(&f, mp4.c_str(), nullptr, nullptr), 0);
  ASSERT_GE(avformat_find_stream_info(f, nullptr), 0);
  EXPECT_EQ(Tag(f, "name"), "Zembrick - Multiplayer Runner");
  EXPECT_EQ(Tag(f, "score"), "100") << "the best score of a fresh profile";
  const int v = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  ASSERT_GE(v, 0);
  const AVCodecParameters* vp = f->streams[v]->codecpar;
  EXPECT_EQ(vp->codec_id, AV_CODEC_ID_H264);
  EXPECT_EQ(vp->width, 320);
  EXPECT_EQ(vp->height, 480);
  int frames = 0;
  // The lowest value lets any real first timestamp count as rising. FFmpeg marks a missing
  // timestamp with this same number, so a first packet without one fails the check.
  int64_t lastPts = INT64_MIN;
  bool rising = true;
  AVPacket* p = av_packet_alloc();
  while (av_read_frame(f, p) >= 0) {
    if (p->stream_index == v) {
      ++frames;
      // Decoding time is compared, not display time: packets are read in decoding order, and
      // display times may step back when frames are reordered.
      if (p->dts <= lastPts) rising = false;
      lastPts = p->dts;
    }
    av_packet_unref(p);
  }
  av_packet_free(&p);
  EXPECT_EQ(frames, 90) << "three seconds at 30 frames a second";
  EXPECT_TRUE(rising);
  const int a = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  ASSERT_GE(a, 0) << "the game's sound is a track of its own";
  EXPECT_EQ(f->streams[a]->codecpar->codec_id, AV_CODEC_ID_AAC);
  // The container's duration is in units of 1/AV_TIME_BASE second, so 3000000 becomes 3.0; 2.9 to
  // 3.1 passes.
  EXPECT_NEAR(static_cast<double>(f->duration) / AV_TIME_BASE, 3.0, 0.1);
  avformat_close_input(&f);
  EXPECT_GT(SoundLevel(mp4), 0.01) << "the run's music and sounds are heard";
}

}  // namespace
