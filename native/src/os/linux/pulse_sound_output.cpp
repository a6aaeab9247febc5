#include "os/linux/pulse_sound_output.h"

#include <pulse/context.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <cstring>
#include <memory>

namespace pictavo::os {
namespace {

std::uint32_t le(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint32_t{b[at + i]} << (8 * i);
  return v;
}

bool tag_at(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
  return std::memcmp(b.data() + at, tag, 4) == 0;
}

// The simple 44-byte PCM header; the WAV images this program builds have no other form.
bool read_header(std::span<const std::uint8_t> wav, pa_sample_spec& spec, std::span<const std::uint8_t>& data) {
  if (wav.size() < 44 || !tag_at(wav, 0, "RIFF") || !tag_at(wav, 8, "WAVE") || !tag_at(wav, 12, "fmt ") ||
      !tag_at(wav, 36, "data") || le(wav, 20, 2) != 1 || le(wav, 34, 2) != 16)
    return false;
  spec.format = PA_SAMPLE_S16LE;
  spec.channels = static_cast<std::uint8_t>(le(wav, 22, 2));
  spec.rate = le(wav, 24, 4);
  std::size_t size = le(wav, 40, 4);
  if (size > wav.size() - 44) size = wav.size() - 44;
  data = wav.subspan(44, size);
  return pa_sample_spec_valid(&spec) != 0;
}

// One connection for one sound; every member is released in the reverse order it was made.
struct Playback {
  pa_threaded_mainloop* loop = nullptr;
  pa_proplist* props = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  bool locked = false;

  ~Playback() {
    if (stream) {
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
    }
    if (context) {
      pa_context_disconnect(context);
      pa_context_unref(context);
    }
    if (locked) pa_threaded_mainloop_unlock(loop);
    if (loop) {
      pa_threaded_mainloop_stop(loop);
      pa_threaded_mainloop_free(loop);
    }
    if (props) pa_proplist_free(props);
  }

  static void signal(pa_context*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
  }
  static void signal_stream(pa_stream*, void* loop) { signal(nullptr, loop); }
  static void signal_write(pa_stream*, std::size_t, void* loop) { signal(nullptr, loop); }
  static void signal_done(pa_stream*, int, void* loop) { signal(nullptr, loop); }

  bool connect() {
    pa_context_set_state_callback(context, signal, loop);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    for (;;) {
      pa_context_state_t state = pa_context_get_state(context);
      if (state == PA_CONTEXT_READY) return true;
      if (!PA_CONTEXT_IS_GOOD(state)) return false;
      pa_threaded_mainloop_wait(loop);
    }
  }

  bool open_stream(const pa_sample_spec& spec) {
    stream = pa_stream_new_with_proplist(context, "Capture sound", &spec, nullptr, props);
    if (!stream) return false;
    pa_stream_set_state_callback(stream, signal_stream, loop);
    pa_stream_set_write_callback(stream, signal_write, loop);
    if (pa_stream_connect_playback(stream, nullptr, nullptr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0) return false;
    for (;;) {
      pa_stream_state_t state = pa_stream_get_state(stream);
      if (state == PA_STREAM_READY) return true;
      if (!PA_STREAM_IS_GOOD(state)) return false;
      pa_threaded_mainloop_wait(loop);
    }
  }

  bool write_all(std::span<const std::uint8_t> data) {
    while (!data.empty()) {
      std::size_t room = pa_stream_writable_size(stream);
      if (room == static_cast<std::size_t>(-1)) return false;
      if (room == 0) {
        if (pa_stream_get_state(stream) != PA_STREAM_READY) return false;
        pa_threaded_mainloop_wait(loop);
        continue;
      }
      std::size_t n = room < data.size() ? room : data.size();
      if (pa_stream_write(stream, data.data(), n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return false;
      data = data.subspan(n);
    }
    return true;
  }

  bool drain() {
    pa_operation* op = pa_stream_drain(stream, signal_done, loop);
    if (!op) return false;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
      if (pa_stream_get_state(stream) != PA_STREAM_READY) break;
      pa_threaded_mainloop_wait(loop);
    }
    pa_operation_unref(op);
    return true;
  }
};

}  // namespace

Status PulseSoundOutput::play_wav(std::span<const std::uint8_t> wav) {
  pa_sample_spec spec{};
  std::span<const std::uint8_t> data;
  if (!read_header(wav, spec, data)) return make_error("The sound is not 16-bit PCM WAV");

  Playback p;
  p.loop = pa_threaded_mainloop_new();
  p.props = pa_proplist_new();
  if (!p.loop || !p.props) return make_error("Could not start the sound output");
  pa_proplist_sets(p.props, PA_PROP_MEDIA_ROLE, "event");
  pa_proplist_sets(p.props, PA_PROP_APPLICATION_NAME, "Pictavo");
  if (pa_threaded_mainloop_start(p.loop) < 0) return make_error("Could not start the sound output");
  pa_threaded_mainloop_lock(p.loop);
  p.locked = true;
  p.context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(p.loop), "Pictavo", p.props);
  if (!p.context || !p.connect()) return make_error("No sound server");
  if (!p.open_stream(spec) || !p.write_all(data) || !p.drain()) return make_error("The sound could not be played");
  return {};
}

std::shared_ptr<SoundOutput> make_system_sound() { return std::make_shared<PulseSoundOutput>(); }

}  // namespace pictavo::os
