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
    // The loader's reason is kept for the message that names the missing library.
    EXPECT_NE(missing.error().find("libfixtally-no-such-library.so.1"), std::string::npos);
    EXPECT_EQ(shared_library_failure("libfixtally-no-such-library.so.1"), missing.error());
    int (*function)(int) = nullptr;
    EXPECT_FALSE(missing.resolve("abs", function));
    EXPECT_EQ(function, nullptr);

    const SharedLibrary c_library("libc.so.6");
    ASSERT_TRUE(c_library.loaded());
    EXPECT_FALSE(c_library.resolve("fixtally_no_such_symbol", function));
    ASSERT_TRUE(c_library.resolve("abs", function));
    EXPECT_EQ(function(-7), 7);
    EXPECT_TRUE(c_library.error().empty());
    EXPECT_TRUE(shared_library_failure("libc.so.6").empty());
}

// A refused library (the seam for a machine without it) fails as a missing one does.
TEST(SharedLibraryTest, RefusedLibraryIsNotLoaded)
{
    refuse_shared_library("libm.so.6");
    const SharedLibrary refused("libm.so.6");
    EXPECT_FALSE(refused.loaded());
    EXPECT_FALSE(shared_library_failure("libm.so.6").empty());
}

}  // namespace
}  // namespace platform
