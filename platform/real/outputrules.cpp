// The output's rules: the order of the outputs, the back-off of retries and the idle close.
#include "outputrules.h"

#include <algorithm>

namespace chompo {

std::vector<OutputKind> OutputRules::Order(bool sdl_driver_named) const {
  std::vector<OutputKind> order;
  if (!sdl_driver_named) order.push_back(OutputKind::Server);
  if (!server_worked_) order.push_back(OutputKind::Sdl);
  return order;
}

bool OutputRules::Failed(std::int64_t now) {
  ++failures_;
  // Where something has played, it is expected back soon; elsewhere every attempt probes every driver.
  const int wait = server_worked_ || sdl_worked_ ? kRetryMs
                                                 : std::min(kLongestRetryMs, kRetryMs << std::min(failures_, 5));
  next_try_ = now + wait;
  return failures_ == 1;
}

bool OutputRules::Opened(OutputKind kind) {
  server_worked_ = server_worked_ || kind == OutputKind::Server;
  sdl_worked_ = sdl_worked_ || kind == OutputKind::Sdl;
  const bool back = failures_ > 0;
  failures_ = 0;
  return back;
}

OutputStep OutputRules::Watch(std::int64_t now, bool sounding, bool lost, bool standing_in) {
  if (sounding) silent_since_ = now;
  if (lost) {
    next_try_ = now;
    return sounding ? OutputStep::Reopen : OutputStep::Close;
  }
  if (!sounding && now - silent_since_ >= idle_close_ms_) return OutputStep::Close;
  // The output is open, so sound is wanted: a clip plays or did a moment ago.
  if (standing_in && now >= next_try_) return OutputStep::Retry;
  return OutputStep::Nothing;
}

void OutputRules::Reset() {
  failures_ = 0;
  next_try_ = 0;
  server_worked_ = sdl_worked_ = false;
}

}  // namespace chompo
