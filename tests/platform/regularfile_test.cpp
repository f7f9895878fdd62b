// Files the user may have replaced with anything: only a regular file is read, and nothing waits on the rest.
#include "regularfile.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <string>
#include <vector>

#include "nowait.h"
#include "wavclip.h"

namespace chompo {
namespace {

// One of each kind of thing a path can be, in a folder of its own.
class OddFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QFile text(QFile::decodeName(Path("file").c_str()));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("0123456789");
    text.close();
    ASSERT_EQ(::mkdir(Path("folder").c_str(), 0700), 0);
    // Nobody opens this FIFO for writing, so a plain blocking open for reading would wait for
    // good; the tests below rest on that.
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("fifo", Path("link-to-fifo").c_str()), 0);
    // The link names itself, so following it can never end and the system gives up with an error
    // about too many symbolic links.
    ASSERT_EQ(::symlink("loop", Path("loop").c_str()), 0);
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket_, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = Path("socket");
    // The strict bound leaves room for the terminating zero that strcpy adds; a temporary folder
    // with a very long path stops the set-up here.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket_path.c_str());
    ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when socket_ may still be -1. Closing leaves the
    // socket's name on disk, and dir_ removes it with the folder.
    if (socket_ >= 0) ::close(socket_);
  }
  std::string Path(const char* name) const {
    return QFile::encodeName(dir_.filePath(QString::fromLatin1(name))).toStdString();
  }
  std::vector<std::string> Fifos() const { return {Path("fifo")}; }

  QTemporaryDir dir_;
  int socket_ = -1;
};

TEST_F(OddFiles, OnlyARegularFileOpensAndTheRestAreNamedAtOnce) {
  using Status = RegularFile::Status;
  struct Case {
    std::string path;
    Status status;
    const char* what;  // in What()
  };
  const Case cases[] = {
      {Path("file"), Status::kOpen, ""},
      {Path("missing"), Status::kMissing, "No such file"},
      {Path("folder"), Status::kNotRegular, "a folder"},
      {Path("fifo"), Status::kNotRegular, "a FIFO (named pipe)"},
      {Path("link-to-fifo"), Status::kNotRegular, "a FIFO (named pipe)"},
      {Path("socket"), Status::kNotRegular, "a socket"},
      {"/dev/null", Status::kNotRegular, "a character device"},
      {Path("loop"), Status::kFailed, "symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Status status = Status::kOpen;
    std::string what;
    // The results are copied out to locals because the RegularFile ends with the lambda.
    ASSERT_TRUE(FinishesWithoutWaitingOn(Fifos(), [&] {
      RegularFile file(c.path.c_str());
      status = file.status();
      what = file.What();
    }));
    EXPECT_EQ(status, c.status);
    // An empty c.what is found at position 0, so the row for the regular file asks nothing of the
    // text.
    EXPECT_NE(what.find(c.what), std::string::npos) << what;
  }
}

TEST_F(OddFiles, ReadStopsAtItsLimitAndTellsWhetherMoreIsThere) {
  struct Case {
    std::size_t limit;
    const char* bytes;
    bool more;
  };
  // The file holds 10 bytes. A limit of 9 leaves one unread, so more is true; a limit of 10 fits
  // exactly and must report false. Limit 0 reads nothing yet still reports more.
  const Case cases[] = {{0, "", true},
                        {4, "0123", true},
                        {9, "012345678", true},
                        {10, "0123456789", false},
                        {1 << 20, "0123456789", false}};
  for (const Case& c : cases) {
    // Opened anew for each row, so no read starts where an earlier one stopped.
    RegularFile file(Path("file").c_str());
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), 10u);
    std::vector<std::uint8_t> out;
    // Starts as the opposite of the expected value, so the check below passes only if Read sets
    // it.
    bool more = !c.more;
    ASSERT_TRUE(file.Read(c.limit, &out, &more));
    EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << c.limit;
    EXPECT_EQ(more, c.more) << c.limit;
  }
}

// The message used to say "Too large for a sound clip" for a folder, and a FIFO hung the start for good.
TEST_F(OddFiles, AClipThatIsNoFileIsRefusedAtOnceSayingWhatItIs) {
  struct Case {
    std::string path;
    std::string error;
  };
  // /dev/zero has no end, so it must be refused by kind rather than read through. The last row is
  // a regular file whose ten digits fail only as content.
  const Case cases[] = {
      {Path("folder"), "A folder, not a sound clip: " + Path("folder")},
      {Path("fifo"), "A FIFO (named pipe), not a sound clip: " + Path("fifo")},
      {"/dev/zero", "A character device, not a sound clip: /dev/zero"},
      {Path("missing"), "Couldn't open " + Path("missing")},
      {Path("file"), "Not a WAVE file: " + Path("file")},
  };
  for (const Case& c : cases) {
    std::vector<std::int16_t> samples;
    std::string error;
    // Starts true, so only a call that returned false passes the check below.
    bool decoded = true;
    ASSERT_TRUE(FinishesWithoutWaitingOn(Fifos(), [&] {
      decoded = DecodeWavFile(c.path.c_str(), &samples, &error);
    })) << c.path;
    EXPECT_FALSE(decoded) << c.path;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace chompo
