// Fuzz target: the settings store opened on any file. Reading never fails loudly, and a score written is the
// score a fresh store reads back.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "qsettingsstore.h"

namespace {

QTemporaryDir* g_dir = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  g_dir = new QTemporaryDir;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString path = g_dir->filePath(QStringLiteral("Chompo.conf"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  {
    chompo::QSettingsStore store(path);
    store.ReadInteger("HiScoreA", 0);
    store.ReadInteger("HiScoreP", 0);
    store.WriteInteger("HiScoreP", 123456);
  }
  chompo::QSettingsStore again(path);
  if (again.ReadInteger("HiScoreP", -1) != 123456) std::abort();
  QFile::remove(path);
  return 0;
}
