// The session file without a window: writing, reading and checking the whole
// file before anything is taken from it, and the file layer under both.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/session_record.h"
#include "geometry/platform_io.h"
#include "geometry/resolution_limits.h"
#include "geometry/sh_surface.h"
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

// An optimizer setting its reader would refuse is not written.
TEST(SessionRecord, SettingThatIsNotFiniteIsNotWritten) {
    auto shell = make_shell(1, 4, 1, 1);
    session_settings s;
    EXPECT_EQ(session_refusal(*shell, s), "");
    s.tab_values[3] = std::numeric_limits<double>::infinity();
    std::ostringstream os;
    write_session(os, 2000, *shell, s);
    EXPECT_TRUE(os.fail());
    EXPECT_EQ(os.str(), "");
    EXPECT_EQ(session_refusal(*shell, s), "the setting lineEdit_SBPLX_dx is not a finite number");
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

// The expression-field surface of a session, as read, saved as a shape file
// and read back; false when the save is refused (the reason in error).
bool shape_saved_from(const std::string& session, const std::string& path, sh_surface& back,
                      std::string& error) {
    auto current = make_shell(2, 8, 1, 2);
    session_record record;
    if (!read_record(session, *current, record, error)) {
        ADD_FAILURE() << "the session is refused: " << error;
        return false;
    }
    if (!record.shell->expression_field_surface->write_shp3(path.c_str(), &error)) return false;
    testing::internal::CaptureStdout();
    const bool read = back.read_shp3(path.c_str(), &error);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(read) << error;
    return read;
}

// A hand-made session may name fewer fields than it has columns: the
// columns are named as a shape file's are, and a shape save keeps them all.
TEST(SessionRecord, UnnamedFieldColumnsAreNamedAndKeptByAShapeSave) {
    auto source = populated_shell();
    const std::string good = session_text(2000, *source, changed_settings());
    // The expression-field surface's names: the count, x, y, z, twist, eve.
    const std::string no_eve = with_token(with_token(good, "twist", -4, "4"), "eve", 0, "");
    struct naming {
        const char* what;
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {"one field unnamed", no_eve, {"x", "y", "z", "twist", "field_2"}},
        {"both fields unnamed", with_token(with_token(no_eve, "twist", -4, "3"), "twist", 0, ""),
         {"x", "y", "z", "field_1", "field_2"}},
    };
    scratch_dir dir;
    for (const naming& c : cases) {
        SCOPED_TRACE(c.what);
        auto current = make_shell(2, 8, 1, 2);
        session_record record;
        std::string error;
        ASSERT_TRUE(read_record(c.text, *current, record, error)) << error;
        EXPECT_EQ(record.shell->expression_field_surface->component_names, c.names);

        sh_surface back(2, 6, 1);
        ASSERT_TRUE(shape_saved_from(c.text, dir.file("s.shp3"), back, error)) << error;
        std::vector<std::string> as_read = c.names;
        as_read.back() += "\n";  // the names line's own, as the shape reader keeps it
        EXPECT_EQ(back.component_names, as_read);
        ASSERT_EQ(back.field_coefficients.cols(), 2);
        EXPECT_EQ(back.field_coefficients(2, 0), 1.0);
        EXPECT_EQ(back.field_coefficients(4, 1), -0.25);
    }
}

// Two names within the session's limit of a megabyte each make a names line
// beyond the shape file's: the shape save refuses and leaves the file.
TEST(SessionRecord, NamesThatASessionHoldsButAShapeFileCannot) {
    auto source = populated_shell();
    const std::string good = session_text(2000, *source, changed_settings());
    const std::string long_names = with_token(with_token(good, "twist", 0, std::string(600000, 't')),
                                              "eve", 0, std::string(600000, 'e'));
    scratch_dir dir;
    const std::string path = dir.file("s.shp3");
    write_file(path, "old shape\n");
    sh_surface back(2, 6, 1);
    std::string error;
    EXPECT_FALSE(shape_saved_from(long_names, path, back, error));
    EXPECT_NE(error.find("the names line would be 1200008 characters long, more than the 1048576"),
              std::string::npos)
        << error;
    EXPECT_EQ(contents_of(path), "old shape\n");
}

// A file cut short, or with items missing or added, says in which block and
// at which item reading stopped.
TEST(SessionRecord, ARefusalSaysWhereReadingStopped) {
    auto source = populated_shell();
    const std::string good = session_text(2000, *source, changed_settings());
    const auto spans = token_spans(good);
    // The text up to the token `offset` places after the first token equal to anchor.
    const auto cut_before = [&](const std::string& anchor, int offset) {
        for (std::size_t k = 0; k < spans.size(); ++k)
            if (good.compare(spans[k].first, spans[k].second - spans[k].first, anchor) == 0)
                return good.substr(0, spans.at(k + static_cast<std::size_t>(offset)).first);
        ADD_FAILURE() << "no token " << anchor;
        return good;
    };
    const std::string midplane = "midplane_surface>>>>>>>>>>>>>>>>>>>";
    const std::string undeformed = "undeformed_surface>>>>>>>>>>>>>>>>>>>";
    const std::string thickness = "Thickness_field_>>>>>>>>>>>>>>>>>>>";
    // Degree 3 (16 coefficients) for the shapes; degree 2 with two fields and
    // the names x, y, z, twist, eve for the expression-field surface.
    struct cut {
        std::string text;
        const char* says;
    } cuts[] = {
        {cut_before("version", 1), "the file ends in the session version"},
        {cut_before("version", 2), "the file ends in the shell_object label"},
        {cut_before("version", 3), "shell: the file ends in the version label"},
        {cut_before(midplane, -1), "shell: the file ends in the shell version"},
        {cut_before(midplane, 0), "shell: the file ends in the midplane_surface label"},
        {cut_before(midplane, 1), "shell: midplane_surface: basis: the file ends in gdim"},
        {cut_before(midplane, 2), "shell: midplane_surface: basis: the file ends in L_max"},
        {cut_before(midplane, 3), "shell: midplane_surface: mesh: the file ends in the mesh id"},
        {cut_before(midplane, 4), "shell: midplane_surface: mesh: the file ends in L_max"},
        {cut_before(midplane, 5), "shell: midplane_surface: the file ends in the row count of xc"},
        {cut_before(midplane, 6), "shell: midplane_surface: the file ends in the column count of xc"},
        {cut_before(midplane, 18), "shell: midplane_surface: the file ends in xc value 12 of 16"},
        {cut_before(midplane, 45), "shell: midplane_surface: the file ends in zc value 3 of 16"},
        {cut_before(undeformed, 1), "shell: undeformed_surface: basis: the file ends in gdim"},
        {cut_before("twist", -18),
         "shell: expression_field_surface: the file ends in scalar-field value 5 of 18"},
        {cut_before("twist", -4),
         "shell: expression_field_surface: the file ends in the component name count"},
        {cut_before("twist", 0),
         "shell: expression_field_surface: the file ends in component name 4 of 5"},
        {cut_before("eve", 1), "shell: the file ends in the Young's modulus"},
        {cut_before("eve", 3), "shell: the file ends in the Poisson ratio"},
        {cut_before("eve", 20), "shell: the file ends in expression_lmax"},
        {cut_before("eve", 32), "shell: the file ends in the threshold of fold 2"},
        {cut_before(thickness, 0), "shell: the file ends in the Thickness_field_ label"},
        {cut_before(thickness, 1), "shell: the file ends in the row count of the thickness field"},
        {cut_before(thickness, 5), "shell: the file ends in thickness field value 3 of 16"},
        {cut_before("intersection_test_vm", 0),
         "window settings: the file ends in intersection_test_vm"},
        {cut_before("model_for_C_o", 0), "window settings: the file ends in model_for_C_o"},
        {cut_before("use_mirror_symmetry", 2), "window settings: the file ends in the optimizer tab"},
        {cut_before("use_mirror_symmetry", 18),
         "window settings: the file ends in lineEdit_ISRES_vtol"},
        // Items missing or added inside a complete file are told from its end.
        {with_token(good, "intersection_test_vm", -1, ""),
         "shell: not a number for thickness field value 16 of 16: \"intersection_test_vm\""},
        {with_token(good, "intersection_test_vm", 0, "7 intersection_test_vm"),
         "shell: unexpected item \"7\" after the block"},
        {with_token(good, "intersection_test_inner", 1, ""),
         "intersection_test_inner is \"intersection_test_outer\", not a whole number"},
    };
    auto current = make_shell(2, 8, 1, 2);
    for (const cut& c : cuts) {
        SCOPED_TRACE(c.says);
        session_record record;
        std::string error;
        EXPECT_FALSE(read_record(c.text, *current, record, error));
        EXPECT_EQ(error, c.says);
    }
}

// Values the form's fields would refuse, and values that are not finite:
// each file is a written one with one token changed.
TEST(SessionRecord, ValuesTheFieldsRefuseAndValuesThatAreNotFinite) {
    auto source = populated_shell();
    const std::string good = session_text(2000, *source, changed_settings());
    const std::string midplane = "midplane_surface>>>>>>>>>>>>>>>>>>>";
    const std::string thickness = "Thickness_field_>>>>>>>>>>>>>>>>>>>";
    // After "eve", the last name of the expression-field surface: the 19
    // doubles, expression_lmax, the fold 1 indices, the 12 fold 2 doubles.
    struct bad_value {
        std::string text;
        const char* says;  // the item and the value, as the refusal gives them
    };
    const bad_value files[] = {
        {with_token(good, "eve", 3, "nan"), "poisson_ratio (Poisson's ratio) is nan, not a number above -1"},
        {with_token(good, "eve", 3, "2147483648"), "poisson_ratio (Poisson's ratio) is 2147483648, not"},
        {with_token(good, "eve", 3, "0.5"), "poisson_ratio (Poisson's ratio) is 0.5, not"},
        {with_token(good, "eve", 1, "-1"), "young_modulus (Young's modulus) is -1, not a number above 0"},
        {with_token(good, "eve", 1, "nan"), "young_modulus (Young's modulus) is nan"},
        {with_token(good, "eve", 9, "inf"), "lame_lambda is inf, not a finite number"},
        {with_token(good, "eve", 13, "-inf"), "fold1_stiffness_factor (Fold 1 stiffness factor) is -inf"},
        {with_token(good, "eve", 19, "nan"), "constraint_spacing (Constraining surface distance) is nan"},
        {with_token(good, "eve", 32, "inf"), "fold2_threshold (Fold 2 field cutoff) is inf"},
        {with_token(good, midplane, 8, "nan"), "midplane_surface xc row 1 is nan, not a finite number"},
        {with_token(good, midplane, 8, "inf"), "midplane_surface xc row 1 is inf"},
        {with_token(good, "twist", -5, "nan"),
         "expression_field_surface scalar-field coefficients row 8, column 1 is nan"},
        {with_token(good, thickness, 6, "nan"), "thickness field row 3 is nan"},
        {with_token(good, thickness, 3, "-0.5"),
         "thickness field row 0 (Shell thickness) is -0.5, not a number of at least 0"},
        // Values that pass their rule but overflow the moduli derived from them.
        {with_token(good, "eve", 1, "1e308"), "the moduli derived from young_modulus 1e+308,"},
        {with_token(good, "eve", 13, "1e307"), "fold1_stiffness_factor 1e+307 and"},
        {with_token(good, thickness, 3, "1e103"), "thickness 1e+103,"},
        // The optimizer tabs: a fitting degree the start would refuse, a tolerance that is no number.
        {with_token(good, "use_mirror_symmetry", 3, "0"),
         "lineEdit_SBPLX_Lmax_fit is 0, not a whole number from 1 to"},
        {with_token(good, "use_mirror_symmetry", 10, "nan"), "lineEdit_COBYLA_xtol is nan"},
    };
    auto current = make_shell(2, 8, 1, 2);
    const std::string before = shell_block_text(*current);
    for (const bad_value& f : files) {
        SCOPED_TRACE(f.says);
        session_record record;
        std::string error;
        EXPECT_FALSE(read_record(f.text, *current, record, error));
        EXPECT_NE(error.find(f.says), std::string::npos) << error;
        EXPECT_EQ(record.shell, nullptr);
    }
    EXPECT_EQ(shell_block_text(*current), before);
}

// ---- values at the bounds of the fields' rules ------------------------------------

// An input of the moduli derivation, with its field, set as the field sets it.
struct bounded_input {
    const parameter_field* field;
    double material_inputs::*input;
    void (*set)(shell_object&, double);
    double (*get)(const shell_object&);
};
const bounded_input young_input{&parameter_fields::young_modulus, &material_inputs::young_modulus,
                                [](shell_object& s, double v) { s.set_young_modulus(v); },
                                [](const shell_object& s) { return s.young_modulus; }};
const bounded_input poisson_input{&parameter_fields::poisson_ratio, &material_inputs::poisson_ratio,
                                  [](shell_object& s, double v) { s.set_poisson_ratio(v); },
                                  [](const shell_object& s) { return s.poisson_ratio; }};
// As set_thickness, without moving the offset surfaces.
const bounded_input thickness_input{&parameter_fields::shell_thickness, &material_inputs::thickness,
                                    [](shell_object& s, double v) {
                                        s.thickness_field(0) = v;
                                        s.set_poisson_ratio(s.poisson_ratio);
                                    },
                                    [](const shell_object& s) { return s.thickness_field(0); }};
const bounded_input fold1_factor_input{
    &parameter_fields::fold1_stiffness_factor, &material_inputs::fold1_stiffness_factor,
    [](shell_object& s, double v) { s.set_fold1_stiffness_factor(v); },
    [](const shell_object& s) { return s.fold1_stiffness_factor; }};
const bounded_input fold2_factor_input{
    &parameter_fields::fold2_stiffness_factor, &material_inputs::fold2_stiffness_factor,
    [](shell_object& s, double v) { s.set_fold2_stiffness_factor(v); },
    [](const shell_object& s) { return s.fold2_stiffness_factor; }};

material_inputs inputs_of(const shell_object& s) {
    return {s.young_modulus, s.poisson_ratio, s.thickness_field(0), s.fold1_stiffness_factor,
            s.fold2_stiffness_factor};
}

// Whether the reader, which applies the field's rule and the derived-moduli
// check, takes value in place of the input.
bool reader_takes(const bounded_input& b, material_inputs in, double value) {
    in.*b.input = value;
    return parameter_accepted(b.field->rule, value) && derived_moduli_finite(in);
}

// The largest magnitude in the direction of sign that the derived-moduli
// check takes for the input, found over the doubles' bit patterns.
double derived_limit(const bounded_input& b, const material_inputs& in, double sign) {
    const auto bits = [](double v) {
        std::uint64_t u;
        std::memcpy(&u, &v, sizeof u);
        return u;
    };
    const auto value = [sign](std::uint64_t u) {
        double v;
        std::memcpy(&v, &u, sizeof v);
        return sign * v;
    };
    std::uint64_t taken = bits(1.0), refused = bits(std::numeric_limits<double>::max());
    EXPECT_TRUE(reader_takes(b, in, value(taken)));
    EXPECT_FALSE(reader_takes(b, in, value(refused)));
    while (refused - taken > 1) {
        const std::uint64_t middle = taken + (refused - taken) / 2;
        (reader_takes(b, in, value(middle)) ? taken : refused) = middle;
    }
    return value(taken);
}

double six_digits(double v) {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << v;
    double back = 0;
    EXPECT_TRUE(parse_double_c(s.str(), back));
    return back;
}

// Each bound of the fields' rules, and each limit the derived moduli put on
// an input, approached from inside by 1e-7 relative and by the last double:
// the session opens and gives the value back, exactly where six digits would
// have carried it over the bound, and in six digits elsewhere.
TEST(SessionRecord, ValuesAtTheBoundsOfTheRulesOpenAgain) {
    struct bound_case {
        std::string what;
        const bounded_input* input;
        double value;
        bool must_cross;                   // six digits are known to cross the bound
        void (*prepare)(shell_object&);  // the other inputs, when not a fresh shell's
    };
    std::vector<bound_case> cases = {
        {"Poisson's ratio below 0.5 by 1e-7", &poisson_input, 0.5 * (1 - 1e-7), true, nullptr},
        {"Poisson's ratio, last double below 0.5", &poisson_input, std::nextafter(0.5, 0.0), true,
         nullptr},
        {"Poisson's ratio 0.4999999", &poisson_input, 0.4999999, true, nullptr},
        {"Poisson's ratio above -1 by 1e-7", &poisson_input, -1 * (1 - 1e-7), true, nullptr},
        {"Poisson's ratio, first double above -1", &poisson_input, std::nextafter(-1.0, 0.0), true,
         nullptr},
        {"Poisson's ratio -0.9999999", &poisson_input, -0.9999999, true, nullptr},
        {"Young's modulus, first double above 0", &young_input, std::nextafter(0.0, 1.0), false,
         nullptr},
        {"thickness 0", &thickness_input, 0.0, false, nullptr},
        {"thickness, first double above 0", &thickness_input, std::nextafter(0.0, 1.0), false,
         nullptr},
        // With these factors the limit of E lies between 1.0000051e308 and
        // its six-digit form 1.00001e+308.
        {"Young's modulus 1.0000051e308 below its limit", &young_input, 1.0000051e308, true,
         [](shell_object& s) {
             s.set_poisson_ratio(0);
             s.set_fold2_stiffness_factor(1);
             s.set_fold1_stiffness_factor(std::numeric_limits<double>::max() / 1.0000075e308);
         }},
    };
    // The limits the derived moduli put on an input, from either side where
    // its rule lets it be negative.
    const material_inputs fresh = inputs_of(*make_shell(1, 4, 1, 1));
    const struct {
        const bounded_input* input;
        double sign;
    } limits[] = {{&young_input, 1},        {&thickness_input, 1},    {&fold1_factor_input, 1},
                  {&fold1_factor_input, -1}, {&fold2_factor_input, 1}, {&fold2_factor_input, -1}};
    for (const auto& l : limits) {
        const double limit = derived_limit(*l.input, fresh, l.sign);
        for (const double v : {limit * (1 - 1e-7), limit, std::nextafter(limit, 0.0)})
            cases.push_back({std::string(l.input->field->name) + " " + round_trip_text(v) + " within " +
                                 round_trip_text(limit),
                             l.input, v, false, nullptr});
    }

    for (const bound_case& c : cases) {
        SCOPED_TRACE(c.what);
        auto shell = make_shell(1, 4, 1, 1);
        if (c.prepare) c.prepare(*shell);
        c.input->set(*shell, c.value);
        ASSERT_EQ(c.input->get(*shell), c.value);
        ASSERT_TRUE(reader_takes(*c.input, inputs_of(*shell), c.value));
        const bool crosses = !reader_takes(*c.input, inputs_of(*shell), six_digits(c.value));
        if (c.must_cross) {
            EXPECT_TRUE(crosses);
        }

        EXPECT_EQ(session_refusal(*shell, {}), "");
        const std::string text = session_text(2000, *shell, {});
        session_record record;
        std::string error;
        const bool read = read_record(text, *make_shell(2, 8, 1, 2), record, error);
        EXPECT_TRUE(read) << error;
        if (!read) continue;
        EXPECT_EQ(c.input->get(*record.shell), crosses ? c.value : six_digits(c.value));
        // The moduli derived from it keep six digits.
        EXPECT_EQ(record.shell->lame_lambda, six_digits(shell->lame_lambda));
        EXPECT_EQ(record.shell->fold1_bending_modulus, six_digits(shell->fold1_bending_modulus));
    }
}

// Only the values six digits would carry over a bound get more digits: the
// text is the six-digit one with those tokens changed, and writing what was
// read gives the same bytes again.
TEST(SessionRecord, OnlyTheValuesThatNeedThemGetMoreDigits) {
    auto shell = populated_shell();
    shell->set_young_modulus(100.0000001);
    shell->set_poisson_ratio(0.4999999);
    shell->thickness_field(0) = 0.123456789;
    shell->set_fold1_sf2_exponent(0.123456789);
    const std::string text = session_text(2000, *shell, changed_settings());

    // The block as the writer without the reader's check prints it: six
    // digits throughout, ν as "0.5".
    const std::string head = "version\n2000\nshell_object>>>>>>>>>>>>>>>>>>>>>>>>>>>>\n";
    std::string six = head + shell_block_text(*shell) + text.substr(text.find("intersection_test_vm"));
    six = with_token(six, "eve", 3, "0.4999999");
    EXPECT_EQ(text, six);

    session_record record;
    std::string error;
    ASSERT_TRUE(read_record(text, *shell, record, error)) << error;
    EXPECT_EQ(record.shell->poisson_ratio, 0.4999999);
    EXPECT_EQ(record.shell->young_modulus, 100);
    EXPECT_EQ(record.shell->fold1_poisson_ratio, 0.5);  // taken as read, held to no rule
    EXPECT_EQ(session_text(2000, *record.shell, record.settings), text);
}

// What the reader refuses even when written exactly is refused by the
// writer, which says what the reader would say of the same values.
TEST(SessionRecord, WhatCannotReadBackIsRefusedAsTheReaderRefusesIt) {
    static constexpr double huge = 1.7e308;
    struct refused_case {
        const char* what;
        void (*spoil)(shell_object&, session_settings&);
        const char* says;
        // The window's item as the spoiled setting would be written.
        const char* item_anchor;
        int item_offset;
        const char* item_text;
    } cases[] = {
        {"thickness 1.7e308",
         [](shell_object& s, session_settings&) { s.thickness_field(0) = huge; },
         "shell: the moduli derived from young_modulus 250, poisson_ratio 0.45, thickness 1.7e+308,",
         nullptr, 0, nullptr},
        {"thickness -1.7e308",
         [](shell_object& s, session_settings&) { s.thickness_field(0) = -huge; },
         "shell: thickness field row 0 (Shell thickness) is -1.7e+308, not a number of at least 0",
         nullptr, 0, nullptr},
        {"thickness -1e-300",
         [](shell_object& s, session_settings&) { s.thickness_field(0) = -1e-300; },
         "shell: thickness field row 0 (Shell thickness) is -1e-300, not a number of at least 0",
         nullptr, 0, nullptr},
        {"Poisson's ratio 0.5", [](shell_object& s, session_settings&) { s.poisson_ratio = 0.5; },
         "shell: poisson_ratio (Poisson's ratio) is 0.5, not a number above -1 and below 0.5",
         nullptr, 0, nullptr},
        {"Young's modulus 0", [](shell_object& s, session_settings&) { s.young_modulus = 0; },
         "shell: young_modulus (Young's modulus) is 0, not a number above 0", nullptr, 0, nullptr},
        {"fold 2 factor 1e308",
         [](shell_object& s, session_settings&) { s.fold2_stiffness_factor = 1e308; },
         "fold2_stiffness_factor 1e+308 would not be finite", nullptr, 0, nullptr},
        {"SBPLX fitting degree 0", [](shell_object&, session_settings& t) { t.tab_values[0] = 0; },
         "lineEdit_SBPLX_Lmax_fit is 0, not a whole number from 1 to", "use_mirror_symmetry", 3, "0"},
        {"plot step 0", [](shell_object&, session_settings& t) { t.fitting_plot_step = 0; },
         "fitting_plot_step is 0, not a whole number of at least 1", "fitting_plot_step", 1, "0"},
        {"optimizer tab 9", [](shell_object&, session_settings& t) { t.optimizer_tab = 9; },
         "the optimizer tab is 9, not 0 to 4", "use_mirror_symmetry", 2, "9"},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.what);
        auto shell = populated_shell();
        session_settings settings = changed_settings();
        // The file as it would be without the writer's checks.
        const std::string good = session_text(2000, *shell, settings);
        std::string items = good.substr(good.find("intersection_test_vm"));
        if (c.item_anchor) items = with_token(items, c.item_anchor, c.item_offset, c.item_text);
        c.spoil(*shell, settings);
        const std::string unchecked =
            "version\n2000\nshell_object>>>>>>>>>>>>>>>>>>>>>>>>>>>>\n" + shell_block_text(*shell) + items;
        session_record record;
        std::string reader_says;
        ASSERT_FALSE(read_record(unchecked, *make_shell(2, 8, 1, 2), record, reader_says));

        const std::string refusal = session_refusal(*shell, settings);
        EXPECT_NE(refusal.find(c.says), std::string::npos) << refusal;
        EXPECT_EQ(refusal, reader_says);
        std::ostringstream os;
        os.imbue(std::locale::classic());
        write_session(os, 2000, *shell, settings);
        EXPECT_TRUE(os.fail());
    }
}

// The session as the three surfaces' resolutions make it, with unit spheres
// and the parameters of a fresh shell.
std::string session_at(const surface_layout (&layouts)[3]) {
    auto small = make_shell(1, 2, 1, 1);
    std::ostringstream surface_text;
    write_sh_surface_block(surface_text, *small->midplane_surface);
    std::string block = shell_block_text(*small);
    for (const surface_layout& s : layouts) {
        std::ostringstream big;
        big << s.gdim << "\n" << s.L_max << "\n\n" << s.mesh_id << "\n" << s.L_max << "\n\n";
        const int n = (s.L_max + 1) * (s.L_max + 1);
        for (int c = 0; c < 3; ++c) {
            big << n << "\n1\n";
            for (int k = 0; k < n; ++k) big << (k == c + 1 ? 1 : 0) << "\n";
        }
        big << "0\n0\n3\nx\ny\nz\n";
        // Surfaces replaced in order: a replaced one no longer matches.
        const std::size_t at = block.find(surface_text.str());
        block.replace(at, surface_text.str().size(), big.str());
    }
    const int n = (layouts[0].L_max + 1) * (layouts[0].L_max + 1);
    std::string thickness = "Thickness_field_>>>>>>>>>>>>>>>>>>>\n" + std::to_string(n) + "\n1\n0.5\n";
    for (int k = 1; k < n; ++k) thickness += "0\n";
    block = block.substr(0, block.find("Thickness_field_")) + thickness;
    const std::string text =
        "version\n2000\nshell_object>>>>>>>>>>>>>>>>>>>>>>>>>>>>\n" + block + good_items();
    // expression_lmax follows the 19 doubles after the last surface's names.
    const std::size_t after = text.rfind("z\n\n", text.find("Thickness_field_")) + 3;
    std::string tail = text.substr(after);
    const auto spans = token_spans(tail);
    tail.replace(spans[19].first, spans[19].second - spans[19].first,
                 std::to_string(layouts[2].L_max));
    return text.substr(0, after) + tail;
}

constexpr window_resolution lite_window{22, 4, 4};
constexpr window_resolution low_window{36, 4, 4};
constexpr window_resolution high_window{36, 5, 5};
constexpr window_resolution high_window_at_70{70, 5, 5};

TEST(SessionBudget, EditionSessionsOpenAndOneBudgetHoldsForTheWhole) {
    struct row {
        const char* what;
        surface_layout surfaces[3];
        window_resolution window;
        bool opens;
    };
    const row rows[] = {
        {"Lite at its own settings", {{22, 30, 2}, {22, 30, 2}, {16, 30, 2}}, lite_window, true},
        {"Lite after a shape save", {{22, 30, 2}, {22, 30, 2}, {22, 30, 2}}, lite_window, true},
        {"Low at its own settings", {{36, 60, 2}, {36, 60, 2}, {70, 60, 2}}, low_window, true},
        {"High at its own settings", {{36, 60, 2}, {36, 60, 2}, {70, 60, 2}}, high_window, true},
        {"High after a shape save at 70", {{70, 60, 2}, {70, 60, 2}, {70, 60, 2}},
         high_window_at_70, true},
        {"the same opened in a High window at 36", {{70, 60, 2}, {70, 60, 2}, {70, 60, 2}},
         high_window, true},
        {"High session opened in Lite", {{36, 60, 2}, {36, 60, 2}, {70, 60, 2}}, lite_window, true},
        // Grid 128 and mesh 6, as the fields allow at the window's degree.
        {"grid 128 on mesh 6 at degree 1", {{1, 128, 6}, {1, 128, 6}, {1, 128, 6}}, lite_window,
         true},
        // Three surfaces each just inside the surface cap: 6 GB together.
        {"three surfaces of degree 65 on mesh 6", {{65, 2, 6}, {65, 2, 6}, {65, 2, 6}},
         lite_window, false},
        {"the same without a window", {{65, 2, 6}, {65, 2, 6}, {65, 2, 6}}, {0, 0, 0}, false},
        // What the fields would refuse for the same settings.
        {"grid 128 with fields of degree 70", {{36, 128, 2}, {36, 128, 2}, {70, 128, 2}},
         high_window, false},
        {"a scalar-field display mesh beyond its cap", {{36, 8, 2}, {36, 8, 2}, {100, 8, 2}},
         high_window, false},
        {"the window's degree on the file's grid and mesh", {{1, 128, 6}, {1, 128, 6}, {1, 8, 1}},
         {60, 4, 4}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const window_resolution* window = r.window.lmax > 0 ? &r.window : nullptr;
        const std::string why = session_resolution_refusal(r.surfaces, window);
        EXPECT_EQ(why.empty(), r.opens) << why;
        const std::int64_t bytes = session_table_bytes(r.surfaces, window);
        ASSERT_GT(bytes, 0);
        if (r.opens) {
            EXPECT_LE(bytes, max_session_bytes);
        }
    }
    // The refusal gives the estimate and the budget.
    const surface_layout hostile[3] = {{65, 2, 6}, {65, 2, 6}, {65, 2, 6}};
    EXPECT_EQ(session_resolution_refusal(hostile, &lite_window),
              "the session's tables would need " +
                  std::to_string((session_table_bytes(hostile, &lite_window) + (1 << 20) - 1) >> 20) +
                  " MB (at most " + std::to_string(max_session_bytes >> 20) + " MB)");
}

// A session of a few kilobytes that asks for gigabytes is refused before any
// table is built, in its own block reader too.
TEST(SessionBudget, RefusedBeforeAnythingIsBuilt) {
    const surface_layout hostile[3] = {{65, 2, 6}, {65, 2, 6}, {65, 2, 6}};
    const std::string text = session_at(hostile);
    EXPECT_LT(text.size(), std::size_t(100000));
    auto current = make_shell(2, 8, 1, 2);
    const std::string before = shell_block_text(*current);
    session_record record;
    std::string error;
    bytes_allocated = 0;
    counting = true;
    const bool read = parse_session_items(text, record, error) &&
                      stage_shell_block(text, *current, record, error, &lite_window);
    counting = false;
    EXPECT_FALSE(read);
    EXPECT_NE(error.find("the session's tables would need"), std::string::npos) << error;
    EXPECT_LT(bytes_allocated, std::size_t(4) << 20);
    EXPECT_EQ(shell_block_text(*current), before);

    // The same hand-written layout at a small size does read.
    const surface_layout small[3] = {{3, 6, 1}, {3, 6, 1}, {2, 6, 1}};
    EXPECT_TRUE(parse_session_items(session_at(small), record, error) &&
                stage_shell_block(session_at(small), *current, record, error, &lite_window))
        << error;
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

// The writer takes what the reader's size cap takes, and no byte more: a
// longer text is refused with the reason before anything is touched.
TEST(SessionFiles, TextBeyondTheReadersCapIsNotWritten) {
    scratch_dir dir;
    const std::string target = dir.file("old.pcs");
    const std::string old = "version\n2000\nthe old session\n";
    write_file(target, old);
    std::string text(max_session_file_bytes + 1, '7');

    bool opened = false;
    std::string error;
    EXPECT_FALSE(write_session_text(target.c_str(), text, opened, error));
    EXPECT_TRUE(opened);
    EXPECT_EQ(error, "the session would take 268435457 bytes, more than the 268435456 a session "
                     "file may hold");
    EXPECT_EQ(contents_of(target), old);
    EXPECT_EQ(std::system(("test $(ls -A " + dir.path + " | wc -l) -eq 1").c_str()), 0);

    text.pop_back();
    ASSERT_TRUE(write_session_text(target.c_str(), text, opened, error)) << error;
    std::string read;
    ASSERT_TRUE(read_session_text(target.c_str(), read, opened, error)) << error;
    EXPECT_EQ(read.size(), max_session_file_bytes);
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
