// The child program in which Fixtally parses a workbook: fixtally-workbook-reader PATH COLUMNS.
// It lies beside the program file; platform/workbook_child.cpp starts it and reads its output.

#include "platform/workbook.h"

#if defined(__SANITIZE_ADDRESS__)
// A sanitized build cannot run under an address-space limit (its shadow memory alone exceeds
// any), so the sanitizer's allocator bounds the reader's memory instead: past the soft limit an
// allocation fails as it would under the limit, past the hard one the reader is ended.
extern "C" const char* __asan_default_options()
{
    return "soft_rss_limit_mb=1536:hard_rss_limit_mb=3072:allocator_may_return_null=1";
}
#endif

int main(int argc, char** argv)
{
    return platform::workbook_detail::run_workbook_reader(argc, argv);
}
