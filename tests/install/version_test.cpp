// The release number lives in the build's project line; the splash's label must not drift from it.
#include <gtest/gtest.h>

#include <QLabel>

#include "splashwindow.h"

namespace chompo {
namespace {

TEST(Version, TheSplashLabelNamesTheProjectsRelease) {
  SplashWindow splash(nullptr);
  const auto* label = splash.findChild<QLabel*>(QStringLiteral("La_Version"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("Version " CHOMPO_VERSION));
}

}  // namespace
}  // namespace chompo
