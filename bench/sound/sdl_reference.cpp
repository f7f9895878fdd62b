// The yardstick for the program's sound: the plainest SDL2 client there is, 44.1 kHz 16-bit mono with SDL's own
// 512-frame buffer and nothing of the program's. The probe runs it beside the program on a sink of its own.
//
//   sdl_reference clip FILE.WAV   plays the clip from its start at each line read on stdin, and answers each with
//                                 the moment of the play (steady clock, seconds) on stdout
//   sdl_reference signal SECONDS  plays the probe's never-silent signal for that long, then ends
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

std::vector<Sint16> g_clip;
std::size_t g_position = 0;  // under the device's lock
bool g_playing = false;

void Fill(void*, Uint8* stream, int length) {
  auto* out = reinterpret_cast<Sint16*>(stream);
  const int frames = length / 2;
  for (int i = 0; i < frames; ++i) {
    if (g_playing && g_position < g_clip.size()) {
      out[i] = g_clip[g_position++];
    } else {
      g_playing = false;
      out[i] = 0;
    }
  }
}

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);  // std::chrono::steady_clock's clock on Linux
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

int Fail(const char* what) {
  std::fprintf(stderr, "sdl_reference: %s: %s\n", what, SDL_GetError());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "clip") != 0 && std::strcmp(argv[1], "signal") != 0)) {
    std::fprintf(stderr, "usage: sdl_reference clip FILE.WAV | signal SECONDS\n");
    return 2;
  }
  const bool signal = std::strcmp(argv[1], "signal") == 0;
  if (SDL_Init(SDL_INIT_AUDIO) != 0) return Fail("SDL_Init");
  if (signal) {
    const std::size_t frames = static_cast<std::size_t>(std::atoi(argv[2])) * 44100;
    g_clip.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) g_clip[i] = static_cast<Sint16>(1000 + (i * 7919) % 20000);
  } else {
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(argv[2], &spec, &buffer, &bytes)) return Fail(argv[2]);
    if (spec.freq != 44100 || spec.format != AUDIO_S16LSB || spec.channels != 1) {
      std::fprintf(stderr, "sdl_reference: %s is not 44.1 kHz 16-bit mono\n", argv[2]);
      return 1;
    }
    g_clip.assign(reinterpret_cast<Sint16*>(buffer), reinterpret_cast<Sint16*>(buffer) + bytes / 2);
    SDL_FreeWAV(buffer);
  }
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16LSB;
  want.channels = 1;
  want.samples = 512;
  want.callback = Fill;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) return Fail("SDL_OpenAudioDevice");
  SDL_PauseAudioDevice(device, 0);
  if (signal) {
    SDL_LockAudioDevice(device);
    g_playing = true;
    SDL_UnlockAudioDevice(device);
    SDL_Delay(static_cast<Uint32>(g_clip.size() * 1000 / 44100 + 1000));
  } else {
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
      SDL_LockAudioDevice(device);
      const double at = Now();
      g_position = 0;
      g_playing = true;
      SDL_UnlockAudioDevice(device);
      std::printf("%.6f\n", at);
      std::fflush(stdout);
    }
  }
  SDL_CloseAudioDevice(device);
  SDL_Quit();
  return 0;
}
