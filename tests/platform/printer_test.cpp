#include "platform/printer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "tests/platform/temp_dir.h"

namespace vigilor::platform {
namespace {

TEST(Printer, NameInAnyCase) {
    for (const char* name : {"LPT1", "lpt1", "Lpt1"}) EXPECT_TRUE(is_printer_name(name)) << name;
    for (const char* name : {"LPT2", "lpt1.txt", "", "PRN"}) EXPECT_FALSE(is_printer_name(name));
}

TEST(Printer, BytesGoToTheConfiguredDevice) {
    testing::TempDir dir;
    ::setenv("VIGILOR_LPT1", (dir / "lpt1.out").c_str(), 1);
    std::string text = "page\r\n\f";
    ASSERT_TRUE(print_bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
    std::ifstream in(dir / "lpt1.out", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), text);
    ::setenv("VIGILOR_LPT1", (dir / "no/such/dir").c_str(), 1);
    EXPECT_FALSE(print_bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
    ::unsetenv("VIGILOR_LPT1");
}

TEST(Printer, MissingSpoolerIsAFailure) {
    const char* old_path = std::getenv("PATH");
    std::string saved = old_path ? old_path : "";
    ::unsetenv("VIGILOR_LPT1");
    ::setenv("PATH", "/nonexistent", 1);
    std::string text = "x";
    auto st = print_bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(st);
}

}  // namespace
}  // namespace vigilor::platform
