// A check that code never waits on a FIFO: it runs here while a watchdog stands ready to release it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace chompo {

// Runs action on this thread. Should it still run after the deadline, the watchdog opens each FIFO for
// writing and closes it again, which ends an open() or read() stuck on it, and the answer is false. The
// deadline is generous: only code that waits for a writer comes near it, even on a loaded machine.
inline bool FinishesWithoutWaitingOn(const std::vector<std::string>& fifos, const std::function<void()>& action,
                                     std::chrono::seconds deadline = std::chrono::seconds(20)) {
  std::atomic<bool> done{false};
  std::atomic<bool> timed_out{false};
  // Polls rather than waits on a condition: a short sleep costs nothing here, and stays clear of timed waits
  // that the thread sanitizer cannot follow.
  std::thread watchdog([&] {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done) return;
    timed_out = true;
    // Until the action is over: the stuck reader may reach its open() only after the first try.
    while (!done) {
      for (const std::string& fifo : fifos) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  action();
  done = true;
  watchdog.join();
  return !timed_out;
}

}  // namespace chompo
