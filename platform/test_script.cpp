/*
 * Keeps one global pointer to the caller's test script; test_script() returns it, or nullptr.
 */
#include "platform/test_script.h"

namespace platform {

namespace {
TestScript* installed_script = nullptr;
}

void install_test_script(TestScript* script)
{
    installed_script = script;
}

TestScript* test_script()
{
    return installed_script;
}

}  // namespace platform
