// SDL2's audio output, on the driver the user or SDL chooses or on its dummy driver, SDL loaded at the first open.
#pragma once

#include <cstdint>
#include <string>

#include "soundoutput.h"

namespace chompo {

class SdlOutput final : public SoundOutput {
 public:
  // Frames per buffer: 512 at 44.1 kHz is 11.6 ms.
  static constexpr int kChunkFrames = 512;

  enum class Driver {
    Chosen,  // SDL_AUDIODRIVER if set, else SDL's own order
    Dummy,   // plays to nobody, in real time: the clips advance and end as they would
  };

  SdlOutput(PullFunction pull, void* user) : pull_(pull), user_(user) {}
  ~SdlOutput() override;
  SdlOutput(const SdlOutput&) = delete;
  SdlOutput& operator=(const SdlOutput&) = delete;

  // For the next Open.
  void UseDriver(Driver driver) { driver_ = driver; }
  // Starts SDL's audio on the driver asked for (restarting it when another one runs) and opens a device.
  bool Open(std::string* error) override;
  // Closes the device; SDL's audio stays started for the next Open.
  void Close() override;
  // SDL stops a device whose server connection or hardware went away; it never starts again by itself.
  bool Lost() const override;
  // What plays is the dummy driver: asked for, or named in SDL_AUDIODRIVER.
  bool Silent() const { return silent_; }
  // Closes the device and ends SDL's audio: the next Open starts it afresh, as reaching a new server needs.
  void Stop();

 private:
  static void Pull(void* self, std::uint8_t* stream, int length);

  PullFunction pull_;
  void* user_;
  Driver driver_ = Driver::Chosen;
  std::uint32_t device_ = 0;
  bool started_ = false;  // SDL's audio subsystem, on started_driver_
  Driver started_driver_ = Driver::Chosen;
  bool silent_ = false;
};

}  // namespace chompo
