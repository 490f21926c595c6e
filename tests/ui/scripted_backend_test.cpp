#include "ui/term/scripted_backend.h"

#include <gtest/gtest.h>

namespace vigilor::ui {
namespace {

// A check step the screen never came to fails the test instead of passing silently.
TEST(ScriptedBackendDeathTest, AnUnreachedCheckEndsTheTest) {
    EXPECT_DEATH(
        {
            ScriptedBackend backend;
            backend.keys({key_escape, key_escape});
            backend.check([](const Screen&) {});
            backend.read_key(0);
        },
        "1 check step\\(s\\) of the script were never reached");
    // A script whose checks all ran, or that holds keys only, ends quietly.
    ScriptedBackend backend;
    backend.check([](const Screen&) {});
    backend.key(key_escape);
    EXPECT_EQ(backend.read_key(0), key_escape);
    ScriptedBackend keys_only({key_enter});
}

}  // namespace
}  // namespace vigilor::ui
