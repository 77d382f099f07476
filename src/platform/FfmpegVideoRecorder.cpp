/*
 * Records the game's picture and sound into an MP4 file on a worker thread. The caller asks
 * WantsFrame whether a frame is due, then hands over its pixels or reports the capture as lost;
 * each request keeps a timestamp until then. Frames and sound pass through a mutex-guarded Session
 * to Run, which opens the file at the first frame, encodes, makes the thumbnail and finishes the
 * file once told to end and the queue is empty. Poll joins the finished worker and starts a second
 * thread that copies the file when metadata changed too late.
 */
#include "platform/FfmpegVideoRecorder.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "engine/core/Log.h"
#include "platform/Spawn.h"

namespace platform {

namespace {

constexpr int kSampleRate = 44100;
// Two seconds of sound may wait for the encoder; more is dropped.
constexpr size_t kAudioCapacity = kSampleRate * 2 * 2;

std::string AvError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

// libx264 is asked for by name because the "preset" and "crf" settings used when opening are its
// options; another H.264 encoder is the fallback.
const AVCodec* VideoEncoder() {
  if (const AVCodec* c = avcodec_find_encoder_by_name("libx264")) return c;
  return avcodec_find_encoder(AV_CODEC_ID_H264);
}

// One encoder with its stream in the file.
struct Track {
  AVCodecContext* ctx = nullptr;
  // Belongs to the format context, which frees it; the destructor therefore releases just the
  // frame and the encoder.
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  ~Track() {
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
  }
};

// Writes what the encoder has ready (all of it after a flush).
bool Drain(AVFormatContext* fmt, Track& t, AVPacket* pkt, std::string& error) {
  for (;;) {
    const int r = avcodec_receive_packet(t.ctx, pkt);
    // EAGAIN means the encoder wants more input before it gives another packet, and EOF that a
    // flush is complete. Both are the normal way out of the loop.
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) {
      error = "encoding failed: " + AvError(r);
      return false;
    }
    // The encoder counts in its own time base, while the muxer may have chosen another for the
    // stream when the header was written. With 1/30 and 1/15360, timestamp 30 becomes 15360: one
    // second in both.
    av_packet_rescale_ts(pkt, t.ctx->time_base, t.stream->time_base);
    pkt->stream_index = t.stream->index;
    // This call takes over the packet's contents and leaves it blank, so the same pkt serves the
    // next round without an unref.
    const int w = av_interleaved_write_frame(fmt, pkt);
    if (w < 0) {
      error = "writing failed: " + AvError(w);
      return false;
    }
  }
}

// A null frame starts the flush, after which Drain collects all delayed packets. Draining after
// each frame keeps the encoder ready to accept the next one.
bool Encode(AVFormatContext* fmt, Track& t, AVFrame* frame, AVPacket* pkt, std::string& error) {
  const int r = avcodec_send_frame(t.ctx, frame);
  if (r < 0 && r != AVERROR_EOF) {
    error = "encoding failed: " + AvError(r);
    return false;
  }
  return Drain(fmt, t, pkt, error);
}

void SetMetadataOf(AVFormatContext* fmt, const std::map<std::string, std::string>& metadata) {
  for (const auto& [k, v] : metadata) av_dict_set(&fmt->metadata, k.c_str(), v.c_str(), 0);
}

// A PNG file of RGBA pixels, through FFmpeg's own PNG encoder.
bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
  if (!codec) return false;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  AVFrame* f = av_frame_alloc();
  AVPacket* p = av_packet_alloc();
  bool ok = false;
  c->width = w;
  c->height = h;
  c->pix_fmt = AV_PIX_FMT_RGBA;
  c->time_base = {1, 1};
  if (avcodec_open2(c, codec, nullptr) >= 0) {
    f->format = AV_PIX_FMT_RGBA;
    f->width = w;
    f->height = h;
    if (av_frame_get_buffer(f, 0) >= 0) {
      // Copied row by row because FFmpeg may pad its rows: linesize can be larger than w * 4.
      for (int y = 0; y < h; ++y)
        std::copy_n(rgba.data() + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4,
                    f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0]);
      // The null frame tells the encoder that no more input follows, so it must give out the
      // single picture even if it would otherwise hold it back.
      if (avcodec_send_frame(c, f) >= 0 && avcodec_send_frame(c, nullptr) >= 0 && avcodec_receive_packet(c, p) >= 0) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(p->data), p->size);
        ok = static_cast<bool>(out);
      }
    }
  }
  av_packet_free(&p);
  av_frame_free(&f);
  avcodec_free_context(&c);
  return ok;
}

// Copies the streams of `file` into a new file with `metadata` added, then
// puts it in the old one's place (a rename, so the video never disappears).
bool RewriteWithMetadata(const std::string& file, const std::map<std::string, std::string>& metadata,
                         std::string& error) {
  // Beside the original, so that the closing rename stays within one file system and replaces the
  // video in one step.
  const std::string tmp = file + ".part";
  AVFormatContext* in = nullptr;
  AVFormatContext* out = nullptr;
  AVPacket* pkt = av_packet_alloc();
  bool ok = false;
  int r = avformat_open_input(&in, file.c_str(), nullptr, nullptr);
  if (r < 0) {
    error = "cannot read " + file + ": " + AvError(r);
  } else if ((r = avformat_find_stream_info(in, nullptr)) < 0 ||
             (r = avformat_alloc_output_context2(&out, nullptr, "mp4", tmp.c_str())) < 0) {
    error = "cannot copy " + file + ": " + AvError(r);
  } else {
    // The old values go in first; a key that is also in `metadata` is then overwritten, and the
    // rest survive the copy.
    av_dict_copy(&out->metadata, in->metadata, 0);
    SetMetadataOf(out, metadata);
    bool streams = true;
    for (unsigned i = 0; i < in->nb_streams && streams; ++i) {
      AVStream* s = avformat_new_stream(out, nullptr);
      streams = s && avcodec_parameters_copy(s->codecpar, in->streams[i]->codecpar) >= 0;
      if (streams) {
        // Zero lets the MP4 muxer pick its own tag instead of inheriting the one from the input.
        s->codecpar->codec_tag = 0;
        s->time_base = in->streams[i]->time_base;
      }
    }
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "movflags", "+faststart+use_metadata_tags", 0);
    if (streams && (r = avio_open(&out->pb, tmp.c_str(), AVIO_FLAG_WRITE)) >= 0 &&
        (r = avformat_write_header(out, &opts)) >= 0) {
      ok = true;
      while (ok && av_read_frame(in, pkt) >= 0) {
        AVStream* is = in->streams[pkt->stream_index];
        AVStream* os = out->streams[pkt->stream_index];
        // The output time base is read here, after the header, because writing the header may have
        // changed it.
        av_packet_rescale_ts(pkt, is->time_base, os->time_base);
        pkt->pos = -1;
        ok = av_interleaved_write_frame(out, pkt) >= 0;
        av_packet_unref(pkt);
      }
      // The trailer call stands first in the condition, so it runs after a failed packet too; an
      // earlier failure still keeps ok false.
      ok = av_write_trailer(out) >= 0 && ok;
    }
    av_dict_free(&opts);
    if (!ok) error = "cannot rewrite " + file + (r < 0 ? ": " + AvError(r) : "");
  }
  if (out && out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  avformat_close_input(&in);
  av_packet_free(&pkt);
  std::error_code ec;
  // Reached with the output already closed. On failure the temporary file is removed and the
  // original video stays as it was.
  if (ok) std::filesystem::rename(tmp, file, ec);
  if (!ok || ec) {
    std::filesystem::remove(tmp, ec);
    if (ok) error = "cannot replace " + file;
    return false;
  }
  return true;
}

}  // namespace

// ---- the videos folder

std::string DefaultVideoFolder(const std::string& dataDir) {
  std::string dir;
  // A fixed command line: nothing from outside reaches the shell.
  if (FILE* p = popen("xdg-user-dir VIDEOS 2>/dev/null", "r")) {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) dir += buf;
    pclose(p);
  }
  while (!dir.empty() && (dir.back() == '\n' || dir.back() == '\r')) dir.pop_back();
  // xdg-user-dir answers the home folder itself when no videos folder is set.
  const char* home = std::getenv("HOME");
  // The comparison looks at the folders themselves, not their spelling, so a trailing slash or a
  // link to the home folder is recognised. If it cannot be made it counts as different, and the
  // answer is used.
  std::error_code ec;
  const bool usable = !dir.empty() && dir.front() == '/' && !(home && std::filesystem::equivalent(dir, home, ec));
  return usable ? dir + "/Zembrick" : dataDir + "/videos";
}

// ---- one recording

struct FfmpegVideoRecorder::Session {
  struct Item {
    int buffer;  // a pooled buffer, top row first; -1: `shared`
    int width, height;
    int64_t pts;
    const uint8_t* shared = nullptr;  // pixels the caller keeps until `released`
    int stride = 0;                   // of `shared`; negative when bottom up
    std::shared_ptr<std::atomic<bool>> released;
  };

  std::string file, thumbFile;
  int fps = 30, thumbWidth = 320;
  // Guards what both threads change: the queue, the free list, the sound, the flags, the metadata
  // and the result. Pixels in `buffers` are not covered: a buffer belongs to whichever side holds
  // its index, and the outer vector keeps its size once the worker runs.
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::vector<uint8_t>> buffers;
  std::vector<int> freeBuffers;
  std::vector<Item> queue;
  std::vector<float> audio;  // interleaved stereo waiting for the worker
  bool ending = false;
  bool thumbWanted = true;
  std::map<std::string, std::string> metadata;
  RecordedVideo result;
  // Set at the very end of Run and atomic, so the main thread can test it without the lock.
  std::atomic<bool> done{false};
  std::thread worker;

  void Run();
  void Finish(const std::string& error) {
    std::lock_guard lock(m);
    result.error = error;
    result.finished = error.empty();
    done = true;
  }
};

// The worker's whole life: each pass takes at most one frame and all waiting sound under the lock,
// then converts and encodes without it, so the game is not held up by the encoder. The first error
// stops encoding, but the loop keeps taking frames to hand their memory back until the end is
// signalled.
void FfmpegVideoRecorder::Session::Run() {
  AVFormatContext* fmt = nullptr;
  Track video, sound;
  SwsContext* sws = nullptr;
  SwsContext* thumbSws = nullptr;
  AVPacket* pkt = av_packet_alloc();
  std::vector<float> pending;  // sound not yet in an encoder frame
  int64_t audioPts = 0;
  int64_t frames = 0;
  std::string error;
  int srcW = 0, srcH = 0;

  // Called at the first frame, since the size is not known earlier. Each failure sets `error`
  // through the comma expression and returns false; whatever was allocated by then is freed at the
  // end of Run.
  auto open = [&](int w, int h) -> bool {
    int r = avformat_alloc_output_context2(&fmt, nullptr, "mp4", file.c_str());
    if (r < 0 || !fmt) return error = "no MP4 writer: " + AvError(r), false;
    const AVCodec* vc = VideoEncoder();
    const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!vc || !ac) return error = "no H.264 or AAC encoder", false;
    video.ctx = avcodec_alloc_context3(vc);
    video.ctx->width = w;
    video.ctx->height = h;
    video.ctx->time_base = {1, fps};
    video.ctx->framerate = {fps, 1};
    video.ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    // At most two seconds between key frames, 60 frames at 30 fps, which bounds how far a player
    // must decode after a seek.
    video.ctx->gop_size = fps * 2;
    // A few threads: the game's own renderer needs the rest of the cores.
    video.ctx->thread_count = static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2u, 1u, 4u));
    // MP4 keeps the encoder's setup data in the file header rather than in the stream, so the flag
    // must be set before the encoder is opened.
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER) video.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* vopts = nullptr;
    av_dict_set(&vopts, "preset", "superfast", 0);
    av_dict_set(&vopts, "crf", "23", 0);
    // Options the encoder does not know are left in the dictionary instead of failing the call, so
    // a fallback encoder opens as well.
    r = avcodec_open2(video.ctx, vc, &vopts);
    av_dict_free(&vopts);
    if (r < 0) return error = "cannot open the H.264 encoder: " + AvError(r), false;
    sound.ctx = avcodec_alloc_context3(ac);
    sound.ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    sound.ctx->sample_rate = kSampleRate;
    av_channel_layout_default(&sound.ctx->ch_layout, 2);
    sound.ctx->bit_rate = 128000;
    sound.ctx->time_base = {1, kSampleRate};
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER) sound.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((r = avcodec_open2(sound.ctx, ac, nullptr)) < 0)
      return error = "cannot open the AAC encoder: " + AvError(r), false;
    for (Track* t : {&video, &sound}) {
      t->stream = avformat_new_stream(fmt, nullptr);
      t->stream->time_base = t->ctx->time_base;
      avcodec_parameters_from_context(t->stream->codecpar, t->ctx);
      t->frame = av_frame_alloc();
    }
    video.frame->format = AV_PIX_FMT_YUV420P;
    video.frame->width = w;
    video.frame->height = h;
    sound.frame->format = AV_SAMPLE_FMT_FLTP;
    // The AAC encoder sets the number of samples it takes per frame; 1024 stands in when it
    // reports none.
    sound.frame->nb_samples = sound.ctx->frame_size > 0 ? sound.ctx->frame_size : 1024;
    sound.frame->sample_rate = kSampleRate;
    av_channel_layout_copy(&sound.frame->ch_layout, &sound.ctx->ch_layout);
    if (av_frame_get_buffer(video.frame, 0) < 0 || av_frame_get_buffer(sound.frame, 0) < 0)
      return error = "out of memory", false;
    {
      std::lock_guard lock(m);
      SetMetadataOf(fmt, metadata);
    }
    if ((r = avio_open(&fmt->pb, file.c_str(), AVIO_FLAG_WRITE)) < 0)
      return error = "cannot write " + file + ": " + AvError(r), false;
    AVDictionary* opts = nullptr;
    // Custom keys ("name", "score") are kept only with use_metadata_tags;
    // faststart lets a player start before the whole file is read.
    av_dict_set(&opts, "movflags", "+faststart+use_metadata_tags", 0);
    r = avformat_write_header(fmt, &opts);
    av_dict_free(&opts);
    if (r < 0) return error = "cannot start " + file + ": " + AvError(r), false;
    // The size reported is that of the video, after rounding to even sides, not that of the frame
    // handed in.
    std::lock_guard lock(m);
    result.width = w;
    result.height = h;
    return true;
  };

  // Cuts the interleaved sound into encoder frames. With 1024 samples a frame, 5000 floats give
  // two frames (4096 floats) and 904 wait for more; with `last` set they make a third, 452 samples
  // followed by 572 of silence. The timestamp moves on by a full frame each time.
  auto encodeSound = [&](bool last) {
    const int n = sound.frame->nb_samples;
    size_t at = 0;
    while (error.empty() && (pending.size() - at >= static_cast<size_t>(n) * 2 || (last && pending.size() > at))) {
      const size_t have = std::min<size_t>(n, (pending.size() - at) / 2);
      // The encoder may still hold a reference to the previous contents; this makes a private copy
      // if so, before the samples are overwritten.
      if (av_frame_make_writable(sound.frame) < 0) break;
      auto* l = reinterpret_cast<float*>(sound.frame->data[0]);
      auto* r = reinterpret_cast<float*>(sound.frame->data[1]);
      for (int i = 0; i < n; ++i) {
        const bool in = static_cast<size_t>(i) < have;
        l[i] = in ? pending[at + i * 2] : 0.0f;
        r[i] = in ? pending[at + i * 2 + 1] : 0.0f;
      }
      at += have * 2;
      sound.frame->pts = audioPts;
      audioPts += n;
      Encode(fmt, sound, sound.frame, pkt, error);
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(at));
  };

  for (;;) {
    Item item{-1, 0, 0, 0, nullptr, 0, nullptr};
    bool have = false;
    bool end = false, thumb = false;
    {
      std::unique_lock lock(m);
      // Sound alone does not wake the worker: it waits in `audio` for the next frame or the end,
      // which is why that store needs a limit.
      cv.wait(lock, [&] { return ending || !queue.empty(); });
      if (!queue.empty()) {
        item = queue.front();
        queue.erase(queue.begin());
        have = true;
      } else {
        // The end is taken only with an empty queue, so frames queued before the stop are still
        // encoded.
        end = true;
      }
      pending.insert(pending.end(), audio.begin(), audio.end());
      audio.clear();
      thumb = thumbWanted;
      // Cleared only when a frame was taken, so a thumbnail request waits for the next picture.
      if (have) thumbWanted = false;
    }
    if (have) {
      // A bottom-up frame is read from its last row up (negative stride).
      const uint8_t* px = item.buffer >= 0 ? buffers[static_cast<size_t>(item.buffer)].data() : item.shared;
      const int stride = item.buffer >= 0 ? item.width * 4 : item.stride;
      if (!fmt && error.empty()) {
        // The first frame fixes the video's size: 1281x721 gives 1280x720. Later frames of another
        // size are scaled to fit it.
        srcW = item.width;
        srcH = item.height;
        // 4:2:0 wants even sides.
        open(std::max(2, item.width & ~1), std::max(2, item.height & ~1));
      }
      if (error.empty()) {
        sws = sws_getCachedContext(sws, item.width, item.height, AV_PIX_FMT_RGBA, video.ctx->width, video.ctx->height,
                                   AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (thumb) {
          const int tw = std::min(thumbWidth, srcW);
          // Keeps the first frame's proportions: 1280x720 with a width of 320 gives 320x180. A
          // narrower video is not enlarged, and very flat pictures still get one row.
          const int th = std::max(1, srcH * tw / std::max(1, srcW));
          thumbSws = sws_getCachedContext(thumbSws, item.width, item.height, AV_PIX_FMT_RGBA, tw, th, AV_PIX_FMT_RGBA,
                                          SWS_AREA, nullptr, nullptr, nullptr);
          std::vector<uint8_t> small(static_cast<size_t>(tw) * th * 4);
          uint8_t* dst[1] = {small.data()};
          const int dstStride[1] = {tw * 4};
          sws_scale(thumbSws, &px, &stride, 0, item.height, dst, dstStride);
          const bool written = WritePng(thumbFile, tw, th, small);
          std::lock_guard lock(m);
          result.thumbWidth = tw;
          result.thumbHeight = th;
          result.thumbRgba = std::move(small);
          if (written) result.thumbnail = thumbFile;
        }
        if (av_frame_make_writable(video.frame) >= 0) {
          sws_scale(sws, &px, &stride, 0, item.height, video.frame->data, video.frame->linesize);
          // Counted in units of 1/fps, the encoder's time base; a number skipped by WantsFrame
          // just makes the previous picture last longer.
          video.frame->pts = item.pts;
          if (Encode(fmt, video, video.frame, pkt, error)) ++frames;
        }
      }
      // Done after an error too, or the caller would wait forever for its memory. The pixels must
      // not be read after this point.
      if (item.released) item.released->store(true);
      std::lock_guard lock(m);
      if (item.buffer >= 0) freeBuffers.push_back(item.buffer);
      result.frames = frames;
    }
    // Sound that came before the file was open has stayed in `pending` and is written now.
    if (fmt && error.empty()) encodeSound(false);
    if (end) break;
  }
  // The order matters: the padded rest of the sound, then both encoders' delayed packets, then the
  // metadata and the trailer, after which no packet may follow.
  if (fmt && error.empty()) {
    encodeSound(true);
    Encode(fmt, video, nullptr, pkt, error);
    if (error.empty()) Encode(fmt, sound, nullptr, pkt, error);
    {
      std::lock_guard lock(m);
      // Set again because MP4 stores these values when the trailer is written; this brings in what
      // was added during the recording.
      SetMetadataOf(fmt, metadata);
    }
    const int r = av_write_trailer(fmt);
    if (r < 0 && error.empty()) error = "cannot finish " + file + ": " + AvError(r);
  } else if (!fmt && error.empty()) {
    error = "nothing was recorded (no frame came)";
  }
  if (fmt && fmt->pb) avio_closep(&fmt->pb);
  avformat_free_context(fmt);
  sws_freeContext(sws);
  sws_freeContext(thumbSws);
  av_packet_free(&pkt);
  {
    std::lock_guard lock(m);
    result.frames = frames;
  }
  // Last of all, after the file is closed, so that whoever sees `done` finds a complete file.
  Finish(error);
}

// ---- the recorder

FfmpegVideoRecorder::FfmpegVideoRecorder(Options options) : options_(std::move(options)) {
  // The encoders' statistics would fill the game's log at every stop.
  av_log_set_level(AV_LOG_ERROR);
  pendingPts_.reserve(16);
  if (!VideoEncoder() || !avcodec_find_encoder(AV_CODEC_ID_AAC))
    unavailable_ = "this FFmpeg has no H.264 or AAC encoder";
  else if (options_.folder.empty())
    unavailable_ = "no folder for videos";
}

// Both threads must be joined before their objects go, since destroying a joinable std::thread
// ends the program; WaitFinished sees to that.
FfmpegVideoRecorder::~FfmpegVideoRecorder() {
  StopRecording();
  if (endAfterPending_) EndSession();
  WaitFinished();
}

void FfmpegVideoRecorder::SetEvents(VideoEvents events) {
  events_ = std::move(events);
  // The answer is given at the next Poll, not from inside this call, and each new set of events
  // gets its own.
  readySent_ = false;
}

void FfmpegVideoRecorder::Poll() {
  if (!readySent_) {
    readySent_ = true;
    if (!unavailable_.empty()) engine::Log("video: recording is not possible here: " + unavailable_);
    if (events_.readyForRecording) events_.readyForRecording(unavailable_.empty());
  }
  // Being joinable marks a recording whose end was not handled yet, so it is joined and logged
  // once. The join is short: `done` is set as the worker's last act.
  if (session_ && session_->done && session_->worker.joinable()) {
    session_->worker.join();
    const RecordedVideo v = LastVideo();
    engine::Log(v.finished ? "video: " + v.file + " (" + std::to_string(v.frames) + " frames)"
                           : "video: not written: " + v.error);
  }
  if (metadataDirty_ && session_ && session_->done && !session_->worker.joinable() && !rewrite_.joinable())
    StartRewrite();
}

void FfmpegVideoRecorder::StartRewrite() {
  metadataDirty_ = false;
  if (!LastVideo().finished) return;
  // The thread gets its own copies of the path and the values, so the main thread may go on
  // changing metadata_ meanwhile.
  rewrite_ = std::thread([file = session_->file, metadata = metadata_] {
    std::string error;
    if (!RewriteWithMetadata(file, metadata, error)) engine::Log("video: " + error);
  });
}

std::string FfmpegVideoRecorder::NewFileName() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  const std::string base = options_.folder + "/" + options_.baseName + "_" + stamp;
  std::string name = base + ".mp4";
  // Two recordings within one second would share a stamp; the later one gets "_2", then "_3", and
  // so on.
  for (int n = 2; std::filesystem::exists(name); ++n) name = base + "_" + std::to_string(n) + ".mp4";
  return name;
}

bool FfmpegVideoRecorder::StartRecording() {
  if (!unavailable_.empty() || state_ != State::idle) return false;
  if (endAfterPending_) EndSession();
  // The folder is made by the first recording, not by every start of the game.
  std::error_code ec;
  if (std::filesystem::create_directories(options_.folder, ec); ec) {
    engine::Log("video: cannot make " + options_.folder + ": " + ec.message());
    return false;
  }
  // The previous file is finished and kept; only one worker at a time.
  if (session_ && session_->worker.joinable()) session_->worker.join();
  // A rewrite still under way is waited for as well. Both joins can block the caller until the
  // earlier file is done.
  if (rewrite_.joinable()) rewrite_.join();
  metadataDirty_ = false;
  auto s = std::make_shared<Session>();
  s->file = NewFileName();
  // Drops the four characters of ".mp4", so the picture lies beside the video under the same name.
  s->thumbFile = s->file.substr(0, s->file.size() - 4) + ".png";
  s->fps = options_.fps;
  s->thumbWidth = options_.thumbnailWidth;
  // At least two buffers, so that one can be filled while the worker reads the other.
  s->buffers.resize(static_cast<size_t>(std::max(2, options_.queueFrames)));
  for (int i = 0; i < static_cast<int>(s->buffers.size()); ++i) s->freeBuffers.push_back(i);
  s->queue.reserve(s->buffers.size() + 8);
  s->audio.reserve(kAudioCapacity);
  s->metadata = metadata_;
  s->result.file = s->file;
  // Started once the session is filled in, as the worker reads these fields without a lock. The
  // raw pointer stays valid because session_ is replaced only after its worker was joined.
  s->worker = std::thread([raw = s.get()] { raw->Run(); });
  session_ = std::move(s);
  state_ = State::recording;
  recordedSeconds_ = 0.0;
  // Below the first timestamp, 0, so the very first frame is accepted.
  lastPts_ = -1;
  pendingPts_.clear();
  return true;
}

bool FfmpegVideoRecorder::StopRecording() {
  if (state_ == State::idle) return false;
  state_ = State::idle;
  // Frames already asked for are still being read back: the file ends
  // after them (or at the next frame, when they never come).
  if (pendingPts_.empty())
    EndSession();
  else
    endAfterPending_ = true;
  return true;
}

void FfmpegVideoRecorder::EndSession() {
  endAfterPending_ = false;
  // With the requests gone, pixels that arrive late find no timestamp in TakePts and are turned
  // away.
  pendingPts_.clear();
  {
    std::lock_guard lock(session_->m);
    // Changed under the lock so that the worker cannot test the flag, miss the change and then
    // sleep through the notification.
    session_->ending = true;
  }
  session_->cv.notify_one();
}

// While paused, WantsFrame does not advance the recorded time and SubmitAudio ignores sound, so
// the video goes on after the pause without a gap.
bool FfmpegVideoRecorder::PauseRecording() {
  if (state_ != State::recording) return false;
  state_ = State::paused;
  // Frames asked for before the pause still belong to the video.
  return true;
}

bool FfmpegVideoRecorder::ResumeRecording() {
  if (state_ != State::paused) return false;
  state_ = State::recording;
  return true;
}

bool FfmpegVideoRecorder::TakeThumbnail() {
  if (state_ == State::idle) return false;
  std::lock_guard lock(session_->m);
  session_->thumbWanted = true;
  return true;
}

void FfmpegVideoRecorder::SetMetadata(const std::string& key, const std::string& value) {
  // Kept here as well as in the session: values set before or during one recording are also given
  // to the next.
  metadata_[key] = value;
  if (!session_) return;
  std::lock_guard lock(session_->m);
  session_->metadata[key] = value;
  // Written at the file's end while it is open; afterwards the file is
  // copied once more with the new values.
  if (session_->done || session_->ending) metadataDirty_ = true;
}

// Returns a copy made under the lock, so it can be asked for while the worker is still updating
// the result.
RecordedVideo FfmpegVideoRecorder::LastVideo() const {
  if (!session_) return {};
  std::lock_guard lock(session_->m);
  return session_->result;
}

bool FfmpegVideoRecorder::PlayLastRecording() {
  const RecordedVideo v = LastVideo();
  if (!v.finished) return false;
  return SpawnDetached(options_.openProgram, v.file, "video");
}

bool FfmpegVideoRecorder::OpenFolder() {
  if (!session_) return false;
  return SpawnDetached(options_.openProgram, std::filesystem::path(session_->file).parent_path().string(), "video");
}

bool FfmpegVideoRecorder::WantsFrame(double seconds) {
  if (endAfterPending_) EndSession();
  if (state_ != State::recording) return false;
  // A frame shows the time from its start: frames take the game's clock, so
  // sound and picture stay together whatever the game's own frame rate.
  const auto pts = static_cast<int64_t>(recordedSeconds_ * options_.fps + 1e-6);
  // The time advances even if the frame is refused. At 30 fps with a game step of 1/60 s, the
  // products 0, 0.5, 1, 1.5 give 0, 0, 1, 1, so every second frame is taken. The tiny addition
  // keeps a sum just below a whole number from being cut to the one before.
  recordedSeconds_ += seconds;
  // At most 16 requests may be open; beyond that, frames are skipped until pixels arrive or a loss
  // is reported.
  if (pts <= lastPts_ || pendingPts_.size() >= 16) return false;
  lastPts_ = pts;
  pendingPts_.push_back(pts);
  return true;
}

// Hands out the oldest request, so pixels must be submitted in the order in which WantsFrame
// accepted them.
bool FfmpegVideoRecorder::TakePts(int64_t& pts) {
  if (pendingPts_.empty() || !session_) return false;
  pts = pendingPts_.front();
  pendingPts_.erase(pendingPts_.begin());
  return true;
}

void FfmpegVideoRecorder::FrameNotCaptured() {
  // The newest request is the one whose read was dropped.
  if (!pendingPts_.empty()) pendingPts_.pop_back();
  ++dropped_;
  if (endAfterPending_ && pendingPts_.empty()) EndSession();
}

bool FfmpegVideoRecorder::SubmitSharedFrame(const uint8_t* rgba, int width, int height, int strideBytes, bool bottomUp,
                                            std::shared_ptr<std::atomic<bool>> released) {
  int64_t pts = 0;
  if (width <= 0 || height <= 0 || !TakePts(pts)) {
    // A refused frame is released at once, so the caller can wait on the flag whatever this
    // returns.
    released->store(true);
    return false;
  }
  Session& s = *session_;
  // For a bottom-up picture this is the top row, last in memory: with 720 rows of 5120 bytes it
  // starts 719 * 5120 bytes in, and the stride of -5120 then leads down the picture.
  const uint8_t* first = bottomUp ? rgba + static_cast<ptrdiff_t>(height - 1) * strideBytes : rgba;
  {
    std::lock_guard lock(s.m);
    s.queue.push_back({-1, width, height, pts, first, bottomUp ? -strideBytes : strideBytes, std::move(released)});
  }
  s.cv.notify_one();
  if (endAfterPending_ && pendingPts_.empty()) EndSession();
  return true;
}

void FfmpegVideoRecorder::SubmitFrame(const uint8_t* rgba, int width, int height, int strideBytes, bool bottomUp) {
  int64_t pts = 0;
  if (width <= 0 || height <= 0 || !TakePts(pts)) return;
  Session& s = *session_;
  int buffer = -1;
  {
    std::lock_guard lock(s.m);
    if (!s.freeBuffers.empty()) {
      buffer = s.freeBuffers.back();
      s.freeBuffers.pop_back();
    }
  }
  if (buffer < 0) {
    // All buffers are with the worker, so the frame is dropped rather than making the game wait.
    // Its timestamp is used up, so later frames keep their right time.
    ++dropped_;
    if (endAfterPending_ && pendingPts_.empty()) EndSession();
    return;
  }
  // Only the main thread touches a buffer between taking it and queueing it.
  std::vector<uint8_t>& b = s.buffers[static_cast<size_t>(buffer)];
  const size_t row = static_cast<size_t>(width) * 4;
  b.resize(row * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const int from = bottomUp ? height - 1 - y : y;
    // Rows are stored top first and packed, without the source's padding, which is why Run can
    // take width * 4 as the stride of a pooled buffer.
    std::memcpy(b.data() + row * static_cast<size_t>(y), rgba + static_cast<ptrdiff_t>(from) * strideBytes, row);
  }
  {
    std::lock_guard lock(s.m);
    s.queue.push_back({buffer, width, height, pts, nullptr, 0, nullptr});
  }
  s.cv.notify_one();
  if (endAfterPending_ && pendingPts_.empty()) EndSession();
}

void FfmpegVideoRecorder::SubmitAudio(const float* stereo, int frames) {
  if (state_ != State::recording || !session_ || frames <= 0) return;
  std::lock_guard lock(session_->m);
  // Takes what still fits and drops the rest: the limit is 176400 floats, so with 176000 waiting,
  // a call with 1024 frames (2048 floats) adds 400.
  const size_t n = std::min(static_cast<size_t>(frames) * 2, kAudioCapacity - session_->audio.size());
  session_->audio.insert(session_->audio.end(), stereo, stereo + n);
}

// Blocks until the file is complete, including a rewrite for late metadata, and also stops a
// recording that is still running. True means that the last video was written.
bool FfmpegVideoRecorder::WaitFinished() {
  if (!session_) return false;
  StopRecording();
  // Frames still asked for will not come now.
  if (endAfterPending_) EndSession();
  if (session_->worker.joinable()) session_->worker.join();
  if (metadataDirty_ && !rewrite_.joinable()) StartRewrite();
  if (rewrite_.joinable()) rewrite_.join();
  return LastVideo().finished;
}

}  // namespace platform
