// The work a screen has the key loop do while it waits for that screen's key: it runs when a
// wait ends without a key, only while the screen's own list waits (never under a dialog opened
// over it, nor under help), a look that changed something draws the list again, and the key loop
// waits no longer than the next look is due.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/kit_fixture.h"
#include "ui/pick_list.h"
#include "ui/yes_no.h"

namespace vigilor::ui::testing {
namespace {

struct CountingWait : KeyWait {
    int fd() const override { return -1; }
    std::int64_t due_ms() const override { return due; }
    bool look(std::int64_t now_ms) override {
        looks.push_back(now_ms);
        return changes;
    }
    std::int64_t due = 0;
    bool changes = false;
    std::vector<std::int64_t> looks;
};

class KeyWaitTest : public KitTest {};

TEST_F(KeyWaitTest, LooksOnlyWhileTheListItselfWaits) {
    fill({"one", "two"});
    CountingWait wait;
    PickListSpec spec;
    spec.title = "List";
    spec.min_width = 30;
    spec.accept = result_enter | result_escape;
    spec.wait = &wait;
    int status = 0;
    spec.status = [&status](std::size_t) { return "status " + std::to_string(status); };
    backend.set_monotonic_ms(5);
    backend.key(key_none);  // a look
    backend.check([&](const Screen& s) {
        EXPECT_EQ(wait.looks, (std::vector<std::int64_t>{5}));
        EXPECT_TRUE(screen_shows(s, "status 0"));
        // A look that changes something draws the list again at once.
        wait.changes = true;
        status = 1;
    });
    backend.key(key_none);
    backend.check([&](const Screen& s) {
        EXPECT_TRUE(screen_shows(s, "status 1"));
        EXPECT_EQ(wait.looks.size(), 2u);
    });
    // Enter opens a dialog over the list: its waits look at nothing.
    backend.keys({key_enter, key_none, key_none});
    backend.check([&](const Screen& s) {
        EXPECT_TRUE(screen_shows(s, "Really ?"));
        EXPECT_EQ(wait.looks.size(), 2u);
        EXPECT_EQ(backend.last_timeout_ms(), 1000);
        wait.changes = false;
        wait.due = 5 + 300;
    });
    backend.key('N');
    // Back in the list, the waits look again.
    backend.key(key_none);
    backend.check([&](const Screen&) {
        EXPECT_EQ(wait.looks.size(), 3u);
        // The wait lasts until the next look is due, and no longer than the clock's second.
        EXPECT_EQ(backend.last_timeout_ms(), 300);
        wait.due = 5 + 5000;
    });
    backend.key(key_none);
    backend.check([&](const Screen&) { EXPECT_EQ(backend.last_timeout_ms(), 1000); });
    backend.key(key_escape);
    const int r = run_pick_list(kit(), spec, [this](int result, ListEntry*) {
        if (result == result_escape) return 0;
        ask_yes_no(kit(), "Really ?", false);
        return keep_open;
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(backend.keys_left(), 0u);
}

}  // namespace
}  // namespace vigilor::ui::testing
