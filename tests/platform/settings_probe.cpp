// A second program on the settings file, as another running copy of the game or a full disk meets it.
// Usage: settings_probe FILE COMMAND...; HiScoreA and HiScoreP keep their largest value, as in the program.
//   read NAME          prints NAME=VALUE (-1 when absent)
//   write NAME VALUE   prints "stored" or "refused"
//   wait               waits for a line on stdin
//   climb NAME FROM TO writes FROM..TO under NAME; a fresh read of the file between the writes must hold at
//   least
//                      the value this program last stored there, or it prints "went down" and exits with 1
//   fill FOLDER        fills the folder's disk; free FOLDER gives the space back
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "settingsfile.h"

namespace {

void Fill(const std::string& folder) {
  const int fd = ::open((folder + "/fill").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::exit(3);
  std::vector<char> block(4096, 'x');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  const QString path = QFile::decodeName(argv[1]);
  chompo::SettingsFile store(path);
  store.KeepLargest({"HiScoreA", "HiScoreP"});
  for (int i = 2; i < argc; ++i) {
    const std::string command = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : (std::exit(2), ""); };
    if (command == "read") {
      const char* name = next();
      std::printf("%s=%d\n", name, store.ReadInteger(name, -1));
    } else if (command == "write") {
      const char* name = next();
      store.WriteInteger(name, std::atoi(next()));
      std::printf("%s\n", store.LastWriteStored() ? "stored" : "refused");
    } else if (command == "wait") {
      std::string line;
      std::getline(std::cin, line);
    } else if (command == "climb") {
      const char* name = next();
      const int from = std::atoi(next());
      const int to = std::atoi(next());
      int stored = -1;
      // Before each write, and at the end: the file must never have lost what this program stored there.
      auto holds = [&] {
        const int now = chompo::SettingsFile(path).ReadInteger(name, -1);
        if (now >= stored) return true;
        std::printf("went down from %d to %d\n", stored, now);
        return false;
      };
      for (int value = from; value <= to; ++value) {
        if (!holds()) return 1;
        store.WriteInteger(name, value);
        if (store.LastWriteStored()) stored = value;
      }
      if (!holds()) return 1;
      std::printf("climbed\n");
    } else if (command == "fill") {
      Fill(next());
    } else if (command == "free") {
      ::unlink((std::string(next()) + "/fill").c_str());
    } else {
      return 2;
    }
    std::fflush(stdout);
  }
  return 0;
}
