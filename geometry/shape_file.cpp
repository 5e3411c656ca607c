// The *.shp3 shape file: three header lines, a tab-separated names line and
// one row of "%e" values per coefficient, x, y, z and then the scalar fields.

#include "geometry/sh_surface.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "geometry/numeric_toolbox.h"
#include "geometry/platform_io.h"
#include "geometry/resolution_limits.h"

namespace {

// The names line is read whole up to this length; 1000 names of 1000
// characters fit.
constexpr std::size_t max_names_line_length = std::size_t(1) << 20;
// No number written by "%e" comes near this; longer tokens are not numbers.
constexpr std::size_t max_number_length = 128;
constexpr std::size_t max_blank_run = 1 << 16;

bool is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Buffered character reader that counts lines for the messages.
class text_reader {
public:
    explicit text_reader(FILE* file) : file_(file) {}

    int peek()
    {
        if (pos_ == len_ && !fill()) return EOF;
        return static_cast<unsigned char>(buffer_[pos_]);
    }
    int get()
    {
        const int c = peek();
        if (c != EOF) {
            ++pos_;
            if (c == '\n') ++line_;
        }
        return c;
    }
    // False, with blank_overflow() set, after max_blank_run white-space
    // characters in a row: no file of numbers needs more.
    bool skip_space()
    {
        for (std::size_t run = 0; is_space(peek()); ++run) {
            if (run == max_blank_run) {
                blank_overflow_ = true;
                return false;
            }
            get();
        }
        return true;
    }
    bool blank_overflow() const { return blank_overflow_; }
    // Skips white space within the line, as far as skip_space would.
    void skip_line_blanks()
    {
        for (std::size_t run = 0; is_space(peek()) && peek() != '\n'; ++run) {
            if (run == max_blank_run) {
                blank_overflow_ = true;
                return;
            }
            get();
        }
    }
    // Skips blanks, tabs and CRs; true when the line ends here (LF consumed).
    bool rest_of_line_blank()
    {
        skip_line_blanks();
        const int c = peek();
        if (c == '\n') {
            get();
            return true;
        }
        return false;
    }
    bool match(const char* literal)
    {
        for (; *literal; ++literal)
            if (get() != static_cast<unsigned char>(*literal)) return false;
        return true;
    }
    // A run of non-space characters (any other byte, NUL included, belongs to
    // it); false at the end of the file.  Reading stops after limit
    // characters, with too_long set.
    bool token(std::string& out, std::size_t limit, bool& too_long)
    {
        out.clear();
        too_long = false;
        if (!skip_space() || peek() == EOF) return false;
        while (peek() != EOF && !is_space(peek())) {
            if (out.size() == limit) {
                too_long = true;
                break;
            }
            out.push_back(static_cast<char>(get()));
        }
        return true;
    }
    // Everything up to and including the next line feed (or the end), at
    // most limit characters; too_long when the line goes on.
    std::string line(std::size_t limit, bool& too_long)
    {
        std::string out;
        too_long = false;
        int c;
        while ((c = peek()) != EOF) {
            if (out.size() == limit) {
                too_long = true;
                break;
            }
            out.push_back(static_cast<char>(get()));
            if (c == '\n') break;
        }
        return out;
    }
    bool failed() const { return std::ferror(file_) != 0; }
    int line_number() const { return line_; }

private:
    bool fill()
    {
        pos_ = 0;
        len_ = std::fread(buffer_, 1, sizeof buffer_, file_);
        return len_ > 0;
    }

    FILE* file_;
    char buffer_[1 << 16];
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    int line_ = 1;
    bool blank_overflow_ = false;
};

enum class header_status { ok, malformed, out_of_int_range };

// One header line "<label> = <int>", then any white space (blank lines, and
// leading blanks of the next line) as the scanf format with "\n" skips.
header_status read_header_line(text_reader& in, const char* label, int& value)
{
    if (!in.match(label)) return header_status::malformed;
    in.skip_line_blanks();
    if (in.get() != '=') return header_status::malformed;
    in.skip_line_blanks();
    std::string digits;
    if (in.peek() == '+' || in.peek() == '-') digits.push_back(static_cast<char>(in.get()));
    // Leading zeros are dropped, so that only a number too large for an int
    // can exceed the kept digits.
    bool any_digit = false, too_long = false;
    std::size_t significant = 0;
    for (std::size_t read = 0; in.peek() >= '0' && in.peek() <= '9'; ++read) {
        if (read == max_number_length) return header_status::out_of_int_range;
        any_digit = true;
        const int c = in.get();
        if (c == '0' && significant == 0) continue;
        if (++significant <= 32)
            digits.push_back(static_cast<char>(c));
        else
            too_long = true;
    }
    if (!any_digit || !in.rest_of_line_blank() || !in.skip_space()) return header_status::malformed;
    if (significant == 0) digits.push_back('0');
    if (too_long || !parse_int_c(digits, value)) return header_status::out_of_int_range;
    return header_status::ok;
}

std::string quoted_excerpt(const std::string& text)
{
    const std::size_t shown = 24;
    return "\"" + printable_excerpt(text, shown) + (text.size() > shown ? "...\"" : "\"");
}

bool fail_with(std::string* error, const std::string& reason)
{
    if (error) *error = reason;
    return false;
}

bool blank_overflow(const text_reader& in, std::string* error)
{
    return fail_with(error, "line " + std::to_string(in.line_number()) + ": more than " +
                                std::to_string(max_blank_run) + " blank characters in a row");
}

bool read_shape(sh_surface& surface, const char* path, std::string* error)
{
    std::string open_error;
    FILE* file = open_regular_file(path, open_error);
    if (!file) return fail_with(error, open_error);

    struct closer {
        FILE* f;
        ~closer() { std::fclose(f); }
    } close_at_return{file};
    text_reader in(file);

    if (in.peek() == EOF)
        return fail_with(error, in.failed() ? "the file cannot be read" : "the file is empty");

    int n_shapes = 0;
    const header_status shapes_status = read_header_line(in, "n_shapes", n_shapes);
    if (in.blank_overflow()) return blank_overflow(in, error);
    if (shapes_status == header_status::malformed)
        return fail_with(error, "line 1 is not of the form \"n_shapes = <number>\"");

    int file_lmax = 0;
    const header_status lmax_status = read_header_line(in, "L_max", file_lmax);
    if (in.blank_overflow()) return blank_overflow(in, error);
    if (lmax_status == header_status::malformed)
        return fail_with(error, "line 2 is not of the form \"L_max = <number>\"");
    if (lmax_status != header_status::ok || file_lmax < 0 || file_lmax > max_sh_degree)
        return fail_with(error, "L_max in the file is out of range (0 to " +
                                    std::to_string(max_sh_degree) + ")");
    std::cout << "Found shape with L_max = " << file_lmax << std::endl;

    int n_components = 0;
    const header_status components_status = read_header_line(in, "n_components", n_components);
    if (in.blank_overflow()) return blank_overflow(in, error);
    if (components_status == header_status::malformed)
        return fail_with(error, "line 3 is not of the form \"n_components = <number>\"");
    if (components_status != header_status::ok || n_components < 3 ||
        n_components > 3 + max_scalar_fields)
        return fail_with(error, "n_components in the file is out of range (3 to " +
                                    std::to_string(3 + max_scalar_fields) + ")");

    // The names line is read whole; a CR before its LF is dropped so that CR LF
    // files read like LF files.  The last name keeps the LF.
    bool names_too_long = false;
    std::string names_line = in.line(max_names_line_length, names_too_long);
    if (names_too_long)
        return fail_with(error, "the names line is longer than " +
                                    std::to_string(max_names_line_length) + " characters");
    if (names_line.empty()) return fail_with(error, "the names line is missing");
    // Every CR before the LF goes, not just one: a name ending in CRs would
    // otherwise lose one at each save and reopen.
    if (names_line.back() == '\n') {
        std::size_t cr = names_line.size() - 1;
        while (cr > 0 && names_line[cr - 1] == '\r') --cr;
        names_line.erase(cr, names_line.size() - 1 - cr);
    }
    std::vector<std::string> names;
    split_string(names_line, names, "\t");
    // A NUL would end the name when it is written, and the names after it
    // would then label the wrong columns.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].find('\0') != std::string::npos)
            return fail_with(error, "component name " + std::to_string(i + 1) + " (" +
                                        quoted_excerpt(names[i]) + ") holds a NUL byte");
    // n_components decides the columns; names are cut or padded to match.
    const std::size_t wanted = static_cast<std::size_t>(n_components);
    if (names.size() > wanted) {
        names.resize(wanted);
        // The cut name now ends the line, and CRs ending the line go.
        std::string& last = names.back();
        while (!last.empty() && last.back() == '\r') last.pop_back();
        if (last.empty()) names.pop_back();
    }
    // The line feed stays at the end of the list, where a save writes it
    // back as a line end.
    const bool padded = names.size() < wanted;
    const bool line_feed = padded && !names.empty() && names.back().back() == '\n';
    if (line_feed) {
        names.back().pop_back();
        // A name that was the line feed alone makes way for a padded one.
        if (names.back().empty()) names.pop_back();
    }
    while (names.size() < wanted) names.push_back(default_component_name(names.size()));
    if (line_feed) names.back().push_back('\n');

    const int L = surface.basis->L_max;
    const Eigen::Index n = static_cast<Eigen::Index>(L + 1) * (L + 1);
    const Eigen::Index n_file = static_cast<Eigen::Index>(file_lmax + 1) * (file_lmax + 1);
    const int n_fields = n_components - 3;

    Eigen::Index rows_to_read;
    if (file_lmax > L) {
        std::cout << "L_max in file larger than current L_max -- truncating (possible loss of "
                     "shape data)"
                  << std::endl;
        rows_to_read = n;
    } else {
        std::cout << "L_max in file smaller than current L_max -- padding with zero amplitudes"
                  << std::endl;
        rows_to_read = n_file;
    }

    // Values may be separated by any white space; only their count places
    // them.  Each is parsed in single precision and widened, as the format
    // has always been read.
    // The matrices are made only once every value is there.
    std::vector<float> values;
    const Eigen::Index value_count = rows_to_read * n_components;
    values.reserve(static_cast<std::size_t>(std::min<Eigen::Index>(value_count, 1 << 16)));
    std::string token;
    bool too_long = false;
    for (Eigen::Index k = 0; k < rows_to_read; ++k) {
        for (int c = 0; c < n_components; ++c) {
            if (!in.token(token, max_number_length, too_long)) {
                if (in.failed()) return fail_with(error, "the file cannot be read");
                if (in.blank_overflow()) return blank_overflow(in, error);
                return fail_with(error, "the file ends in coefficient row " +
                                            std::to_string(k + 1) + " of " +
                                            std::to_string(rows_to_read));
            }
            float value = 0.0f;
            if (too_long || !parse_float_c(token, value))
                return fail_with(error, "line " + std::to_string(in.line_number()) + ": " +
                                            quoted_excerpt(token) + " is not a number");
            values.push_back(value);
        }
    }
    if (in.failed()) return fail_with(error, "the file cannot be read");

    Eigen::MatrixXd new_xc = Eigen::MatrixXd::Zero(n, 1);
    Eigen::MatrixXd new_yc = Eigen::MatrixXd::Zero(n, 1);
    Eigen::MatrixXd new_zc = Eigen::MatrixXd::Zero(n, 1);
    Eigen::MatrixXd new_fields;
    if (n_fields > 0) new_fields.setZero(n, n_fields);
    const float* value = values.data();
    for (Eigen::Index k = 0; k < rows_to_read; ++k) {
        new_xc(k) = static_cast<double>(*value++);
        new_yc(k) = static_cast<double>(*value++);
        new_zc(k) = static_cast<double>(*value++);
        for (int c = 0; c < n_fields; ++c) new_fields(k, c) = static_cast<double>(*value++);
    }

    surface.xc.swap(new_xc);
    surface.yc.swap(new_yc);
    surface.zc.swap(new_zc);
    surface.field_coefficients.swap(new_fields);
    if (n_fields == 0) surface.field_coefficients.resize(0, 0);
    surface.component_names.swap(names);
    surface.dirty = true;
    if (error) error->clear();
    return true;
}

}  // namespace

std::string default_component_name(std::size_t index)
{
    static const char* const coordinate_names[3] = {"x", "y", "z"};
    return index < 3 ? std::string(coordinate_names[index]) : "field_" + std::to_string(index - 2);
}

bool sh_surface::read_shp3(const char* path, std::string* error)
{
    try {
        return read_shape(*this, path, error);
    } catch (const std::bad_alloc&) {
        return fail_with(error, "not enough memory to read the file");
    }
}

namespace {

// "%e" of v, as the writer puts it in the file.
struct printed_value {
    char text[64];
    explicit printed_value(double v) { std::snprintf(text, sizeof text, "%e", v); }
};

// The component a value column belongs to, for messages.
std::string component_label(const std::vector<std::string>& names, Eigen::Index column)
{
    static const char* const coordinates[3] = {"x", "y", "z"};
    if (column < 3) return coordinates[column];
    std::string name = names[static_cast<std::size_t>(column)];
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return "scalar field " + quoted_excerpt(name);
}

// Before its line feed, if it has one.
bool ends_in_carriage_return(const std::string& name)
{
    std::size_t end = name.size();
    if (end > 0 && name[end - 1] == '\n') --end;
    return end > 0 && name[end - 1] == '\r';
}

// Why the names line would not read back as these names in these columns,
// or empty.  The reader splits at tabs, drops empty names and ends the line
// at the first LF; the last name may end in one (it is read so).
std::string names_refusal(const std::vector<std::string>& names, Eigen::Index n_fields)
{
    for (Eigen::Index j = 0; j < n_fields; ++j) {
        const std::string& name = names[static_cast<std::size_t>(3 + j)];
        const bool last = j + 1 == n_fields;
        const std::size_t line_feed = name.find('\n');
        const char* fault = nullptr;
        if (name.empty())
            fault = "is empty";
        else if (name.find('\0') != std::string::npos)
            fault = "holds a NUL byte";
        else if (name.find('\t') != std::string::npos)
            fault = "holds a tab";
        else if (line_feed != std::string::npos && (!last || line_feed + 1 != name.size()))
            fault = "holds a line break";
        else if (last && ends_in_carriage_return(name))
            fault = "ends in a carriage return";  // dropped with the line end
        if (fault)
            return "the name of scalar field " + std::to_string(j + 1) + " (" +
                   quoted_excerpt(name) + ") " + fault + ", which the names line cannot hold";
    }
    // The line as written, its LF counted, is held to the reader's limit; a
    // last name ending in LF ends it (the writer's own LF then makes an
    // empty line).
    std::size_t length = 5;  // "x\ty\tz"
    for (Eigen::Index j = 0; j < n_fields; ++j)
        length += 1 + names[static_cast<std::size_t>(3 + j)].size();
    if (n_fields == 0 || names[static_cast<std::size_t>(2 + n_fields)].back() != '\n') ++length;
    if (length > max_names_line_length)
        return "the names line would be " + std::to_string(length) +
               " characters long, more than the " + std::to_string(max_names_line_length) +
               " a shape file's reader takes";
    return std::string();
}

std::string value_refusal(const std::vector<std::string>& names, Eigen::Index k,
                          Eigen::Index column, const char* printed)
{
    const int l = static_cast<int>(std::sqrt(static_cast<double>(k)));
    const int m = static_cast<int>(k) - l * l - l;
    return "coefficient " + std::to_string(k + 1) + " (l = " + std::to_string(l) +
           ", m = " + std::to_string(m) + ") of " + component_label(names, column) + " is " +
           printed + ", which a shape file cannot hold (it takes finite single-precision "
           "numbers only)";
}

}  // namespace

bool sh_surface::write_shp3(const char* path, std::string* error) const
{
    const int L = basis->L_max;
    const Eigen::Index n = static_cast<Eigen::Index>(L + 1) * (L + 1);
    if (xc.rows() < n || yc.rows() < n || zc.rows() < n)
        return fail_with(error, "the coefficients do not match the surface's degree");
    // One column per name beyond the third, as far as columns exist.
    const Eigen::Index named_fields =
        component_names.size() > 3 ? static_cast<Eigen::Index>(component_names.size() - 3) : 0;
    const Eigen::Index n_fields = std::min(named_fields, field_coefficients.cols());
    const Eigen::Index n_columns = 3 + n_fields;
    // Field rows beyond a lent matrix's own are zero amplitudes.
    const auto value = [&](Eigen::Index k, Eigen::Index c) {
        if (c < 3) return (c == 0 ? xc : c == 1 ? yc : zc)(k);
        return k < field_coefficients.rows() ? field_coefficients(k, c - 3) : 0.0;
    };

    // Nothing is written that the reader would refuse or read otherwise; a
    // refusal found on the way leaves the target as it was.
    if (L > max_sh_degree)
        return fail_with(error, "the degree " + std::to_string(L) + " is more than the " +
                                    std::to_string(max_sh_degree) + " a shape file's reader takes");
    if (n_fields > max_scalar_fields)
        return fail_with(error, std::to_string(n_fields) + " scalar fields are more than the " +
                                    std::to_string(max_scalar_fields) +
                                    " a shape file's reader takes");
    const std::string bad_name = names_refusal(component_names, n_fields);
    if (!bad_name.empty()) return fail_with(error, bad_name);

    replacing_file out(path);
    FILE* f = out.stream();
    if (!f) return fail_with(error, out.error());

    std::string refusal;
    bool ok = true;
    {
        c_numeric_scope c_numbers;
        ok = ok && std::fprintf(f, "n_shapes = %d\n", 1) >= 0;
        ok = ok && std::fprintf(f, "L_max = %d\n", L) >= 0;
        ok = ok && std::fprintf(f, "n_components = %d\n", static_cast<int>(n_columns)) >= 0;
        ok = ok && std::fputs("x\ty\tz", f) >= 0;
        for (Eigen::Index j = 0; ok && j < n_fields; ++j)
            ok = std::fprintf(f, "\t%s", component_names[3 + j].c_str()) >= 0;
        ok = ok && std::fputs("\n", f) >= 0;
        for (Eigen::Index k = 0; ok && k < n; ++k) {
            for (Eigen::Index c = 0; ok && c < n_columns; ++c) {
                // The printed text is judged, not the double: 3.40282356e38
                // is a float but prints as 3.402824e+38, which is not.
                const printed_value printed(value(k, c));
                float parsed = 0.0f;
                if (!parse_float_c(printed.text, parsed)) {
                    refusal = value_refusal(component_names, k, c, printed.text);
                    ok = false;
                    break;
                }
                ok = (c == 0 || std::fputc('\t', f) != EOF) && std::fputs(printed.text, f) >= 0;
            }
            ok = ok && std::fputs("\n", f) >= 0;
        }
        // The failed call was the last one made: its errno is the system's reason.
        if (!ok && refusal.empty())
            refusal = std::string("writing failed (") + std::strerror(errno ? errno : EIO) + ")";
    }
    if (!refusal.empty()) out.fail(refusal);
    if (!out.commit()) return fail_with(error, out.error());
    if (error) error->clear();
    return true;
}
