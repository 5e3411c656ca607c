// The session file without a window: writing, reading and checking the whole
// file before anything is taken from it, and the file layer under both.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/session_record.h"
#include "geometry/resolution_limits.h"
#include "shell/session_blocks.h"
#include "test_session_support.h"
#include "test_shell_support.h"

// glibc exports this entry to its own allocator but no header declares it. The malloc below needs
// it, because calling malloc there would recurse.
extern "C" void* __libc_malloc(std::size_t size);

namespace {
// Both are constant initialised, so they are valid even for allocations made before main. They are
// plain variables without locking, meant for the single-threaded stretch that turns counting on.
bool counting = false;
std::size_t bytes_allocated = 0;
}  // namespace

// Defining malloc in the program replaces the library's, and operator new from libstdc++ ends up
// here too. Sizes are added and never subtracted on free, so the total is what was requested over
// time, not the peak. calloc and realloc are not counted.
extern "C" void* malloc(std::size_t size) {
    if (counting) bytes_allocated += size;
    return __libc_malloc(size);
}

namespace {

using namespace shell_test;
using namespace session_test;

// Whole-number settings get 3 + k and the others 0.125 * (k + 1): entry 0 is 3, entry 3 is 0.5.
// Multiples of 0.125 are exact in binary and short in decimal, so they survive the text unchanged.
// Entries 2 and 9 are then set to values that print with an exponent.
session_settings changed_settings() {
    session_settings s;
    s.intersection_test_vm = false;
    s.intersection_test_outer = false;
    s.fitting_plot_step = 7;
    s.preferred_curvature_model = true;
    s.use_mirror_symmetry = true;
    s.optimizer_tab = 2;
    for (int k = 0; k < tab_setting_count; ++k)
        s.tab_values[k] = tab_settings[k].whole_number ? 3 + k : 0.125 * (k + 1);
    s.tab_values[2] = 1e15;
    s.tab_values[9] = -2.5e-7;
    return s;
}

// The classic locale is set before writing, so the decimal point and the lack of digit grouping do
// not depend on the global locale.
std::string session_text(int version, const shell_object& shell, const session_settings& s) {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    write_session(os, version, shell, s);
    return os.str();
}

// A shell with two scalar fields, selections in both folds and a shaped
// working surface.
std::unique_ptr<shell_object> populated_shell() {
    // Two fields make 0 and 1 the valid column indices, and the two folds use one each. 0.3, 250
    // and 0.125 fit in six digits, which lets tests compare them exactly after reading.
    auto shell = shell_with_two_fields(10, 5u);
    shell->fold1_sf1_index = 1;
    shell->fold2_sf2_index = 0;
    shell->set_fold1_sf1_exponent(2);
    shell->set_fold2_threshold(0.3);
    shell->set_young_modulus(250);
    shell->thickness_field(3) = 0.125;
    return shell;
}

// Both steps of the reader; current is what the window holds.
bool read_record(const std::string& text, const shell_object& current, session_record& record,
                 std::string& error) {
    // The second step runs only if the first succeeded, so error holds the message of the step
    // that failed. The first fills version and settings, the second builds the shell.
    return parse_session_items(text, record, error) &&
           stage_shell_block(text, current, record, error);
}

// The comparison is exact, without a tolerance, so it suits settings whose values survive being
// printed with six digits.
void expect_same_settings(const session_settings& a, const session_settings& b) {
    EXPECT_EQ(a.intersection_test_vm, b.intersection_test_vm);
    EXPECT_EQ(a.intersection_test_inner, b.intersection_test_inner);
    EXPECT_EQ(a.intersection_test_outer, b.intersection_test_outer);
    EXPECT_EQ(a.show_hi_resolution, b.show_hi_resolution);
    EXPECT_EQ(a.fitting_plot_step, b.fitting_plot_step);
    EXPECT_EQ(a.preferred_curvature_model, b.preferred_curvature_model);
    EXPECT_EQ(a.use_mirror_symmetry, b.use_mirror_symmetry);
    EXPECT_EQ(a.optimizer_tab, b.optimizer_tab);
    for (int k = 0; k < tab_setting_count; ++k)
        EXPECT_EQ(a.tab_values[k], b.tab_values[k]) << tab_settings[k].line_edit;
}

TEST(SessionRecord, TheWindowsItemsInFileOrder) {
    auto shell = make_shell(1, 4, 1, 1);
    const std::string text = session_text(2000, *shell, changed_settings());
    const std::string head = "version\n2000\nshell_object>>>>>>>>>>>>>>>>>>>>>>>>>>>>\n";
    // An assertion, since the pieces below are cut by the lengths of head and block and mean
    // nothing if the start is already wrong.
    ASSERT_EQ(text.compare(0, head.size(), head), 0);
    EXPECT_EQ(std::string("shell_object>>>>>>>>>>>>>>>>>>>>>>>>>>>>").size(), 40u);
    const std::string block = shell_block_text(*shell);
    EXPECT_EQ(text.compare(head.size(), block.size(), block), 0);
    // The inner test and the high-resolution flag are 1 because changed_settings leaves them at
    // their defaults. The numbers after the tab have no names in the file, so their position alone
    // tells which setting they belong to.
    EXPECT_EQ(text.substr(head.size() + block.size()),
              "intersection_test_vm\n0\nintersection_test_inner\n1\n"
              "intersection_test_outer\n0\nshow_hi_resolution\n1\nfitting_plot_step\n7\n"
              "model_for_C_o\n1\nuse_mirror_symmetry\n1\n"
              "2\n"                                     // tab
              "3\n4\n1e+15\n0.5\n0.625\n"      // SBPLX
              "8\n9\n1\n1.125\n-2.5e-07\n"     // COBYLA
              "13\n14\n15\n1.75\n1.875\n2\n");  // ISRES

    // A legacy version has no model check boxes.
    const std::string legacy = session_text(1000, *shell, changed_settings());
    EXPECT_NE(legacy.find("fitting_plot_step\n7\n2\n3\n"), std::string::npos);
    EXPECT_EQ(legacy.find("model_for_C_o"), std::string::npos);
}

TEST(SessionRecord, WriteReadWriteGivesTheSameBytes) {
    struct state {
        const char* name;
        std::unique_ptr<shell_object> shell;
        session_settings settings;
    };
    // Filled with push_back because the states own their shells through unique_ptr, and the
    // elements of an initialiser list can be copied but not moved.
    std::vector<state> states;
    states.push_back({"fresh shell, default settings", make_shell(2, 8, 1, 2), {}});
    states.push_back({"fields, both folds, changed settings", populated_shell(), changed_settings()});

    for (const state& s : states) {
        SCOPED_TRACE(s.name);
        const std::string first = session_text(2000, *s.shell, s.settings);
        auto current = make_shell(1, 4, 2, 1);  // other degree, grid and mesh
        const std::string before = shell_block_text(*current);
        session_record record;
        std::string error;
        ASSERT_TRUE(read_record(first, *current, record, error)) << error;
        EXPECT_EQ(record.version, 2000);
        expect_same_settings(record.settings, s.settings);
        // Writing the record again and comparing text covers each item the writer puts out,
        // including ones that no check here names.
        EXPECT_EQ(session_text(2000, *record.shell, record.settings), first);
        EXPECT_EQ(shell_block_text(*current), before);  // staging leaves it alone
    }
}

// Streams print six significant digits by default, so 0.123456789 is stored as 0.123457 and read
// back as that. A saved session is therefore rounded once, and saving it again changes nothing
// more.
TEST(SessionRecord, SixSignificantDigits) {
    auto shell = make_shell(1, 4, 1, 1);
    shell->midplane_surface->xc(1) = 0.123456789;
    session_settings s;
    s.tab_values[3] = 0.123456789;
    const std::string text = session_text(2000, *shell, s);
    session_record record;
    std::string error;
    ASSERT_TRUE(read_record(text, *shell, record, error)) << error;
    EXPECT_EQ(record.shell->midplane_surface->xc(1), 0.123457);
    EXPECT_EQ(record.settings.tab_values[3], 0.123457);
}

TEST(SessionRecord, LegacyFileKeepsWhatItDoesNotHold) {
    auto source = populated_shell();
    source->version = 1000;  // the shell block in its legacy layout too
    const std::string text = session_text(1000, *source, changed_settings());

    // The window's shell gets fold 2 values of its own, so the checks below can tell a kept value
    // from one taken from the file or from a default.
    auto current = make_shell(2, 8, 1, 2);
    current->set_fold2_sf1_exponent(1.5);
    current->set_fold2_stiffness_factor(4);
    current->fold2_sf3_index = 1;
    current->use_undeformed_c0 = 0;
    session_record record;
    std::string error;
    ASSERT_TRUE(read_record(text, *current, record, error)) << error;
    EXPECT_EQ(record.version, 1000);
    const session_settings defaults;
    // The source had both of these set to true, but the legacy layout has no place for them, so
    // the record keeps the defaults. The tab and its settings are still read.
    EXPECT_EQ(record.settings.preferred_curvature_model, defaults.preferred_curvature_model);
    EXPECT_EQ(record.settings.use_mirror_symmetry, defaults.use_mirror_symmetry);
    EXPECT_EQ(record.settings.optimizer_tab, 2);
    EXPECT_EQ(record.settings.tab_values[0], 3);

    const shell_object& read = *record.shell;
    EXPECT_EQ(read.version, 2000);  // the member is never read
    // Items the legacy block lacks come from the window's shell, while the fold 1 index and the
    // modulus of 250 below come from the file.
    EXPECT_EQ(read.use_undeformed_c0, 0);
    EXPECT_EQ(read.fold2_sf1_exponent, 1.5);
    EXPECT_EQ(read.fold2_stiffness_factor, 4);
    EXPECT_EQ(read.fold2_young_modulus, current->fold2_young_modulus);
    EXPECT_EQ(read.fold2_sf3_index, 1);
    EXPECT_EQ(read.fold2_threshold, current->fold2_threshold);
    EXPECT_EQ(read.fold1_sf1_index, 1);
    EXPECT_EQ(read.young_modulus, 250);

    // A kept fold 2 index must name a column of the file's fields.
    current->fold2_sf3_index = 2;
    // The file has two fields, so index 2 is one past the last column. The limit comes from the
    // file's shell although the index comes from the window's.
    EXPECT_FALSE(read_record(text, *current, record, error));
    EXPECT_NE(error.find("fold 2"), std::string::npos) << error;
    // The same record held a shell from the successful read above, so a failed read has to clear
    // it rather than leave the old one behind.
    EXPECT_EQ(record.shell, nullptr);
}

// A window's items that read, for files whose shell block is the point.
std::string good_items() {
    // The shell is kept small because its block is cut off. These items read without error, so a
    // file built from them fails on account of its shell block.
    auto shell = make_shell(1, 4, 1, 1);
    const std::string whole = session_text(2000, *shell, {});
    return whole.substr(whole.find("intersection_test_vm"));
}

TEST(SessionRecord, TinyHostileBlocksFailAtOnce) {
    // The first version belongs to the window, the second opens the shell block. The text stops
    // where the midplane surface's sizes begin, and the blocks below supply those.
    const std::string head =
        "version\n2000\nshell_object>>>>>>>>>>>>>>>>>>>>>>>>>>>>\nversion\n2000\n"
        "midplane_surface>>>>>>>>>>>>>>>>>>>\n";
    const std::string cap_degree = std::to_string(max_sh_degree);
    const std::string cap_grid = std::to_string(max_grid_dimension);
    // The numbers are grid size, degree, mesh id, mesh degree, then rows and columns of the
    // coefficients. Degree L needs (L + 1)² rows: 529 for 22, 5041 for 70. Sizes at the caps fail
    // too, because the next token is the name of a window item where a row count should be.
    const std::string blocks[] = {
        "6\n2147483647\n",           // degree overflows (L+1)
        "2147483647\n6\n",           // grid overflows gdim²
        "9\n889\n",                  // a basis of gigabytes
        "2000\n1\n",                 // a grid of minutes
        "30\n22\n\n1\n784\n",        // a mesh of gigabytes
        "30\n22\n\n6\n97\n",
        "30\n22\n\n4\n22\n\n529\n1\n",  // coefficients announced, none given
        // At and just past the caps, and the largest edition's own sizes.
        "8\n" + cap_degree + "\n\n1\n" + cap_degree + "\n",
        cap_grid + "\n8\n\n1\n8\n",
        "8\n" + std::to_string(max_sh_degree + 1) + "\n",
        std::to_string(max_grid_dimension + 1) + "\n8\n",
        "60\n70\n\n2\n70\n",
        "60\n70\n\n2\n70\n\n5041\n1\n",
    };
    auto current = make_shell(2, 8, 1, 2);
    const std::string before = shell_block_text(*current);
    const std::string items = good_items();
    for (const std::string& block : blocks) {
        SCOPED_TRACE(block);
        const std::string text = head + block + items;
        session_record record;
        std::string error;
        // Counting is on for the read alone, so building the text and the test framework's
        // messages do not add to the total.
        bytes_allocated = 0;
        counting = true;
        const bool read = read_record(text, *current, record, error);
        counting = false;
        EXPECT_FALSE(read);
        EXPECT_FALSE(error.empty());
        // The bound is 2 MiB for the whole read. It holds only if the sizes are checked, and the
        // announced numbers found to be there, before a basis or mesh is built.
        EXPECT_LT(bytes_allocated, std::size_t(2) << 20) << error;
        EXPECT_EQ(shell_block_text(*current), before);
    }

    // The counter does see a basis being built.
    counting = true;
    bytes_allocated = 0;
    sh_basis basis(6, 12);
    counting = false;
    // One table of doubles over a 12 by 12 grid with (6 + 1)² = 49 functions takes 56448 bytes.
    // Without this check a counter that saw nothing would pass the loop above.
    EXPECT_GT(bytes_allocated, std::size_t(12 * 12 * 49 * 8));
}

// Begin and end of every whitespace-free run of a text.
std::vector<std::pair<std::size_t, std::size_t>> token_spans(const std::string& text) {
    // Spans are half open, from the first character to one past the last. The casts to unsigned
    // char are needed because isspace is undefined for negative values other than EOF.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        // Blanks at the end of the text lead here, so they do not produce an empty span.
        if (i == text.size()) break;
        const std::size_t b = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        spans.push_back({b, i});
    }
    return spans;
}

// The text with the token `offset` places after the first token equal to
// anchor replaced by with (an empty with removes it).
std::string with_token(const std::string& text, const std::string& anchor, int offset,
                       const std::string& with) {
    const auto spans = token_spans(text);
    for (std::size_t k = 0; k < spans.size(); ++k) {
        if (text.compare(spans[k].first, spans[k].second - spans[k].first, anchor) != 0) continue;
        // A negative offset names a token before the anchor: -1 wraps as an unsigned number and
        // the sum wraps back to k - 1. at() throws if the result lies outside the text.
        const auto& s = spans.at(k + static_cast<std::size_t>(offset));
        // The blanks on both sides stay, so an empty replacement makes the following token move up
        // by one, and a replacement with a blank in it inserts a token.
        return text.substr(0, s.first) + with + text.substr(s.second);
    }
    // A mistyped anchor is reported here as a test failure. It has to be the non-fatal kind, since
    // a fatal one returns without a value and this function returns a string.
    ADD_FAILURE() << "no token " << anchor;
    return text;
}

TEST(SessionRecord, MalformedFilesChangeNothing) {
    auto source = populated_shell();
    const std::string good = session_text(2000, *source, changed_settings());
    const std::string midplane = "midplane_surface>>>>>>>>>>>>>>>>>>>";
    const std::string undeformed = "undeformed_surface>>>>>>>>>>>>>>>>>>>";
    const std::string thickness = "Thickness_field_>>>>>>>>>>>>>>>>>>>";
    // "eve" is the last name of the expression-field surface; then 19
    // doubles, expression_lmax and the fold 1 indices.
    struct bad_file {
        const char* what;
        // The text may hold a NUL, which is why two rows build their token with an explicit length
        // of 4. Without it "0\0zz" would end at the NUL and become a valid 0.
        std::string text;
    };
    // After the midplane heading come grid at 1, degree at 2, mesh id at 3, mesh degree at 4, rows
    // at 5, columns at 6 and the first coefficient at 7. The value 4294967296 is 2^32, which would
    // become 0 if cut to 32 bits. A grid of one is put into three surfaces, so that they agree and
    // the size itself is what is refused.
    std::vector<bad_file> files = {
        {"empty", ""},
        {"blanks only", " \n\n\t"},
        {"version not a number", with_token(good, "version", 1, "two")},
        {"shell version not a number", with_token(good, midplane, -1, "2e3")},
        {"not a number in the shell", with_token(good, midplane, 7, "0.5x")},
        {"NUL inside a number", with_token(good, midplane, 7, std::string("0\0zz", 4))},
        {"negative size", with_token(good, midplane, 5, "-16")},
        {"huge size", with_token(good, midplane, 5, "4294967296")},
        {"size beyond int", with_token(good, midplane, 5, "99999999999999999999")},
        {"degree beyond the caps", with_token(good, midplane, 2, "100000")},
        {"grid of zero", with_token(good, midplane, 1, "0")},
        {"grid of one, which the form refuses", with_token(with_token(with_token(good, midplane, 1, "1"), undeformed, 1, "1"), "expression_field_surface>>>>>>>>>>>>>>>>>>>", 1, "1")},
        {"bad mesh id", with_token(good, midplane, 3, "7")},
        {"mesh degree not the basis degree", with_token(good, midplane, 4, "2")},
        {"grid mismatch", with_token(good, undeformed, 1, "12")},
        {"too few names", with_token(good, "eve", 0, "")},
        {"name count not the columns", with_token(good, "twist", -4, "4")},
        {"expression degree not its surface's", with_token(good, "eve", 20, "5")},
        {"field index beyond the columns", with_token(good, "eve", 21, "2")},
        {"field index below -1", with_token(good, "eve", 22, "-2")},
        {"fold 2 field index beyond the columns", with_token(good, "eve", 37, "2")},
        {"thickness rows", with_token(good, thickness, 1, "-16")},
        {"flag 2", with_token(good, "intersection_test_inner", 1, "2")},
        {"flag not a number", with_token(good, "show_hi_resolution", 1, "yes")},
        {"plot step 0", with_token(good, "fitting_plot_step", 1, "0")},
        {"NUL inside a setting", with_token(good, "fitting_plot_step", 1, std::string("7\0zz", 4))},
        {"tab beyond the five", with_token(good, "use_mirror_symmetry", 2, "9")},
        {"whole-number setting with a fraction", with_token(good, "use_mirror_symmetry", 3, "3.5")},
        {"setting not a number", with_token(good, "use_mirror_symmetry", 5, "abc")},
        {"something after the last item", good + "extra\n"},
        {"something between shell and settings",
         with_token(good, "intersection_test_vm", 0, "0 intersection_test_vm")},
        {"an item missing between shell and settings", with_token(good, thickness, 3, "")},
    };
    // Each cut drops at least the last token, so none of these texts is complete; the cut at k = 0
    // is the empty text. This covers a file that ends early at any item.
    const auto spans = token_spans(good);
    for (std::size_t k = 0; k < spans.size(); ++k)
        files.push_back({"cut before a token", good.substr(0, spans[k].first)});

    auto current = make_shell(2, 8, 1, 2);
    const std::string before = shell_block_text(*current);
    for (const bad_file& f : files) {
        SCOPED_TRACE(f.what);
        // Record and error are new for each file, so a message or shell from an earlier one cannot
        // satisfy the checks.
        session_record record;
        std::string error;
        EXPECT_FALSE(read_record(f.text, *current, record, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(record.shell, nullptr);
    }
    EXPECT_EQ(shell_block_text(*current), before);

    // The unchanged file does read: the table's failures are its mutations.
    session_record record;
    std::string error;
    EXPECT_TRUE(read_record(good, *current, record, error)) << error;
}

TEST(SessionFiles, WrittenFileReadsBack) {
    scratch_dir dir;
    auto shell = populated_shell();
    const std::string text = session_text(2000, *shell, changed_settings());
    bool opened = false;
    std::string error;
    // The path is a temporary string that lives until the end of this statement, so the pointer is
    // good for the call and must not be kept.
    ASSERT_TRUE(write_session_text(dir.file("a.pcs").c_str(), text, opened, error)) << error;
    std::string read;
    ASSERT_TRUE(read_session_text(dir.file("a.pcs").c_str(), read, opened, error)) << error;
    EXPECT_EQ(read, text);
}

TEST(SessionFiles, WhatCannotBeOpenedOrIsNoFile) {
    scratch_dir dir;
    // Opening a fifo for reading normally waits for a writer, and none comes here, so the reader
    // has to open it without blocking.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    struct unreadable {
        std::string path;
        // What opened must be after the call. A directory can be opened for reading although it
        // cannot be read, and /dev/zero opens but has no end, so these three fail after opening.
        bool opens;
    };
    const unreadable paths[] = {{dir.file("missing.pcs"), false},
                                {dir.path, true},
                                {dir.file("fifo"), true},
                                {"/dev/zero", true}};
    for (const unreadable& u : paths) {
        SCOPED_TRACE(u.path);
        // A watchdog: a reader that blocks fails the test instead of hanging it.
        auto result = std::async(std::launch::async, [&u] {
            std::string text = "kept";
            // Starts as the opposite of the expected value, so the check passes only if the reader
            // sets it. In the same way text starts as "kept" to show that a failed read leaves the
            // caller's string alone.
            bool opened = !u.opens;
            std::string error;
            const bool ok = read_session_text(u.path.c_str(), text, opened, error);
            return !ok && opened == u.opens && !error.empty() && text == "kept";
        });
        ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_TRUE(result.get());
    }
}

TEST(SessionFiles, FailedSaveLeavesTheOldFile) {
    scratch_dir dir;
    const std::string target = dir.file("old.pcs");
    const std::string old = "version\n2000\nthe old session\n";
    write_file(target, old);
    // At 100000 bytes the text is well past the 4096 allowed below, so the write cannot complete,
    // while the old file is short enough to fit.
    const std::string text(100000, '7');

    bool opened = true;
    std::string error;
    EXPECT_FALSE(write_session_text(dir.file("no/such/dir.pcs").c_str(), text, opened, error));
    EXPECT_FALSE(opened);
    // The target is an existing directory here, so the path is found but cannot be opened for
    // writing, unlike the missing folder above.
    EXPECT_FALSE(write_session_text(dir.path.c_str(), text, opened, error));
    EXPECT_FALSE(opened);

    // Writes that fail once the file is open.
    error.clear();
    // Declared outside the block so the result can be checked after the limit object is gone. It
    // starts as true, the value the check refuses.
    bool written = true;
    {
        file_size_limit limit(4096);
        // Without an active limit the write would succeed and replace the old file, so the test
        // stops here instead.
        ASSERT_TRUE(limit.active);
        written = write_session_text(target.c_str(), text, opened, error);
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(error.empty());
    // The old bytes must still be there, so the target may not be truncated before the new text is
    // completely written. The listing below includes names that start with a dot, so a hidden
    // temporary file would raise the count above 1.
    EXPECT_EQ(contents_of(target), old);
    // Nothing is left beside it.
    EXPECT_EQ(std::system(("test $(ls -A " + dir.path + " | wc -l) -eq 1").c_str()), 0);
}

}  // namespace
