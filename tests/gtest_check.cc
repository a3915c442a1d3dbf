// Whether the GoogleTest found links with this build's compiler and
// standard library: its strings must be this build's strings.
#include <gtest/gtest.h>

#include <string>

TEST(GTest, Links) {
  EXPECT_EQ(std::string("fluid"), "fluid");
}
