/*
 * Converts a session to text and back, holding both directions to the same rules. One function
 * fixes the order of the window's items, and visitors that write, count or read them walk through
 * it. Parsing takes those items from the end of the text and records where the shell block before
 * them lies; stage_shell_block then reads that block into a separate shell, so it needs the record
 * that parse_session_items filled from the same text. The writer runs the reader's checks first,
 * so that a stored session can be opened again.
 */
#include "session_record.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <istream>
#include <limits>
#include <locale>
#include <new>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <unistd.h>

#include "app/parameter_limits.h"
#include "geometry/platform_io.h"
#include "geometry/resolution_limits.h"
#include "shell/session_blocks.h"
#include "shell/shell_object.h"

// The fitting degrees follow the degree rule that a start applies to them.
const tab_setting tab_settings[tab_setting_count] = {
    {"lineEdit_SBPLX_Lmax_fit", true, parameter_rule::degree},
    {"lineEdit_SBPLX_max_fun", true, parameter_rule::any_number},
    {"lineEdit_SBPLX_gamma_inter", false, parameter_rule::any_number},
    {"lineEdit_SBPLX_dx", false, parameter_rule::any_number},
    {"lineEdit_SBPLX_gamma_v", false, parameter_rule::any_number},
    {"lineEdit_COBYLA_Lmax_fit", true, parameter_rule::degree},
    {"lineEdit_COBYLA_max_fun", true, parameter_rule::any_number},
    {"lineEdit_COBYLA_xtol", false, parameter_rule::any_number},
    {"lineEdit_COBYLA_dx", false, parameter_rule::any_number},
    {"lineEdit_COBYLA_vtol", false, parameter_rule::any_number},
    {"lineEdit_ISRES_Lmax_fit", true, parameter_rule::degree},
    {"lineEdit_ISRES_max_fun", true, parameter_rule::any_number},
    {"lineEdit_ISRES_pop", true, parameter_rule::any_number},
    {"lineEdit_ISRES_lb", false, parameter_rule::any_number},
    {"lineEdit_ISRES_ub", false, parameter_rule::any_number},
    {"lineEdit_ISRES_vtol", false, parameter_rule::any_number}};

namespace {

// The window's items in file order, for any of the visitors below.
template <class Visitor, class Settings>
void visit_window_items(Visitor& v, Settings& s, int session_version) {
    // An item added here reaches writer, counter and reader together, so they cannot disagree on
    // the order. Settings is a template parameter because the writer and counter pass a const
    // object while the reader fills a mutable one.
    v.label("intersection_test_vm");
    v.flag(s.intersection_test_vm);
    v.label("intersection_test_inner");
    v.flag(s.intersection_test_inner);
    v.label("intersection_test_outer");
    v.flag(s.intersection_test_outer);
    v.label("show_hi_resolution");
    v.flag(s.show_hi_resolution);
    v.label("fitting_plot_step");
    v.plot_step(s.fitting_plot_step);
    // A legacy session lacks these four tokens, two labels and two flags. The version therefore
    // has to be known before the items can be counted from the end of the file.
    if (session_version > legacy_session_version) {
        v.label("model_for_C_o");
        v.flag(s.preferred_curvature_model);
        v.label("use_mirror_symmetry");
        v.flag(s.use_mirror_symmetry);
    }
    // From here on the file holds bare values without labels, so the reader takes their names from
    // the code and from tab_settings.
    v.tab(s.optimizer_tab);
    for (int k = 0; k < tab_setting_count; ++k) {
        if (tab_settings[k].whole_number)
            v.whole(s.tab_values[k], tab_settings[k]);
        else
            v.real(s.tab_values[k], tab_settings[k]);
    }
}

// Puts each item on a line of its own. A bool prints as 0 or 1 as long as boolalpha is not set on
// the stream, and those are the two values the reader's flag accepts.
struct item_writer {
    std::ostream& os;
    void label(const char* text) { os << text << std::endl; }
    void flag(bool b) { os << b << std::endl; }
    void plot_step(int n) { os << n << std::endl; }
    void tab(int n) { os << n << std::endl; }
    // The cast relies on settings_refusal, which write_session runs first: it has established that
    // the value is whole and within the range of int.
    void whole(double v, const tab_setting&) { os << static_cast<int>(v) << std::endl; }
    // Uses the stream's precision, six significant digits by default; settings_refusal judges the
    // value after that rounding.
    void real(double v, const tab_setting&) { os << v << std::endl; }
};

// Counts tokens rather than settings: a labelled flag adds two, a tab value one.
struct item_counter {
    int count = 0;
    void label(const char*) { ++count; }
    void flag(bool) { ++count; }
    void plot_step(int) { ++count; }
    void tab(int) { ++count; }
    void whole(double, const tab_setting&) { ++count; }
    void real(double, const tab_setting&) { ++count; }
};

// The values of the default settings do not matter, as the counter ignores them. With the 16
// settings of the table, a session newer than legacy has 10 + 4 + 1 + 16 = 31 tokens and a legacy
// one 27.
int window_item_count(int session_version) {
    item_counter counter;
    const session_settings settings;
    visit_window_items(counter, settings, session_version);
    return counter.count;
}

// The blanks a stream skips in the classic locale. Token scans and the stream that reads the shell
// block must agree on where a token ends, or the offsets compared in block_end_refusal would not
// match.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// What a rule accepts, as a refusal names it; the rule for any number
// refuses only infinities and NaN.
std::string accepted_text(parameter_rule rule) {
    return rule == parameter_rule::any_number ? std::string("a finite number")
                                              : accepted_values_text(rule);
}

// Walks through the tokens and stops at the first problem: once error is set, take returns null
// and the remaining visits change nothing. The settings it filled are to be used only if failed()
// is false.
struct item_reader {
    // Held by reference, so the vector must outlive the reader; parse_session_items fills it after
    // the reader has been built.
    const std::vector<std::string>& tokens;
    std::size_t next;
    std::string item;  // name of the item being read
    // A label that differs clears this but is no error in itself; parse_session_items uses it to
    // choose between two explanations of a failure.
    bool labels_in_place;
    std::string error;

    bool failed() const { return !error.empty(); }
    void fail(const std::string& why) {
        // The first reason stays, since later ones would only follow from it.
        if (error.empty()) error = why;
    }
    const std::string* take() {
        if (failed()) return nullptr;
        // Reached when the forward read in where_reading_stops found fewer tokens than the items
        // need; last_tokens supplies the full count or reports failure.
        if (next >= tokens.size()) {
            // The items name themselves; the block is named where the file ends.
            fail("window settings: the file ends in " + item);
            return nullptr;
        }
        return &tokens[next++];
    }
    void label(const char* text) {
        // Set before the token is taken, so that a file ending here is reported under this label
        // and not under the previous item.
        item = text;
        if (const std::string* t = take())
            if (*t != text) labels_in_place = false;
    }
    // False means that error is set, whether the token was absent or unreadable, so callers simply
    // leave.
    bool integer(int& n) {
        const std::string* t = take();
        if (!t) return false;
        if (!parse_int_c(*t, n)) {
            fail(item + " is \"" + *t + "\", not a whole number");
            return false;
        }
        return true;
    }
    void flag(bool& b) {
        int n = 0;
        if (!integer(n)) return;
        // Numbers other than 0 and 1 are refused rather than taken as true: 2 would otherwise open
        // as a set flag and be saved as 1.
        if (n != 0 && n != 1) return fail(item + " is " + std::to_string(n) + ", not 0 or 1");
        b = n == 1;
    }
    void plot_step(int& n) {
        const parameter_rule rule = parameter_fields::plot_frequency.rule;
        // n already holds the number when the rule refuses it. That does no harm because the
        // caller discards the settings of a failed reader.
        if (integer(n) && !parameter_accepted(rule, n))
            fail(item + " is " + std::to_string(n) + ", not " + accepted_values_text(rule));
    }
    void tab(int& n) {
        // The tab has no label in the file, so its name for messages is set here.
        item = "the optimizer tab";
        if (integer(n) && (n < 0 || n >= optimizer_tab_count))
            fail(item + " is " + std::to_string(n) + ", not 0 to " +
                 std::to_string(optimizer_tab_count - 1));
    }
    void accepted(double v, const tab_setting& setting) {
        // The value is printed in round-trip form, so that one just outside a limit does not look
        // as if it were on it.
        if (!parameter_accepted(setting.rule, v))
            fail(item + " is " + round_trip_text(v) + ", not " + accepted_text(setting.rule));
    }
    void whole(double& v, const tab_setting& setting) {
        item = setting.line_edit;
        int n = 0;
        if (!integer(n)) return;
        // Stored only after it has parsed as an int; widening to double loses nothing.
        v = n;
        accepted(v, setting);
    }
    void real(double& v, const tab_setting& setting) {
        item = setting.line_edit;
        const std::string* t = take();
        if (!t) return;
        if (!parse_double_c(*t, v)) return fail(item + " is \"" + *t + "\", not a number");
        accepted(v, setting);
    }
};

// Reads from a range of a string without copying it.
class text_range_buffer : public std::streambuf {
public:
    // The range must outlive the buffer. The cast is there because setg takes char*, while the
    // buffer is only read. No underflow is defined, so at the end of the range the base class
    // reports end of file.
    text_range_buffer(const char* begin, const char* end) {
        char* b = const_cast<char*>(begin);
        setg(b, b, const_cast<char*>(end));
    }
    // Bytes read so far.
    std::size_t offset() const { return static_cast<std::size_t>(gptr() - eback()); }
};

// The next token at or after pos; false at the end of the text.
bool next_token(const std::string& text, std::size_t& pos, std::string& token) {
    while (pos < text.size() && is_blank(text[pos])) ++pos;
    // At the end of the text token keeps its old content and pos equals the text size.
    if (pos == text.size()) return false;
    const std::size_t begin = pos;
    while (pos < text.size() && !is_blank(text[pos])) ++pos;
    // pos is left just behind the token: in "  ab cd" a call from 0 gives "ab" and leaves pos at
    // 4. Callers find a token's start by subtracting its length.
    token.assign(text, begin, pos - begin);
    return true;
}

// The last count tokens of the text in order, and where the first begins.
bool last_tokens(const std::string& text, int count, std::vector<std::string>& tokens,
                 std::size_t& first) {
    // Filled from the back so that the result is in file order. For "a b c" and a count of 2, "c"
    // goes to slot 1, then "b" to slot 0, and first becomes 2.
    tokens.assign(static_cast<std::size_t>(count), std::string());
    std::size_t end = text.size();
    for (int k = count - 1; k >= 0; --k) {
        while (end > 0 && is_blank(text[end - 1])) --end;
        // Too few tokens: the slots not reached stay empty, and first is not to be used.
        if (end == 0) return false;
        std::size_t begin = end;
        while (begin > 0 && !is_blank(text[begin - 1])) --begin;
        tokens[static_cast<std::size_t>(k)].assign(text, begin, end - begin);
        first = begin;
        end = begin;
    }
    return true;
}

// What a session does not hold: the new shell starts from the current one.
void keep_unsaved_members(const shell_object& from, shell_object& to) {
    // Has to run before the block is read, so that the values the file does hold overwrite these
    // copies. A member added to the shell but not to the file belongs here, or opening a session
    // would reset it to the constructor's value.
    to.version = from.version;
    to.use_undeformed_c0 = from.use_undeformed_c0;
    to.fold1_sf1_at_vertices = from.fold1_sf1_at_vertices;
    to.fold1_sf2_at_vertices = from.fold1_sf2_at_vertices;
    to.fold1_sf3_at_vertices = from.fold1_sf3_at_vertices;
    to.fold2_sf1_at_vertices = from.fold2_sf1_at_vertices;
    to.fold2_sf2_at_vertices = from.fold2_sf2_at_vertices;
    to.fold2_sf3_at_vertices = from.fold2_sf3_at_vertices;
    // A legacy block has no fold 2 items; they keep their values.
    to.fold2_young_modulus = from.fold2_young_modulus;
    to.fold2_poisson_ratio = from.fold2_poisson_ratio;
    to.fold2_bulk_modulus = from.fold2_bulk_modulus;
    to.fold2_bending_modulus = from.fold2_bending_modulus;
    to.fold2_lame_lambda = from.fold2_lame_lambda;
    to.fold2_shear_modulus = from.fold2_shear_modulus;
    to.fold2_stiffness_factor = from.fold2_stiffness_factor;
    to.fold2_target_curvature = from.fold2_target_curvature;
    to.fold2_threshold = from.fold2_threshold;
    to.fold2_sf1_exponent = from.fold2_sf1_exponent;
    to.fold2_sf2_exponent = from.fold2_sf2_exponent;
    to.fold2_sf3_exponent = from.fold2_sf3_exponent;
    to.fold2_sf1_index = from.fold2_sf1_index;
    to.fold2_sf2_index = from.fold2_sf2_index;
    to.fold2_sf3_index = from.fold2_sf3_index;
}

// ---- checks of the shell block ------------------------------------------------

const char* const surface_labels[3] = {"midplane_surface", "undeformed_surface",
                                       "expression_field_surface"};

// A double of the shell block, with the field that sets it (nullptr: none,
// and the value need only be finite).
struct shell_value {
    // The name as it appears in refusals.
    const char* member;
    const parameter_field* field;
};
namespace fields = parameter_fields;
// The order must be that of shell_block_view::parameters, because values_refusal pairs names and
// values by position. A shifted entry would check a value against another field's rule. The number
// 19 is repeated in shell_values_refusal.
const shell_value material_and_fold1_values[19] = {
    {"young_modulus", &fields::young_modulus},
    {"fold1_young_modulus", nullptr},
    {"poisson_ratio", &fields::poisson_ratio},
    {"fold1_poisson_ratio", nullptr},
    {"bulk_modulus", nullptr},
    {"fold1_bulk_modulus", nullptr},
    {"bending_modulus", nullptr},
    {"fold1_bending_modulus", nullptr},
    {"lame_lambda", nullptr},
    {"fold1_lame_lambda", nullptr},
    {"shear_modulus", nullptr},
    {"fold1_shear_modulus", nullptr},
    {"fold1_stiffness_factor", &fields::fold1_stiffness_factor},
    {"fold1_target_curvature", &fields::fold1_target_curvature},
    {"fold1_threshold", &fields::fold1_field_cutoff},
    {"fold1_sf1_exponent", &fields::fold1_sf1_exponent},
    {"fold1_sf2_exponent", &fields::fold1_sf2_exponent},
    {"fold1_sf3_exponent", &fields::fold1_sf3_exponent},
    {"constraint_spacing", &fields::constraint_spacing}};
// Ordered like fold2_parameters, which is null for a legacy block; this table is then not used.
const shell_value fold2_values[12] = {
    {"fold2_young_modulus", nullptr},
    {"fold2_poisson_ratio", nullptr},
    {"fold2_bulk_modulus", nullptr},
    {"fold2_bending_modulus", nullptr},
    {"fold2_lame_lambda", nullptr},
    {"fold2_shear_modulus", nullptr},
    {"fold2_stiffness_factor", &fields::fold2_stiffness_factor},
    {"fold2_target_curvature", &fields::fold2_target_curvature},
    {"fold2_threshold", &fields::fold2_field_cutoff},
    {"fold2_sf1_exponent", &fields::fold2_sf1_exponent},
    {"fold2_sf2_exponent", &fields::fold2_sf2_exponent},
    {"fold2_sf3_exponent", &fields::fold2_sf3_exponent}};
// Positions in the two tables above: fold1_stiffness_factor is entry 12 of the first and
// fold2_stiffness_factor entry 6 of the second. They have to follow any change to the tables.
constexpr int young_item = 0, poisson_item = 2, fold1_factor_item = 12, fold2_factor_item = 6;

// "<item> (<field>) is <value>, not <what the field accepts>", or empty; a
// value no field sets need only be finite.
std::string value_refusal(const std::string& item, const parameter_field* field, double v) {
    const parameter_rule rule = field ? field->rule : parameter_rule::any_number;
    if (parameter_accepted(rule, v)) return std::string();
    return item + (field ? std::string(" (") + field->name + ")" : std::string()) + " is " +
           round_trip_text(v) + ", not " + accepted_text(rule);
}

// Stops at the first refusal in table order. read must hold at least count values.
std::string values_refusal(const shell_value* values, int count, const double* read) {
    for (int k = 0; k < count; ++k) {
        const std::string why = value_refusal(values[k].member, values[k].field, read[k]);
        if (!why.empty()) return why;
    }
    return std::string();
}

// The first value of the matrix that is not finite, named by row (and column).
std::string matrix_refusal(const std::string& item, const Eigen::MatrixXd& m) {
    // Goes row by row, so the value named is the first in reading order, whatever the matrix's
    // storage order. An empty matrix is accepted.
    for (Eigen::Index r = 0; r < m.rows(); ++r)
        for (Eigen::Index c = 0; c < m.cols(); ++c) {
            if (std::isfinite(m(r, c))) continue;
            std::string where = item + " row " + std::to_string(r);
            // A single-column matrix is named by its row alone.
            if (m.cols() > 1) where += ", column " + std::to_string(c);
            return value_refusal(where, nullptr, m(r, c));
        }
    return std::string();
}

// The reasons are all built before the call, so the four matrix scans in shell_values_refusal run
// even if the first finds something; the order in the list decides which is reported.
std::string first_of(std::initializer_list<std::string> reasons) {
    for (const std::string& r : reasons)
        if (!r.empty()) return r;
    return std::string();
}

// What the fields would refuse among the values the block sets, and any
// value that is not finite.  fold2_factor stands in for a legacy block's.
std::string shell_values_refusal(const shell_block_view& b, double kept_fold2_factor) {
    // Goes from single parameters to surfaces, thickness and derived moduli, and returns the first
    // reason found. The moduli come last because they combine values that must already be
    // acceptable one by one.
    std::string why = values_refusal(material_and_fold1_values, 19, b.parameters);
    if (why.empty() && b.fold2_parameters) why = values_refusal(fold2_values, 12, b.fold2_parameters);
    for (int k = 0; k < 3 && why.empty(); ++k) {
        const shell_block_surface& s = b.surfaces[k];
        const std::string label = surface_labels[k];
        why = first_of({matrix_refusal(label + " xc", *s.xc), matrix_refusal(label + " yc", *s.yc),
                        matrix_refusal(label + " zc", *s.zc),
                        matrix_refusal(label + " scalar-field coefficients", *s.field_coefficients)});
    }
    if (!why.empty()) return why;
    why = matrix_refusal("thickness field", *b.thickness);
    if (!why.empty()) return why;
    // Only row 0 has to meet the rule of the thickness field, and it is the thickness used for the
    // moduli; the other rows need only be finite. The field must have at least one value.
    const double h = (*b.thickness)(0);
    why = value_refusal("thickness field row 0", &fields::shell_thickness, h);
    if (!why.empty()) return why;

    // Inputs that are each finite can still give a result beyond the range of double, so the
    // combination gets its own test. A legacy block has no fold 2 factor, so the one the shell
    // will keep is used.
    const material_inputs inputs{
        b.parameters[young_item], b.parameters[poisson_item], h,
        b.parameters[fold1_factor_item],
        b.fold2_parameters ? b.fold2_parameters[fold2_factor_item] : kept_fold2_factor};
    if (derived_moduli_finite(inputs)) return std::string();
    return "the moduli derived from young_modulus " + round_trip_text(inputs.young_modulus) +
           ", poisson_ratio " + round_trip_text(inputs.poisson_ratio) + ", thickness " +
           round_trip_text(inputs.thickness) + ", fold1_stiffness_factor " +
           round_trip_text(inputs.fold1_stiffness_factor) + " and fold2_stiffness_factor " +
           round_trip_text(inputs.fold2_stiffness_factor) + " would not be finite";
}

// Either term -1 makes the sum -1.
std::int64_t add_bytes(std::int64_t a, std::int64_t b) {
    // Compares with max - b instead of adding first, since signed overflow is undefined. The sign
    // tests come first, so max - b cannot overflow. With a = max - 1 and b = 2, a exceeds max - 2
    // and the result is -1.
    if (a < 0 || b < 0 || a > std::numeric_limits<std::int64_t>::max() - b) return -1;
    return a + b;
}

// Why a shell block read up to stop does not end where the window's
// settings begin at items_begin, or empty.
std::string block_end_refusal(const std::string& text, std::size_t stop, std::size_t items_begin) {
    std::string extra;
    // next_token moves stop, a local copy, past the item, so subtracting the length gives its
    // start. If the block stops at 100 and the next item fills 101 to 103, extra_begin is 101.
    // That is right for items_begin 101, an unexpected item for 120, and missing items for 90.
    const std::size_t extra_begin = next_token(text, stop, extra) ? stop - extra.size() : text.size();
    if (extra_begin < items_begin)
        return "unexpected item \"" + printable_excerpt(extra, 40) + "\" after the block";
    if (extra_begin > items_begin)
        return "items are missing: the block reaches into the window's settings";
    return std::string();
}

// Where a session whose window's settings are not at its end stops: its
// shell block read forward, then the settings after it.  Empty when both
// read.
std::string where_reading_stops(const std::string& text, std::size_t block_begin,
                                int session_version) {
    // Runs only to explain a failure. It skips the block without building a shell, then reads the
    // settings from where the skip stopped.
    text_range_buffer buffer(text.data() + block_begin, text.data() + text.size());
    std::istream in(&buffer);
    in.imbue(std::locale::classic());
    std::string why;
    if (!skip_shell_object_block(in, &why)) return "shell: " + why;

    const std::size_t count = static_cast<std::size_t>(window_item_count(session_version));
    std::vector<std::string> tokens;
    // The buffer counts from block_begin, so this turns its offset back into a position in the
    // whole text.
    std::size_t pos = block_begin + buffer.offset();
    std::string token;
    while (tokens.size() < count && next_token(text, pos, token)) tokens.push_back(token);
    session_settings settings;
    // The reader sees at most count tokens, and fewer if the file ends early, which take then
    // reports. Tokens left over after them are not noticed here; the result is empty and
    // parse_session_items uses its general message.
    item_reader reader{tokens, 0, "intersection_test_vm", true, {}};
    visit_window_items(reader, settings, session_version);
    return reader.error;
}

}  // namespace

// Estimates the bytes held once the session is open, or gives -1 if a part cannot be counted or
// the sum overflows. Without a window the surfaces count at their own degree and no display mesh
// is added.
std::int64_t session_table_bytes(const surface_layout (&surfaces)[3],
                                 const window_resolution* window) {
    std::int64_t total = 0;
    for (int k = 0; k < 3; ++k) {
        const surface_layout& s = surfaces[k];
        // The shapes are read at the file's degree, then brought to the window's.
        const int brought_to = window && k < 2 ? window->lmax : s.L_max;
        const std::int64_t read = surface_held_bytes(s.L_max, s.gdim, s.mesh_id);
        const std::int64_t kept = surface_held_bytes(brought_to, s.gdim, s.mesh_id);
        // Takes the larger of the two states instead of their sum. For a file at degree 20 and a
        // window at 30, the first two surfaces count with the costlier of 20 and 30, the third at
        // its own degree.
        total = add_bytes(total, read < 0 || kept < 0 ? -1 : std::max(read, kept));
    }
    if (window) {
        total = add_bytes(total, display_mesh_held_bytes(window->lmax, window->display_mesh_id));
        // This mesh takes the degree of the third surface, as open_session later builds it.
        total = add_bytes(total, display_mesh_held_bytes(surfaces[2].L_max,
                                                         window->field_display_mesh_id));
    }
    return total;
}

std::string session_resolution_refusal(const surface_layout (&surfaces)[3],
                                       const window_resolution* window) {
    // The degrees and grids the form's fields would accept.
    for (const surface_layout& s : surfaces) {
        // Degree and grid are checked for all surfaces before anything else, so the resolution and
        // size calculations below work on values within the fields' rules.
        if (!parameter_accepted(parameter_rule::degree, s.L_max))
            return "the degree " + std::to_string(s.L_max) + " is not " +
                   accepted_values_text(parameter_rule::degree);
        if (!parameter_accepted(parameter_rule::grid, s.gdim))
            return "the grid dimension " + std::to_string(s.gdim) + " is not " +
                   accepted_values_text(parameter_rule::grid);
    }
    // Each surface at the resolution stored in the file, which is how the block is first read.
    for (int k = 0; k < 3; ++k) {
        const std::string why =
            surface_resolution_refusal(surfaces[k].L_max, surfaces[k].gdim, surfaces[k].mesh_id);
        if (!why.empty()) return std::string(surface_labels[k]) + ": " + why;
    }
    if (window) {
        // What the L max, grid and L max for scalar fields fields check.
        for (int k = 0; k < 2; ++k) {
            // The first two surfaces take the window's degree but keep their own grid and mesh, a
            // combination the file itself need not contain.
            const std::string why =
                surface_resolution_refusal(window->lmax, surfaces[k].gdim, surfaces[k].mesh_id);
            if (!why.empty())
                return std::string(surface_labels[k]) + " at the window's L max " +
                       std::to_string(window->lmax) + ": " + why;
        }
        const std::string why =
            mesh_resolution_refusal(surfaces[2].L_max, window->field_display_mesh_id);
        if (!why.empty()) return "the scalar-field display mesh: " + why;
    }
    // The total is judged last, once each surface has passed by itself.
    return session_budget_refusal(session_table_bytes(surfaces, window));
}

namespace {

// The reader's check of a shell block: the resolutions (as window opens
// them, when given), then the values.  kept_fold2_factor stands in for the
// fold 2 stiffness factor a legacy block does not hold.
shell_block_check session_shell_check(const window_resolution* window, double kept_fold2_factor) {
    // The window is captured as a pointer, so it has to live as long as the returned check; the
    // factor is copied. In open_session the window_resolution is a local that outlasts the staging
    // call.
    return [window, kept_fold2_factor](const shell_block_view& b) {
        surface_layout layouts[3];
        for (int k = 0; k < 3; ++k)
            layouts[k] = {b.surfaces[k].L_max, b.surfaces[k].gdim, b.surfaces[k].mesh_id};
        // Resolutions come first, so the values are scanned only for a shell whose size is
        // accepted.
        const std::string why = session_resolution_refusal(layouts, window);
        return why.empty() ? shell_values_refusal(b, kept_fold2_factor) : why;
    };
}

// The same check for the shell as written, which reads back into a window
// that keeps its fold 2 factor.
shell_block_check written_shell_check(const shell_object& shell) {
    // No window is given because the file may later be opened at another degree; that check is
    // made at opening.
    return session_shell_check(nullptr, shell.fold2_stiffness_factor);
}

// The first of the window's items that is not a finite number or that its
// reader would refuse as written, or empty.
std::string settings_refusal(const session_settings& settings) {
    // The flags need no test, since a bool is written as 0 or 1. The rest is checked in file
    // order.
    const parameter_rule step_rule = parameter_fields::plot_frequency.rule;
    if (!parameter_accepted(step_rule, settings.fitting_plot_step))
        return "fitting_plot_step is " + std::to_string(settings.fitting_plot_step) + ", not " +
               accepted_values_text(step_rule);
    if (settings.optimizer_tab < 0 || settings.optimizer_tab >= optimizer_tab_count)
        return "the optimizer tab is " + std::to_string(settings.optimizer_tab) + ", not 0 to " +
               std::to_string(optimizer_tab_count - 1);
    for (int k = 0; k < tab_setting_count; ++k) {
        const tab_setting& setting = tab_settings[k];
        const double v = settings.tab_values[k];
        // Comes before the whole-number test, so infinity and NaN get their own message.
        if (!std::isfinite(v))
            return std::string("the setting ") + setting.line_edit + " is not a finite number";
        // 2.5 fails because trunc gives 2. The range test keeps the writer's cast to int defined.
        if (setting.whole_number && !(v == std::trunc(v) && v >= INT_MIN && v <= INT_MAX))
            return std::string(setting.line_edit) + " is " + round_trip_text(v) +
                   ", not a whole number";
        // A whole number is written as it is, any other in six digits.
        const double back = setting.whole_number ? v : six_digit_value(v);
        // Judges the value as it will be read back: 0.9999999 is written as 1, so a rule is
        // applied to 1.
        if (!parameter_accepted(setting.rule, back))
            return std::string(setting.line_edit) + " is " + round_trip_text(back) + ", not " +
                   accepted_text(setting.rule);
    }
    return std::string();
}

}  // namespace

std::string session_refusal(const shell_object& shell, const session_settings& settings) {
    // The shell is first tested without the reader's check and then with it; a reason from the
    // second test gets the prefix that stage_shell_block uses. The settings are looked at once the
    // shell has passed.
    std::string why = shell_block_refusal(shell);
    if (why.empty()) {
        why = shell_block_refusal(shell, written_shell_check(shell));
        if (!why.empty()) why = "shell: " + why;
    }
    return why.empty() ? settings_refusal(settings) : why;
}

std::ostream& write_session(std::ostream& os, int session_version, const shell_object& shell,
                            const session_settings& settings) {
    if (!settings_refusal(settings).empty()) {
        // Fails before the first character is written. Callers test the stream and ask
        // session_refusal for the reason.
        os.setstate(std::ios::failbit);
        return os;
    }
    os << "version" << std::endl;
    os << session_version << std::endl;
    // The label must contain no blank, because parse_session_items takes it as a single token and
    // starts the block right behind it.
    os << "shell_object>>>>>>>>>>>>>>>>>>>>>>>>>>>>" << std::endl;
    write_shell_object_block(os, shell, written_shell_check(shell));
    item_writer writer{os};
    // The items must be the last thing written: the reader finds them by counting tokens back from
    // the end of the file.
    visit_window_items(writer, settings, session_version);
    return os;
}

bool read_session_text(const char* path, std::string& text, bool& opened, std::string& error) {
    // Looks without opening, so that nothing blocks on a FIFO.
    opened = access(path, R_OK) == 0;
    if (!opened) {
        // errno is read at once, before another call can change it. A file that passes this test
        // but fails later is reported with opened true.
        error = std::strerror(errno);
        return false;
    }
    // Read into a local string and swapped in on success, so a failure leaves the caller's text
    // unchanged.
    std::string read;
    if (!read_regular_file(path, static_cast<std::int64_t>(max_session_file_bytes), read, error))
        return false;
    text.swap(read);
    return true;
}

bool write_session_text(const char* path, const std::string& text, bool& opened,
                        std::string& error) {
    // Six-digit printing can make a session longer than the values it came
    // from; what the reader would refuse by its size is not written.
    if (text.size() > max_session_file_bytes) {
        // No file has been opened at this point. The flag makes the caller report a failed write,
        // not a failed open.
        opened = true;
        error = "the session would take " + std::to_string(text.size()) +
                " bytes, more than the " + std::to_string(max_session_file_bytes) +
                " a session file may hold";
        return false;
    }
    replacing_file out(path);
    opened = out.stream() != nullptr;
    // A short count, as on a full disk, is recorded on the file before commit is called, together
    // with the errno of that write.
    if (opened && std::fwrite(text.data(), 1, text.size(), out.stream()) != text.size())
        out.fail(std::string("writing failed (") + std::strerror(errno) + ")");
    if (out.commit()) return true;
    error = out.error();
    return false;
}

// Fills record only on success. The shell block itself is not checked here, only located.
bool parse_session_items(const std::string& text, session_record& record, std::string& error) {
    std::size_t pos = 0;
    std::string token;
    // The first token is the version label. Its text is not compared, only its presence is needed.
    if (!next_token(text, pos, token)) {
        error = "the file is empty";
        return false;
    }
    int version = 0;
    if (!next_token(text, pos, token)) {
        error = "the file ends in the session version";
        return false;
    }
    if (!parse_int_c(token, version)) {
        error = "the session version is \"" + token + "\", not a whole number";
        return false;
    }
    if (!next_token(text, pos, token)) {
        error = "the file ends in the shell_object label";
        return false;
    }
    // Just behind the shell_object label; the blank that follows belongs to the block and is
    // skipped when it is read.
    const std::size_t block_begin = pos;

    std::vector<std::string> tokens;
    std::size_t items_begin = 0;
    session_settings settings;
    item_reader reader{tokens, 0, "intersection_test_vm", true, {}};
    // The version decides how many tokens are taken from the end. The second condition catches
    // short files, in which these tokens would reach back into the header.
    const bool at_the_end = last_tokens(text, window_item_count(version), tokens, items_begin) &&
                            items_begin >= block_begin;
    if (at_the_end) visit_window_items(reader, settings, version);
    // Labels are not required to match, but they tell what went wrong.
    if (at_the_end && reader.failed() && reader.labels_in_place) {
        // The labels read before the failure all matched, so the settings are where they should be
        // and one value is wrong; the reader's own message is the precise one.
        error = reader.error;
        return false;
    }
    if (!at_the_end || reader.failed()) {
        // The settings are not at the end: the file read forward tells where
        // it stops.
        error = where_reading_stops(text, block_begin, version);
        // Reading forward can succeed although reading from the end did not, for example when
        // extra tokens follow the settings.
        if (error.empty())
            error = "the window's settings do not end the file: items are missing, added or "
                    "out of place";
        return false;
    }

    record.version = version;
    record.settings = settings;
    record.shell_block_begin = block_begin;
    record.shell_block_end = items_begin;
    // A shell staged from an earlier text would not belong to the new limits.
    record.shell.reset();
    return true;
}

// Leaves current unchanged and sets record.shell only when everything has passed. text must be the
// string that parse_session_items measured, because the stored limits are offsets into it.
bool stage_shell_block(const std::string& text, const shell_object& current,
                       session_record& record, std::string& error,
                       const window_resolution* window) {
    try {
        // The smallest shell: the block reader rebuilds every basis and mesh.
        auto staged = std::make_unique<shell_object>(1, 1, 1, 1);
        // Done before the block is read, so that the file's values replace the copies where it has
        // them.
        keep_unsaved_members(current, *staged);

        // Read on to the end of the text, so that the file ending is told
        // from items missing before the window's settings.
        text_range_buffer buffer(text.data() + record.shell_block_begin,
                                 text.data() + text.size());
        std::istream in(&buffer);
        in.imbue(std::locale::classic());
        // A legacy block is checked with the current fold 2 factor, the same value
        // keep_unsaved_members has just copied.
        const shell_block_check check =
            session_shell_check(window, current.fold2_stiffness_factor);
        std::string why;
        // The block must end where the window's settings begin.
        const shell_block_check ends_in_place = [&](const shell_block_view& b) {
            // The position is judged before the values: in a block with an item too many or too
            // few, values stand under the wrong names, and a message about one of them would
            // mislead.
            const std::string misplaced =
                block_end_refusal(text, record.shell_block_begin + buffer.offset(),
                                  record.shell_block_end);
            return misplaced.empty() ? check(b) : misplaced;
        };
        if (!read_shell_object_block(in, *staged, &why, ends_in_place)) {
            error = "shell: " + why;
            return false;
        }
        // One column per scalar field, known only after the block has been read, which is why the
        // indices are checked here and not in the block check.
        const int fields = static_cast<int>(staged->expression_field_surface->field_coefficients.cols());
        const int indices[6] = {staged->fold1_sf1_index, staged->fold1_sf2_index,
                                staged->fold1_sf3_index, staged->fold2_sf1_index,
                                staged->fold2_sf2_index, staged->fold2_sf3_index};
        for (int k = 0; k < 6; ++k) {
            // -1 means no field. With 3 fields in the file, -1 to 2 are accepted and 3 is refused.
            if (indices[k] < -1 || indices[k] >= fields) {
                std::ostringstream s;
                s << "shell: scalar-field index " << indices[k] << " of fold " << (k < 3 ? 1 : 2)
                  << " names none of the " << fields << " scalar fields in the file";
                error = s.str();
                return false;
            }
        }
        // Ownership passes here, after the last check; on an earlier return staged is destroyed
        // with what it had read.
        record.shell = std::move(staged);
        return true;
    } catch (const std::bad_alloc&) {
        error = "not enough memory for the shell the file describes";
    } catch (const std::length_error&) {
        // Standard containers throw this for a size beyond their maximum, before any memory is
        // requested, so it is reported like a failed allocation.
        error = "not enough memory for the shell the file describes";
    }
    return false;
}
