/*
 * Keeps the process-wide recorder pointer, which starts null and is not owned here.
 */
#include "platform/VideoRecorder.h"

namespace platform {

namespace {
VideoRecorder* g_recorder = nullptr;
}

VideoRecorder* VideoRecorder::Current() { return g_recorder; }
void VideoRecorder::SetCurrent(VideoRecorder* recorder) { g_recorder = recorder; }

}  // namespace platform
