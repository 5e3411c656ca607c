/*
 * Writes a session as text and takes it apart again without touching a window. One item list,
 * visit_window_items, serves the writer, the counter and the reader, so the order of the items and
 * the number of tokens cannot drift apart. Reading goes in steps: read_session_text loads the
 * bytes, parse_session_items finds the window's items by counting tokens back from the end, and
 * stage_shell_block parses the bytes left between header and items into a new shell. The last two
 * need the same unchanged text, because the record holds only offsets into it.
 */
#include "session_record.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <locale>
#include <new>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <unistd.h>

#include "app/parameter_limits.h"
#include "geometry/platform_io.h"
#include "shell/session_blocks.h"
#include "shell/shell_object.h"

// A row's position is both its place in the file and its index in tab_values, so moving or
// inserting a row changes how existing sessions are read. The flag picks the integer or the real
// path in both writer and reader.
const tab_setting tab_settings[tab_setting_count] = {
    {"lineEdit_SBPLX_Lmax_fit", true},     {"lineEdit_SBPLX_max_fun", true},
    {"lineEdit_SBPLX_gamma_inter", false}, {"lineEdit_SBPLX_dx", false},
    {"lineEdit_SBPLX_gamma_v", false},     {"lineEdit_COBYLA_Lmax_fit", true},
    {"lineEdit_COBYLA_max_fun", true},     {"lineEdit_COBYLA_xtol", false},
    {"lineEdit_COBYLA_dx", false},         {"lineEdit_COBYLA_vtol", false},
    {"lineEdit_ISRES_Lmax_fit", true},     {"lineEdit_ISRES_max_fun", true},
    {"lineEdit_ISRES_pop", true},          {"lineEdit_ISRES_lb", false},
    {"lineEdit_ISRES_ub", false},          {"lineEdit_ISRES_vtol", false}};

namespace {

// The window's items in file order, for any of the visitors below.
template <class Visitor, class Settings>
void visit_window_items(Visitor& v, Settings& s, int session_version) {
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
    // A file of version 1000 lacks these four tokens and one of version 1001 has them. When they
    // are absent the reader leaves both settings at their default, false.
    if (session_version > legacy_session_version) {
        v.label("model_for_C_o");
        v.flag(s.preferred_curvature_model);
        v.label("use_mirror_symmetry");
        v.flag(s.use_mirror_symmetry);
    }
    // From here on the values have no label in the file, so the visitor gets the line edit's name
    // as an argument and the reader uses it in messages.
    v.tab(s.optimizer_tab);
    for (int k = 0; k < tab_setting_count; ++k) {
        if (tab_settings[k].whole_number)
            v.whole(s.tab_values[k], tab_settings[k].line_edit);
        else
            v.real(s.tab_values[k], tab_settings[k].line_edit);
    }
}

// Puts each token on its own line. No label or value may contain a blank, or the reader would
// count it as two tokens.
struct item_writer {
    std::ostream& os;
    void label(const char* text) { os << text << std::endl; }
    void flag(bool b) { os << b << std::endl; }
    void plot_step(int n) { os << n << std::endl; }
    void tab(int n) { os << n << std::endl; }
    // At a stream's default precision the double 1000000 would print as 1e+06; the cast prints
    // 1000000. The value must lie in the range of int.
    void whole(double v, const char*) { os << static_cast<int>(v) << std::endl; }
    // The number of digits is the stream's own: at the default precision of six, 0.123456789 is
    // written as 0.123457.
    void real(double v, const char*) { os << v << std::endl; }
};

// Counts tokens, not settings: a labelled flag adds two, an unlabelled line edit one.
struct item_counter {
    int count = 0;
    void label(const char*) { ++count; }
    void flag(bool) { ++count; }
    void plot_step(int) { ++count; }
    void tab(int) { ++count; }
    void whole(double, const char*) { ++count; }
    void real(double, const char*) { ++count; }
};

// Runs the real item list over default settings, so the count follows any change to that list.
// Version 1000 gives 5 labels, 5 values, the tab and 16 line edits, 27 tokens; a later version
// adds two labelled flags and gives 31.
int window_item_count(int session_version) {
    item_counter counter;
    const session_settings settings;
    visit_window_items(counter, settings, session_version);
    return counter.count;
}

// The same six characters that a stream in the classic locale skips, so tokens split here as they
// do when the shell block is read through a stream. It does not depend on the global locale.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Takes one token per visitor call. The first error sticks: after it take() hands out nothing, so
// the visit runs to its end without changing further settings, and the first message is the one
// reported.
struct item_reader {
    const std::vector<std::string>& tokens;
    std::size_t next;
    std::string item;  // name of the item being read
    bool labels_in_place;
    std::string error;

    bool failed() const { return !error.empty(); }
    void fail(const std::string& why) {
        if (error.empty()) error = why;
    }
    // Running out of tokens returns null but sets no error. The caller therefore has to supply
    // exactly window_item_count tokens for the same version.
    const std::string* take() {
        if (failed() || next >= tokens.size()) return nullptr;
        return &tokens[next++];
    }
    void label(const char* text) {
        if (const std::string* t = take()) {
            if (*t != text) labels_in_place = false;
            // Holds the expected label even when the token differs, so that a message names the
            // item that should have stood here.
            item = text;
        }
    }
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
        // On failure b keeps its earlier value; integer() has already recorded the reason.
        if (!integer(n)) return;
        if (n != 0 && n != 1) return fail(item + " is " + std::to_string(n) + ", not 0 or 1");
        b = n == 1;
    }
    void plot_step(int& n) {
        // n already holds the refused value at this point. That does no harm because the caller
        // discards the whole settings object when the reader has failed.
        if (integer(n) && n < 1) fail(item + " is " + std::to_string(n) + ", below 1");
    }
    void tab(int& n) {
        item = "the optimizer tab";
        // With five tabs the accepted indices are 0 to 4.
        if (integer(n) && (n < 0 || n >= optimizer_tab_count))
            fail(item + " is " + std::to_string(n) + ", not 0 to " +
                 std::to_string(optimizer_tab_count - 1));
    }
    void whole(double& v, const char* line_edit) {
        item = line_edit;
        int n = 0;
        if (integer(n)) v = n;
    }
    void real(double& v, const char* line_edit) {
        item = line_edit;
        const std::string* t = take();
        if (t && !parse_double_c(*t, v)) fail(item + " is \"" + *t + "\", not a number");
    }
};

// Reads from a range of a string without copying it.
class text_range_buffer : public std::streambuf {
public:
    // setg takes non-const pointers, hence the casts; only a get area is set up. The stream sees
    // end of file at end, so the block reader cannot run on into the window's items. The string
    // must outlive the buffer and stay unchanged.
    text_range_buffer(const char* begin, const char* end) {
        char* b = const_cast<char*>(begin);
        setg(b, b, const_cast<char*>(end));
    }
};

// The next token at or after pos; false at the end of the text.
bool next_token(const std::string& text, std::size_t& pos, std::string& token) {
    while (pos < text.size() && is_blank(text[pos])) ++pos;
    // Only blanks were left: token keeps its old content and pos stands at the end.
    if (pos == text.size()) return false;
    const std::size_t begin = pos;
    while (pos < text.size() && !is_blank(text[pos])) ++pos;
    token.assign(text, begin, pos - begin);
    return true;
}

// The last count tokens of the text in order, and where the first begins.
bool last_tokens(const std::string& text, int count, std::vector<std::string>& tokens,
                 std::size_t& first) {
    // The slots are filled from the last to the first, which leaves the tokens in file order. For
    // "a b c" and a count of 2 the result is "b", "c" with first at 2.
    tokens.assign(static_cast<std::size_t>(count), std::string());
    std::size_t end = text.size();
    for (int k = count - 1; k >= 0; --k) {
        while (end > 0 && is_blank(text[end - 1])) --end;
        // The text holds fewer than count tokens. The slots not yet reached stay empty, so the
        // result is of no use to the caller.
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
    // The copy is made before the block is read: what the block reader sets replaces these values,
    // and the rest stays as in the current shell.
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
    // These can come from a shell with more scalar fields than the file has, so stage_shell_block
    // checks them against the file's columns too.
    to.fold2_sf1_index = from.fold2_sf1_index;
    to.fold2_sf2_index = from.fold2_sf2_index;
    to.fold2_sf3_index = from.fold2_sf3_index;
}

}  // namespace

std::ostream& write_session(std::ostream& os, int session_version, const shell_object& shell,
                            const session_settings& settings) {
    os << "version" << std::endl;
    os << session_version << std::endl;
    // One token without blanks, since the reader skips exactly one token between the version and
    // the shell block.
    os << "shell_object>>>>>>>>>>>>>>>>>>>>>>>>>>>>" << std::endl;
    write_shell_object_block(os, shell);
    item_writer writer{os};
    // The version must be the one written above, because the reader derives the number of trailing
    // tokens from it.
    visit_window_items(writer, settings, session_version);
    return os;
}

bool read_session_text(const char* path, std::string& text, bool& opened, std::string& error) {
    // Looks without opening, so that nothing blocks on a FIFO.
    opened = access(path, R_OK) == 0;
    if (!opened) {
        // errno is read straight after access(), before another call can change it.
        error = std::strerror(errno);
        return false;
    }
    // Reads into a local string and swaps on success, so a failed read leaves the caller's text as
    // it was. A false result with opened true means that the file was readable but refused or not
    // read in full.
    std::string read;
    if (!read_regular_file(path, static_cast<std::int64_t>(max_session_file_bytes), read, error))
        return false;
    text.swap(read);
    return true;
}

bool write_session_text(const char* path, const std::string& text, bool& opened,
                        std::string& error) {
    replacing_file out(path);
    opened = out.stream() != nullptr;
    if (opened && std::fwrite(text.data(), 1, text.size(), out.stream()) != text.size())
        out.fail(std::string("writing failed (") + std::strerror(errno) + ")");
    // A failed open and a short write both come through here, so there is one place that decides
    // on success and passes on the message.
    if (out.commit()) return true;
    error = out.error();
    return false;
}

bool parse_session_items(const std::string& text, session_record& record, std::string& error) {
    std::size_t pos = 0;
    std::string token;
    // Only the presence of the first token matters; its text is not compared with "version".
    if (!next_token(text, pos, token)) {
        error = "the file is empty";
        return false;
    }
    int version = 0;
    if (!next_token(text, pos, token)) {
        error = "the file ends before the session version";
        return false;
    }
    if (!parse_int_c(token, version)) {
        error = "the session version is \"" + token + "\", not a whole number";
        return false;
    }
    if (!next_token(text, pos, token)) {
        error = "the file ends before the shell";
        return false;
    }
    // pos stands just behind the shell label, so the block starts with the blank after it.
    const std::size_t block_begin = pos;

    std::vector<std::string> tokens;
    std::size_t items_begin = 0;
    // The second test catches items that would reach back into the header. With version 1000 and
    // 25 tokens after the 3 of the header, the last 27 of the 28 tokens begin at the version
    // number itself.
    if (!last_tokens(text, window_item_count(version), tokens, items_begin) ||
        items_begin < block_begin) {
        error = "the file ends before the window's settings";
        return false;
    }
    session_settings settings;
    item_reader reader{tokens, 0, "intersection_test_vm", true, {}};
    visit_window_items(reader, settings, version);
    // labels_in_place covers only the labels before the first bad value. If one item is missing,
    // the first label slot receives the last token of the shell block and the first flag receives
    // "intersection_test_vm", which gives the out-of-place message.
    if (reader.failed()) {
        // Labels are not required to match, but they tell what went wrong.
        if (reader.labels_in_place)
            error = reader.error;
        else if (text.find("intersection_test_vm") == std::string::npos)
            error = "the file ends before the window's settings";
        else
            error = "the window's settings do not end the file: items are missing, added or "
                    "out of place";
        return false;
    }

    // The record is filled only after all checks have passed, so a refused file leaves it as it
    // was.
    record.version = version;
    record.settings = settings;
    record.shell_block_begin = block_begin;
    record.shell_block_end = items_begin;
    // A shell staged earlier belongs to another text and must not be taken for this one's.
    record.shell.reset();
    return true;
}

bool stage_shell_block(const std::string& text, const shell_object& current,
                       session_record& record, std::string& error) {
    try {
        // The smallest shell: the block reader rebuilds every basis and mesh.
        auto staged = std::make_unique<shell_object>(1, 1, 1, 1);
        keep_unsaved_members(current, *staged);

        // The offsets must come from parse_session_items on this very text.
        text_range_buffer buffer(text.data() + record.shell_block_begin,
                                 text.data() + record.shell_block_end);
        std::istream in(&buffer);
        // A new stream takes the global locale, which may expect a decimal comma; the classic one
        // reads '.'.
        in.imbue(std::locale::classic());
        std::string why;
        if (!read_shell_object_block(in, *staged, &why)) {
            error = "shell: " + why;
            return false;
        }
        in >> std::ws;
        // Anything left in the range means that the block was longer than its reader expected, so
        // it does not end where the items begin.
        if (in.peek() != std::char_traits<char>::eof()) {
            std::string extra;
            in >> extra;
            error = "unexpected item \"" + extra + "\" after the shell";
            return false;
        }

        // The degrees and grids the form's fields would accept.
        for (const sh_surface* surface :
             {staged->midplane_surface.get(), staged->undeformed_surface.get(),
              staged->expression_field_surface.get()}) {
            // All three surfaces are tested because each has its own basis, and so its own degree
            // and grid.
            if (!parameter_accepted(parameter_rule::degree, surface->basis->L_max)) {
                error = "the degree " + std::to_string(surface->basis->L_max) + " is not " +
                        accepted_values_text(parameter_rule::degree);
                return false;
            }
            if (!parameter_accepted(parameter_rule::grid, surface->basis->gdim)) {
                error = "the grid dimension " + std::to_string(surface->basis->gdim) + " is not " +
                        accepted_values_text(parameter_rule::grid);
                return false;
            }
        }

        const int fields = static_cast<int>(staged->expression_field_surface->field_coefficients.cols());
        const int indices[6] = {staged->fold1_sf1_index, staged->fold1_sf2_index,
                                staged->fold1_sf3_index, staged->fold2_sf1_index,
                                staged->fold2_sf2_index, staged->fold2_sf3_index};
        for (int k = 0; k < 6; ++k) {
            // -1 stands for no field. With 3 columns the accepted indices are -1 to 2.
            if (indices[k] < -1 || indices[k] >= fields) {
                std::ostringstream s;
                s << "scalar-field index " << indices[k] << " of fold " << (k < 3 ? 1 : 2)
                  << " names none of the " << fields << " scalar fields in the file";
                error = s.str();
                return false;
            }
        }
        // The only place that hands over the new shell; on the earlier returns and on an exception
        // staged is destroyed.
        record.shell = std::move(staged);
        return true;
    } catch (const std::bad_alloc&) {
        error = "not enough memory for the shell the file describes";
    } catch (const std::length_error&) {
        // A container throws this when the requested size exceeds its maximum, before it tries to
        // allocate. Exceptions of other types pass to the caller.
        error = "not enough memory for the shell the file describes";
    }
    return false;
}
