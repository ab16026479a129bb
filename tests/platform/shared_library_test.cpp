#include "platform/shared_library.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Libraries loaded on first use: a missing library or symbol gives no function (the caller then
// reports that its work cannot start), a present one gives the function itself.
TEST(SharedLibraryTest, ResolvesOnlyWhatIsThere)
{
    const SharedLibrary missing("libfixtally-no-such-library.so.1");
    EXPECT_FALSE(missing.loaded());
    int (*function)(int) = nullptr;
    EXPECT_FALSE(missing.resolve("abs", function));
    EXPECT_EQ(function, nullptr);

    const SharedLibrary c_library("libc.so.6");
    ASSERT_TRUE(c_library.loaded());
    EXPECT_FALSE(c_library.resolve("fixtally_no_such_symbol", function));
    ASSERT_TRUE(c_library.resolve("abs", function));
    EXPECT_EQ(function(-7), 7);
}

}  // namespace
}  // namespace platform
