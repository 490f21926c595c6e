/*
 * Checks how a paging profile is loaded, saved and judged, using real files in temporary folders.
 * The PagingFile tests share a fixture that gives each test a fresh folder and one ini path; they
 * put raw text there or save parameters, then compare the loaded values or the raw bytes. Saved
 * bytes are held against a golden file, against the key-by-key reference and against
 * paging_file_text. The ProfileTarget tests instead ask check_profile_target what a path leads to,
 * before anything is loaded or saved. Injected failures live outside the fixture and must be
 * cleared before the next file operation that should succeed.
 */
#include "paging/paging_parameters.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "files/console_files.h"
#include "paging/choices.h"
#include "platform/dos_path.h"
#include "platform/file_io.h"
#include "tests/paging/files.h"
#include "tests/paging/key_by_key_save.h"
#include "tests/platform/destination_table.h"
#include "tests/platform/temp_dir.h"

namespace vigilor::paging {
namespace {

using testing::files_in;
using testing::put;
using testing::slurp;
using testing::test_data;

// The golden file holds the bytes for exactly these values, so a change here needs the same change
// there. The second pager has empty fields, which must still be written as keys. No text holds a
// ";" or exceeds its load limit, so a save and load can give back an equal object.
PagingParameters sample() {
    PagingParameters p;
    p.com = 2;
    p.baud = 9600;
    p.data = 8;
    p.parity = "Even";
    p.stop = 1;
    p.init = "ATZ";
    p.numeric = "5550199";
    p.alpha = "Server Down Call Now";
    p.history_file = "SYS:\\VIGILOR\\ABEND.HST";
    p.abends = 2;
    p.frequency = 5;
    p.errorlevel = 99;
    p.pagers = {{"Alice Smith", "555-0100", "1234", "08:00", "17:30", "0111110"},
                {"Bob Jones", "", "5678", "", "", ""}};
    return p;
}

class PagingFile : public ::testing::Test {
  protected:
    // Runs even when an ASSERT ends a test early, so a failure still armed cannot reach the next
    // test.
    void TearDown() override { platform::clear_injected_failures(); }
    vigilor::testing::TempDir dir;
    // Built from dir, so dir has to be declared before it.
    fs::path ini = dir / "VGPAGE.INI";
};

TEST_F(PagingFile, SavedFileMatchesTheGoldenLayout) {
    ASSERT_TRUE(save_paging_parameters(ini, sample()));
    EXPECT_EQ(slurp(ini), slurp(test_data("saved_vgpage.ini")));
}

// The one-write save must give exactly what writing key by key into a deleted file gives.
TEST_F(PagingFile, OneWriteEqualsTheKeyByKeySequence) {
    PagingParameters empty_list = sample();
    empty_list.pagers.clear();
    // Some of these values would not survive a load, where an unquoted ";" ends the text. The test
    // therefore compares bytes and never loads them back.
    PagingParameters awkward = sample();
    awkward.init = "AT&F;E0";            // a ";" in a value
    awkward.alpha = "\"quoted; text\"";  // quotes
    awkward.numeric = "";                // empty values
    awkward.parity = "None";
    awkward.abends = -5;
    // Gives the line "Name=[Pager #1]", which must not be taken for a section header, and values
    // that contain "=" themselves.
    awkward.pagers.push_back({"[Pager #1]", "=", "x=y", "", "", "1111111"});
    for (const PagingParameters& p : {sample(), empty_list, awkward, PagingParameters{}}) {
        testing::save_key_by_key(dir / "OLD.INI", p);
        // From the second round on, the file of the round before is still there, so the save has
        // to replace it whole, while the reference starts from a deleted file.
        ASSERT_TRUE(save_paging_parameters(ini, p));
        EXPECT_EQ(slurp(ini), slurp(dir / "OLD.INI"));
    }
}

TEST_F(PagingFile, SaveThenLoadGivesTheValuesBack) {
    ASSERT_TRUE(save_paging_parameters(ini, sample()));
    EXPECT_EQ(load_paging_parameters(ini), sample());
}

TEST_F(PagingFile, MissingKeysGiveTheReadDefaults) {
    // An empty file, sections without keys and a lone comment must all load alike.
    for (const char* text : {"", "[Modem]\r\n[vgpage]\r\n", "; nothing here\r\n"}) {
        put(ini, text);
        PagingParameters p = load_paging_parameters(ini);
        // The member defaults of PagingParameters double as the read defaults, so changing one
        // changes what a missing key gives.
        EXPECT_EQ(p, PagingParameters{}) << "file: " << text;
        EXPECT_EQ(p.parity, "even");
        EXPECT_EQ(p.frequency, 300);
    }
    // A missing file is no error to the loader, which cannot tell the caller that nothing was
    // there.
    EXPECT_EQ(load_paging_parameters(dir / "MISSING.INI"), PagingParameters{});
}

TEST_F(PagingFile, HandEditedValuesLoadByTheRules) {
    put(ini,
        "[Modem]\r\nCom=5\r\nbaud=600\r\nparity=ODD\r\ndata=eight\r\n"
        "[modem]\r\nstop=2\r\n"
        "[vgpage]\r\n  abends=7\r\nfrequency =9\r\nalpha=Down; call\r\n"
        "numeric=\"55;1\"\r\npagers=3\r\n"
        "[Pager #1]\r\nName=One\r\ndays=0111110\r\n"
        "[Pager #3]\r\nName=Three\r\nOn=08:05\r\n");
    PagingParameters p = load_paging_parameters(ini);
    // Kept as read although no port choice matches it; the loader does not check values against
    // the choice lists.
    EXPECT_EQ(p.com, 5);
    EXPECT_EQ(port_choice(p.com), -1);  // selects nothing: the field keeps its choice
    EXPECT_EQ(baud_choice(p.baud), -1);
    EXPECT_EQ(parity_choice(p.parity), 1);
    EXPECT_EQ(p.data, 0);         // not a number: 0, not the default
    EXPECT_EQ(p.stop, 1);         // only the first "Modem" section counts
    EXPECT_EQ(p.abends, 2);       // indented: not found
    EXPECT_EQ(p.frequency, 300);  // blank before "=": not found
    // An unquoted ";" ends the value. Inside quotes it does not, and the quotes stay part of the
    // text.
    EXPECT_EQ(p.alpha, "Down");
    EXPECT_EQ(p.numeric, "\"55;1\"");
    // Ends the test here on a wrong size, since the lines below index the list.
    ASSERT_EQ(p.pagers.size(), 3u);
    EXPECT_EQ(p.pagers[0].pager_name, "One");
    EXPECT_EQ(p.pagers[0].on_call_days, "0111110");
    // The file has no section for pager 2. An empty entry holds its place, so number 3 stays at
    // index 2.
    EXPECT_EQ(p.pagers[1], PagerEntry{});
    EXPECT_EQ(p.pagers[2].pager_name, "Three");
    EXPECT_EQ(p.pagers[2].on_call_from, "08:05");

    // The next save writes three complete sections numbered 1 to 3.
    ASSERT_TRUE(save_paging_parameters(ini, p));
    PagingParameters again = load_paging_parameters(ini);
    EXPECT_EQ(again.pagers, p.pagers);
    // Empty fields are written as keys without text, which makes the gap in the hand-edited file a
    // full section.
    EXPECT_NE(slurp(ini).find("[Pager #2]\r\nName=\r\nNumber=\r\n"), std::string::npos);
}

TEST_F(PagingFile, TextsAreCutToTheirRoom) {
    // Longer than the largest limit below, 254, so every text here gets cut. What is cut on
    // loading is gone for good once the parameters are saved again.
    const std::string long_text(300, 'a');
    put(ini, "[Modem]\r\nInit=" + long_text + "\r\nparity=" + long_text +
                 "\r\n[vgpage]\r\nnumeric=" + long_text + "\r\nalpha=" + long_text +
                 "\r\nhistoryFile=" + long_text +
                 "\r\npagers=1\r\n[Pager #1]\r\nName=" + long_text + "\r\n");
    PagingParameters p = load_paging_parameters(ini);
    EXPECT_EQ(p.init.size(), 126u);
    EXPECT_EQ(p.parity.size(), 49u);
    EXPECT_EQ(p.numeric.size(), 79u);
    EXPECT_EQ(p.alpha.size(), 254u);  // read back whole, so a save does not cut them
    EXPECT_EQ(p.history_file.size(), 254u);
    EXPECT_EQ(p.pagers.at(0).pager_name.size(), 49u);
}

TEST_F(PagingFile, PagerCountsThatGiveNoList) {
    // The count alone decides, even though a [Pager #1] section exists. "x" reads as 0, and a
    // negative count must give an empty list, not turn into a huge unsigned size.
    for (const char* count : {"0", "-3", "x", "-32768"}) {
        put(ini, std::string("[vgpage]\r\npagers=") + count + "\r\n[Pager #1]\r\nName=A\r\n");
        EXPECT_TRUE(load_paging_parameters(ini).pagers.empty()) << "pagers=" << count;
    }
}

TEST_F(PagingFile, HugeCountWithoutSectionsStillLoads) {
    // 32767 is the largest signed 16-bit number. The list gets that many entries, and all but the
    // last stay empty because only the last has a section.
    put(ini, "[vgpage]\r\npagers=32767\r\n[Pager #32767]\r\nName=Last\r\n");
    PagingParameters p = load_paging_parameters(ini);
    ASSERT_EQ(p.pagers.size(), 32767u);
    EXPECT_EQ(p.pagers.back().pager_name, "Last");
    EXPECT_EQ(p.pagers.front(), PagerEntry{});
}

TEST_F(PagingFile, LoadAndSaveDropsHandAddedLines) {
    put(ini, "; written by hand\r\n[Modem]\r\nCom=2\r\nextra=1\r\n[Other]\r\nx=1\r\n");
    PagingParameters p = load_paging_parameters(ini);
    // The save builds the file from the parameters alone, so comments, unknown keys and foreign
    // sections have no way to carry over.
    ASSERT_TRUE(save_paging_parameters(ini, p));
    std::string saved = slurp(ini);
    EXPECT_EQ(saved.find("hand"), std::string::npos);
    EXPECT_EQ(saved.find("Other"), std::string::npos);
    EXPECT_EQ(saved, paging_file_text(p));
}

TEST_F(PagingFile, FailedSaveKeepsTheOldFile) {
    ASSERT_TRUE(save_paging_parameters(ini, sample()));
    const std::string before = slurp(ini);
    // Must differ from the saved sample; otherwise equal bytes afterwards would not show that the
    // old file was kept.
    PagingParameters changed = sample();
    changed.pagers.clear();
    // These are the steps of a save that writes a new file and renames it over the old one. A
    // failure in any of them, the rename included, must leave the old bytes in place.
    for (auto op : {platform::FileOp::create, platform::FileOp::write, platform::FileOp::flush,
                    platform::FileOp::rename}) {
        platform::inject_failure(op, ENOSPC);
        platform::Status st = save_paging_parameters(ini, changed);
        // Cleared before the file is read back, and so that the next round fails only at its own
        // step.
        platform::clear_injected_failures();
        EXPECT_FALSE(st);
        // The status hands on the error code of the step that failed.
        EXPECT_EQ(st.error, ENOSPC);
        EXPECT_EQ(slurp(ini), before);
    }
    EXPECT_EQ(files_in(dir.path()), 1);  // no temporary file left behind
}

TEST_F(PagingFile, SaveKeepsTheFileMode) {
    // The rename puts a new file in the old one's place, so the old mode has to be carried over.
    // 0604 is a mode that a newly created file would hardly get by itself, which makes a lost mode
    // show.
    put(ini, "old");
    ::chmod(ini.c_str(), 0604);
    ASSERT_TRUE(save_paging_parameters(ini, sample()));
    struct stat st {};
    ::stat(ini.c_str(), &st);
    // The mask removes the file type bits from st_mode and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST_F(PagingFile, SaveIntoMissingDirectoryFails) {
    // The save does not create folders.
    EXPECT_FALSE(save_paging_parameters(dir / "NODIR" / "VGPAGE.INI", sample()));
}

// Letter case is ignored, but the whole name has to match. A pager section needs at least one
// digit after "#" and nothing behind the digits, so "Pager #12" counts while "Pager #" and "Pager
// #1a" do not.
TEST(PagingSection, TheNamesAProfileHolds) {
    for (const char* name :
         {"Modem", "MODEM", "modem", "vgpage", "VGPage", "Pager #1", "pager #12"})
        EXPECT_TRUE(is_paging_section(name)) << name;
    for (const char* name : {"Pager #", "Pager #1a", "Pager 1", "Paging", "Modem2", "", "x"})
        EXPECT_FALSE(is_paging_section(name)) << name;
}

// What a typed VGPAGE.INI path may lead to: the table of destinations (every console file and a
// link to each, FIFO, device, directory, dangling link) refused, then files that are no profile
// (told apart from the refused ones, for a message of their own), and
// profiles beyond the reader's limits.
TEST(ProfileTarget, TheTableOfDestinations) {
    vigilor::testing::DestinationTree tree;
    // Taken while every console file is still in place, and used again at the end, after one of
    // them has been removed.
    const auto guarded = files::guarded_files(tree.console_files());
    for (const auto& c : vigilor::testing::destination_cases(tree)) {
        if (c.written) continue;  // names a profile may take are below, with their contents
        // Needs a name: a temporary would be destroyed before the check below runs.
        vigilor::testing::CaseFiles files(c);
        const auto host = platform::resolve_dos_path(c.typed);
        ASSERT_TRUE(host) << c.label;
        EXPECT_EQ(check_profile_target(*host, guarded).target, ProfileTarget::refused) << c.label;
    }
    const auto site = tree.site;
    const std::string profile = "[Modem]\r\nCom=2\r\n\r\n[vgpage]\r\npagers=0\r\n";
    // Goes 1 MiB past the read limit, so reading has to stop inside this line. The complete
    // profile in front of it makes the answer cut_short and not not_profile.
    const std::string long_line(profile_read_limit + (1u << 20), 'x');
    std::string many_headers = "[Modem]\r\nCom=3\r\n";
    // More headers than the reader takes. [Modem] comes first and marks the file as a profile, but
    // [vgpage] lies beyond the limit.
    for (int i = 0; i < 70000; ++i) many_headers += "[h" + std::to_string(i) + "]\r\n";
    many_headers += "[vgpage]\r\npagers=4\r\n";
    std::string passwd = "root:x:0:0:root:/root:/bin/bash\nnobody:x:65534:65534::/:/bin/false\n";
    // An empty file passes as a profile, and so does one whose only section is a pager. Having
    // sections is not enough: with [Paths] alone the file is not_profile.
    const struct {
        const char* label;
        std::string content;
        ProfileTarget target;
    } files[] = {
        {"empty", "", ProfileTarget::profile},
        {"profile", profile, ProfileTarget::profile},
        {"hand-made pager section", "; pagers\r\n[PAGER #3]\r\nName=x\r\n", ProfileTarget::profile},
        {"copy of /etc/passwd", passwd, ProfileTarget::not_profile},
        {"a report", "ABEND History Listing\r\n\f", ProfileTarget::not_profile},
        {"another program's INI", "[Paths]\r\nHome=C:\\\r\n", ProfileTarget::not_profile},
        {"profile with a 65 MB line", profile + long_line + "\r\n", ProfileTarget::cut_short},
        {"70,000 headers before [vgpage]", many_headers, ProfileTarget::cut_short},
    };
    for (const auto& f : files) {
        const auto path = site / "VGPAGE.INI";
        put(path, f.content);
        const ProfileCheck check = check_profile_target(path, guarded);
        EXPECT_EQ(check.target, f.target) << f.label;
    }
    // A free name is absent, not refused, so a caller can tell a new profile from a forbidden
    // target.
    EXPECT_EQ(check_profile_target(site / "NEW.INI", guarded).target, ProfileTarget::absent);
    // A guarded file that is not there yet is refused by its name, whatever its letter case:
    // a save would create it.
    fs::remove(tree.dir / "sys" / "SYSTEM" / "VIGILOR.BIN");
    const auto missing = platform::resolve_dos_path("sys:\\system\\vigilor.bin");
    ASSERT_TRUE(missing);
    EXPECT_EQ(check_profile_target(*missing, guarded).target, ProfileTarget::refused);
}

// A profile cut short still shows what was read: the first sections are there.
TEST(ProfileTarget, AProfileCutShortShowsWhatWasRead) {
    vigilor::testing::TempDir dir;
    std::string text = "[Modem]\r\nCom=3\r\n";
    // The "<=" writes one header more than the limit, not counting [Modem]. The name is the same
    // each time, so the limit has to count headers and not distinct names.
    for (std::size_t i = 0; i <= profile_section_limit; ++i) text += "[h]\r\n";
    put(dir / "VGPAGE.INI", text);
    // With no guarded files, the content alone decides.
    const ProfileCheck check = check_profile_target(dir / "VGPAGE.INI", {});
    EXPECT_EQ(check.target, ProfileTarget::cut_short);
    EXPECT_FALSE(check.profile.complete());
    // An incomplete profile can still be read, so a caller that must not lose the rest has to look
    // at the target or at complete() before saving.
    EXPECT_EQ(read_paging_parameters(check.profile).com, 3);
}

}  // namespace
}  // namespace vigilor::paging
