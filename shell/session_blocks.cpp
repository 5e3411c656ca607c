#include "shell/session_blocks.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <locale>
#include <memory>
#include <new>
#include <sstream>
#include <utility>
#include <vector>

#include <Eigen/Dense>

#include "geometry/platform_io.h"
#include "geometry/resolution_limits.h"
#include "geometry/sh_basis.h"
#include "geometry/sh_surface.h"
#include "geometry/spherical_mesh.h"
#include "shell/shell_object.h"

namespace {

using Eigen::Index;
using Eigen::MatrixXd;

// Longest token taken as one item: numbers and labels, then component names
// (a shape file's names line may hold one of up to a megabyte).
constexpr std::size_t max_item_length = 256;
constexpr std::size_t max_name_length = std::size_t(1) << 20;
// No file written here has more blanks between two items.
constexpr std::size_t max_blank_run = std::size_t(1) << 16;
// x, y, z and a name per scalar field.
constexpr long long max_component_names = 3 + max_scalar_fields;

// The writers put numbers in the classic locale whatever the stream's own, so
// that the reader (which parses them so) gets them back.
class classic_numbers {
public:
    // imbue returns the locale it replaces, which is kept for the destructor. Only the locale is
    // set: the digits written still follow the stream's own precision.
    explicit classic_numbers(std::ostream& os)
        : os_(os), previous_(os.imbue(std::locale::classic())) {}
    // Runs on an exception too. Where writers nest, the inner objects put back the classic locale
    // and the outermost one puts back the caller's.
    ~classic_numbers() { os_.imbue(previous_); }
    classic_numbers(const classic_numbers&) = delete;
    classic_numbers& operator=(const classic_numbers&) = delete;

private:
    std::ostream& os_;
    std::locale previous_;
};

// ---- writing -------------------------------------------------------------------

// A double in the stream's form (six significant digits), or with every
// digit it needs to read back exactly.
void write_double(std::ostream& os, double v, bool exact) {
    if (exact)
        os << round_trip_text(v) << std::endl;
    else
        os << v << std::endl;
}

// exact, when given, flags the values (row by row) that need every digit.
void write_matrix(std::ostream& os, const MatrixXd& m, const char* exact = nullptr) {
    os << static_cast<std::int64_t>(m.rows()) << std::endl;
    os << static_cast<std::int64_t>(m.cols()) << std::endl;
    for (Index r = 0; r < m.rows(); ++r)
        for (Index c = 0; c < m.cols(); ++c)
            write_double(os, m(r, c), exact && *exact++);
}

// The cast matters: isspace is undefined for a negative char, which bytes above 127 can be.
bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A name is read back as one token: blanks inside it become '_' (a trailing
// line break is written as it stands and read back without it), and a name
// with nothing visible is written as "_".
std::string name_as_token(const std::string& name) {
    // end marks the last visible character plus one, and only blanks before it are replaced: "my
    // field" followed by a line break becomes "my_field" with the same line break.
    std::size_t end = name.size();
    while (end > 0 && is_blank(name[end - 1])) --end;
    if (end == 0) return "_";
    std::string token = name;
    for (std::size_t i = 0; i < end; ++i)
        if (is_blank(token[i])) token[i] = '_';
    return token;
}

// Where a matrix first holds a value that is not finite, or empty.
std::string non_finite_in(const MatrixXd& m, const std::string& what) {
    for (Index c = 0; c < m.cols(); ++c)
        for (Index r = 0; r < m.rows(); ++r)
            if (!std::isfinite(m(r, c))) {
                std::ostringstream s;
                s << what << " holds " << m(r, c) << " in row " << r + 1;
                if (m.cols() > 1) s << ", column " << c + 1;
                return s.str();
            }
    return std::string();
}

// ---- reading -------------------------------------------------------------------

// An item as a message names it: prefix and name, then "<unit> k of n" when
// counted ("the row count of xc", "xc value 12 of 289").  Its text is made
// only for a message, so that reading values builds none.
struct item_name {
    const char* name;
    const char* prefix = "";
    const char* unit = "";
    long long k = 0;
    long long n = 0;

    item_name(const char* item) : name(item) {}
    item_name(const char* before, const char* item) : name(item), prefix(before) {}
    item_name(const char* item, const char* unit_name, long long index, long long count)
        : name(item), unit(unit_name), k(index), n(count) {}

    std::string text() const {
        std::string t = std::string(prefix) + name;
        if (n > 0) t += std::string(" ") + unit + " " + std::to_string(k) + " of " + std::to_string(n);
        return t;
    }
};

struct block_reader {
    std::istream& is;
    std::string error;
    // The blocks the reader is in, outermost first ("midplane_surface: basis"),
    // which every message starts with.
    std::string place;

    explicit block_reader(std::istream& in) : is(in) {}

    bool fail(const std::string& why) {
        if (error.empty()) error = place.empty() ? why : place + ": " + why;
        return false;
    }

    // The whole run of non-blank bytes, read no further than limit bytes.
    bool token(std::string& t, const item_name& what, std::size_t limit = max_item_length) {
        t.clear();
        std::streambuf* buffer = is.rdbuf();
        if (!is.good() || !buffer) {
            is.setstate(std::ios::failbit);
            return fail("the file ends in " + what.text());
        }
        using traits = std::char_traits<char>;
        traits::int_type c = buffer->sgetc();
        for (std::size_t run = 0;
             !traits::eq_int_type(c, traits::eof()) && is_blank(traits::to_char_type(c)); ++run) {
            if (run == max_blank_run)
                return fail(std::string("more than ") + std::to_string(max_blank_run) +
                            " blank characters before " + what.text());
            c = buffer->snextc();
        }
        if (traits::eq_int_type(c, traits::eof())) {
            is.setstate(std::ios::eofbit | std::ios::failbit);
            return fail("the file ends in " + what.text());
        }
        while (!traits::eq_int_type(c, traits::eof()) && !is_blank(traits::to_char_type(c))) {
            if (t.size() == limit)
                return fail(what.text() + " longer than " + std::to_string(limit) + " characters");
            t.push_back(traits::to_char_type(c));
            c = buffer->snextc();
        }
        if (traits::eq_int_type(c, traits::eof())) is.setstate(std::ios::eofbit);
        return true;
    }

    bool label(const item_name& what) {
        std::string skipped;
        return token(skipped, what);
    }

    bool not_a(const char* kind, const item_name& what, const std::string& t) {
        return fail(std::string("not ") + kind + " for " + what.text() + ": \"" +
                    printable_excerpt(t, 40) + "\"");
    }

    bool integer(long long& v, const item_name& what) {
        std::string t;
        if (!token(t, what)) return false;
        std::int64_t x = 0;
        if (!parse_int64_c(t, x)) return not_a("an integer", what, t);
        v = x;
        return true;
    }

    bool int32(int& v, const item_name& what) {
        long long x = 0;
        if (!integer(x, what)) return false;
        if (x < INT_MIN || x > INT_MAX) return fail("out of range: " + what.text());
        v = static_cast<int>(x);
        return true;
    }

    // Accepts what the writer produces for every double, "inf" and "nan"
    // included, with '.' as the decimal point whatever the process locale.
    bool real(double& v, const item_name& what) {
        std::string t;
        if (!token(t, what)) return false;
        if (!parse_double_c(t, v)) return not_a("a number", what, t);
        return true;
    }

    bool dimensions(int& rows, int& cols, const char* what) {
        rows = 0;
        cols = 0;
        if (!int32(rows, {"the row count of ", what}) || !int32(cols, {"the column count of ", what}))
            return false;
        if (rows < 0 || cols < 0) return fail(std::string("negative size of ") + what);
        return true;
    }

    // Values are collected as they come and the matrix is sized only once
    // they are all there, so a size claimed by a bad file is never allocated.
    bool values(MatrixXd& m, int rows, int cols, const char* what) {
        const long long count = static_cast<long long>(rows) * cols;
        std::vector<double> read;
        read.reserve(static_cast<std::size_t>(std::min<long long>(count, 1 << 16)));
        for (long long k = 0; k < count; ++k) {
            double v = 0;
            if (!real(v, {what, "value", k + 1, count})) return false;
            read.push_back(v);
        }
        m.resize(rows, cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                m(r, c) = read[static_cast<std::size_t>(r) * cols + c];
        return true;
    }
};

// The reader is in the named block while this lives.
class block_place {
public:
    block_place(block_reader& in, const char* name) : in_(in), outer_(in.place) {
        in.place = outer_.empty() ? std::string(name) : outer_ + ": " + name;
    }
    ~block_place() { in_.place = outer_; }
    block_place(const block_place&) = delete;
    block_place& operator=(const block_place&) = delete;

private:
    block_reader& in_;
    std::string outer_;
};

// Gives texts such as "mesh degree: 4 where 6 belongs".
std::string describe(const char* what, long long got, long long expected) {
    std::ostringstream s;
    s << what << ": " << got << " where " << expected << " belongs";
    return s.str();
}

std::string outside(const char* what, long long got, long long low, long long high) {
    std::ostringstream s;
    s << what << " " << got << " is outside " << low << " to " << high;
    return s.str();
}

// The blocks below hold what was read and nothing derived, so they can be dropped after a failure
// without touching a live object.
struct basis_block {
    int gdim = 0;
    int L_max = 0;
};

struct mesh_block {
    int mesh_id = 0;
    int L_max = 0;
};

struct surface_block {
    basis_block basis;
    mesh_block mesh;
    MatrixXd xc, yc, zc, field_coefficients;
    std::vector<std::string> component_names;
};

// Degree and grid within the caps, before anything is built from them.
bool parse_basis(block_reader& in, basis_block& b) {
    const block_place place(in, "basis");
    if (!in.int32(b.gdim, "gdim") || !in.int32(b.L_max, "L_max")) return false;
    const std::string refusal = basis_resolution_refusal(b.L_max, b.gdim);
    if (!refusal.empty()) return in.fail(refusal);
    return true;
}

bool parse_mesh(block_reader& in, mesh_block& m) {
    const block_place place(in, "mesh");
    if (!in.int32(m.mesh_id, "the mesh id") || !in.int32(m.L_max, "L_max")) return false;
    const std::string refusal = mesh_resolution_refusal(m.L_max, m.mesh_id);
    if (!refusal.empty()) return in.fail(refusal);
    return true;
}

bool parse_coefficients(block_reader& in, MatrixXd& m, std::int64_t n, const char* what) {
    int rows = 0, cols = 0;
    if (!in.dimensions(rows, cols, what)) return false;
    // The shape is settled before the first value is read, so a wrong size is reported as such and
    // not as a bad number further on.
    if (rows != n) return in.fail(describe((std::string("rows of ") + what).c_str(), rows, n));
    if (cols != 1) return in.fail(describe((std::string("columns of ") + what).c_str(), cols, 1));
    return in.values(m, rows, cols, what);
}

// name: the block's place in messages.
bool parse_surface(block_reader& in, surface_block& s, const char* name) {
    const block_place place(in, name);
    if (!parse_basis(in, s.basis)) return false;
    if (!parse_mesh(in, s.mesh)) return false;
    if (s.mesh.L_max != s.basis.L_max)
        return in.fail(describe("mesh degree", s.mesh.L_max, s.basis.L_max));
    const std::string refusal =
        surface_resolution_refusal(s.basis.L_max, s.basis.gdim, s.mesh.mesh_id);
    if (!refusal.empty()) return in.fail(refusal);
    const std::int64_t n = sh_coefficient_count(s.basis.L_max);
    if (!parse_coefficients(in, s.xc, n, "xc") || !parse_coefficients(in, s.yc, n, "yc") ||
        !parse_coefficients(in, s.zc, n, "zc"))
        return false;

    int rows = 0, cols = 0;
    if (!in.dimensions(rows, cols, "the scalar-field coefficients")) return false;
    if (rows == 0 && cols == 0) {
        s.field_coefficients.resize(0, 0);
    } else {
        if (rows != n) return in.fail(describe("rows of the scalar-field coefficients", rows, n));
        if (cols > max_scalar_fields)
            return in.fail(outside("scalar-field column count", cols, 0, max_scalar_fields));
        if (!in.values(s.field_coefficients, rows, cols, "scalar-field"))
            return false;
        if (cols == 0) s.field_coefficients.resize(0, 0);
    }

    // Any count up to the cap, whatever the columns: after a shape save the
    // working surface keeps its 3 + f names with no field columns, and names
    // without a column are labels only.  x, y and z always lead, as the
    // scalar-field boxes take the fourth name on for the fields.
    long long count = 0;
    if (!in.integer(count, "the component name count")) return false;
    if (count < 3 || count > max_component_names)
        return in.fail(outside("component name count", count, 3, max_component_names));
    s.component_names.resize(static_cast<std::size_t>(count));
    for (std::size_t k = 0; k < s.component_names.size(); ++k)
        if (!in.token(s.component_names[k], {"component", "name", static_cast<long long>(k + 1), count},
                      max_name_length))
            return false;
    // Columns the file leaves unnamed are named as a shape file's are, so
    // that a shape save writes them too.
    const std::size_t columns = 3 + static_cast<std::size_t>(s.field_coefficients.cols());
    while (s.component_names.size() < columns)
        s.component_names.push_back(default_component_name(s.component_names.size()));
    return true;
}

bool basis_matches(const basis_block& b, const sh_basis& basis) {
    // Rebuilding from unchanged sizes would give the same record.
    const Index points = static_cast<Index>(b.gdim) * b.gdim;
    const Index functions = static_cast<Index>(b.L_max + 1) * (b.L_max + 1);
    // The table's size is checked along with the two numbers, because a basis whose sizes are set
    // but whose Y has another shape still needs building.
    return basis.gdim == b.gdim && basis.L_max == b.L_max && basis.Y.rows() == points &&
           basis.Y.cols() == functions;
}

// The new tables are built beside the target and moved in whole, so that
// running out of memory leaves the target as it was and usable.
void apply_basis(const basis_block& b, sh_basis& basis) {
    if (basis_matches(b, basis)) return;
    sh_basis built(b.L_max, b.gdim);
    basis = std::move(built);
}

void apply_mesh(const mesh_block& m, spherical_mesh& mesh) {
    spherical_mesh built(m.L_max, m.mesh_id);
    built.compute_geometry();
    mesh = std::move(built);
}

// The tables a surface block needs, built beside the surface so that running
// out of memory leaves the surface as it was: the basis only when its sizes
// change, the mesh always (its neighbour file is read again and its positions
// start at zero).
struct built_surface {
    std::unique_ptr<sh_basis> basis;
    std::unique_ptr<spherical_mesh> mesh;
};

built_surface build_surface(const surface_block& s, const sh_surface& surface) {
    built_surface built;
    // The basis stays null when the present one fits, and install_surface takes null to mean that
    // the surface keeps its own.
    if (!basis_matches(s.basis, *surface.basis))
        built.basis = std::make_unique<sh_basis>(s.basis.L_max, s.basis.gdim);
    built.mesh = std::make_unique<spherical_mesh>(s.mesh.L_max, s.mesh.mesh_id);
    built.mesh->compute_geometry();
    return built;
}

// Nothing here allocates; built then holds what the surface had.
void install_surface(surface_block& s, built_surface& built, sh_surface& surface) {
    // Without this test a null pointer would be swapped in and the surface would lose its basis.
    if (built.basis) surface.basis.swap(built.basis);
    surface.mesh.swap(built.mesh);
    // Swapping moves the old arrays into the block, where they are freed along with it after the
    // new ones are in place.
    surface.xc.swap(s.xc);
    surface.yc.swap(s.yc);
    surface.zc.swap(s.zc);
    surface.field_coefficients.swap(s.field_coefficients);
    surface.component_names.swap(s.component_names);
}

// Grid arrays and geometry are not stored in a block, so they are derived again from the
// coefficients. The arrays are sized first because the grid may have changed. This can run out of
// memory, so callers mark the block as installed beforehand.
void recompute_surface(sh_surface& surface) {
    surface.allocate_grid();
    surface.dirty = true;
    surface.update_mesh();
    surface.compute_geometry();
}

const char* const out_of_memory = "not enough memory for the block's tables";

// A wrong size or index is found after its token was read without trouble, so the stream may still
// look good; failbit is set here for callers that test only the stream. error may be null and is
// written only on failure.
void report_failure(std::istream& is, block_reader& in, std::string* error) {
    is.setstate(std::ios::failbit);
    if (error) *error = in.error.empty() ? std::string("unreadable block") : in.error;
}

// The last version number without fold 2 values: 1000 is read and written in the short layout,
// 1001 in the long one.
constexpr int legacy_version_limit = 1000;

struct shell_block {
    int version = 0;
    surface_block midplane, undeformed, expression;
    // The arrays are in file order, and their positions are matched by the member tables in
    // install_shell_values and the value tables in write_shell_object_block. fold1_ints starts
    // with the expression degree, followed by three field indices.
    double fold1_values[19] = {};
    int fold1_ints[4] = {};
    double fold2_values[12] = {};
    int fold2_ints[3] = {};
    MatrixXd thickness;
};

// How a message names double k of fold 1 (with the material) or of fold 2.
const char* shell_double_name(bool fold2, int k);

bool parse_shell(block_reader& in, shell_block& b) {
    if (!in.label("the version label") || !in.int32(b.version, "the shell version")) return false;
    const char* const surface_names[3] = {"midplane_surface", "undeformed_surface",
                                          "expression_field_surface"};
    const char* const surface_labels[3] = {"the midplane_surface label",
                                           "the undeformed_surface label",
                                           "the expression_field_surface label"};
    surface_block* const surfaces[3] = {&b.midplane, &b.undeformed, &b.expression};
    for (int k = 0; k < 3; ++k)
        if (!in.label(surface_labels[k]) ||
            !parse_surface(in, *surfaces[k], surface_names[k]))
            return false;
    for (int k = 0; k < 19; ++k)
        if (!in.real(b.fold1_values[k], shell_double_name(false, k))) return false;
    const char* const fold1_int_names[4] = {"expression_lmax", "the first field index of fold 1",
                                            "the second field index of fold 1",
                                            "the third field index of fold 1"};
    for (int k = 0; k < 4; ++k)
        if (!in.int32(b.fold1_ints[k], fold1_int_names[k])) return false;
    if (b.version > legacy_version_limit) {
        for (int k = 0; k < 12; ++k)
            if (!in.real(b.fold2_values[k], shell_double_name(true, k))) return false;
        const char* const fold2_int_names[3] = {"the first field index of fold 2",
                                                "the second field index of fold 2",
                                                "the third field index of fold 2"};
        for (int k = 0; k < 3; ++k)
            if (!in.int32(b.fold2_ints[k], fold2_int_names[k])) return false;
    }
    if (!in.label("the Thickness_field_ label")) return false;
    int rows = 0, cols = 0;
    if (!in.dimensions(rows, cols, "the thickness field")) return false;
    const std::int64_t n = sh_coefficient_count(b.midplane.basis.L_max);
    if (rows != n) return in.fail(describe("rows of the thickness field", rows, n));
    if (cols != 1) return in.fail(describe("columns of the thickness field", cols, 1));
    if (!in.values(b.thickness, rows, cols, "thickness field")) return false;

    // The three surfaces share one grid, and the two shapes one degree.
    if (b.undeformed.basis.gdim != b.midplane.basis.gdim ||
        b.expression.basis.gdim != b.midplane.basis.gdim)
        return in.fail("the three surfaces do not share one grid dimension");
    if (b.undeformed.basis.L_max != b.midplane.basis.L_max)
        return in.fail(describe("degree of undeformed_surface", b.undeformed.basis.L_max,
                                b.midplane.basis.L_max));
    if (b.fold1_ints[0] != b.expression.basis.L_max)
        return in.fail(describe("expression_lmax", b.fold1_ints[0], b.expression.basis.L_max));
    const int fields = static_cast<int>(b.expression.field_coefficients.cols());
    const int* indices[6] = {&b.fold1_ints[1], &b.fold1_ints[2], &b.fold1_ints[3],
                             &b.fold2_ints[0], &b.fold2_ints[1], &b.fold2_ints[2]};
    const int checked = b.version > legacy_version_limit ? 6 : 3;
    for (int k = 0; k < checked; ++k)
        if (*indices[k] < -1 || *indices[k] >= fields)
            return in.fail(outside("scalar-field index", *indices[k], -1, fields - 1));
    return true;
}

shell_block_surface view_of(const surface_block& s) {
    return {s.basis.gdim, s.basis.L_max, s.mesh.mesh_id, &s.xc, &s.yc, &s.zc,
            &s.field_coefficients};
}

bool passes(const shell_block_check& check, const shell_block& b, block_reader& in) {
    if (!check) return true;
    const shell_block_view view{b.version,
                                {view_of(b.midplane), view_of(b.undeformed), view_of(b.expression)},
                                b.fold1_values,
                                b.version > legacy_version_limit ? b.fold2_values : nullptr,
                                &b.thickness};
    const std::string why = check(view);
    return why.empty() || in.fail(why);
}

// The doubles of a shell block, in file order, by member and as a refusal
// names them: the material and fold 1 items, then those of fold 2 (newer
// layout only).
struct shell_double {
    double shell_object::*member;
    const char* label;
};
const shell_double fold1_doubles[19] = {
    {&shell_object::young_modulus, "the Young's modulus"},
    {&shell_object::fold1_young_modulus, "the Young's modulus of fold 1"},
    {&shell_object::poisson_ratio, "the Poisson ratio"},
    {&shell_object::fold1_poisson_ratio, "the Poisson ratio of fold 1"},
    {&shell_object::bulk_modulus, "the bulk modulus"},
    {&shell_object::fold1_bulk_modulus, "the bulk modulus of fold 1"},
    {&shell_object::bending_modulus, "the bending modulus"},
    {&shell_object::fold1_bending_modulus, "the bending modulus of fold 1"},
    {&shell_object::lame_lambda, "the Lame lambda"},
    {&shell_object::fold1_lame_lambda, "the Lame lambda of fold 1"},
    {&shell_object::shear_modulus, "the shear modulus"},
    {&shell_object::fold1_shear_modulus, "the shear modulus of fold 1"},
    {&shell_object::fold1_stiffness_factor, "the stiffness factor of fold 1"},
    {&shell_object::fold1_target_curvature, "the target curvature of fold 1"},
    {&shell_object::fold1_threshold, "the threshold of fold 1"},
    {&shell_object::fold1_sf1_exponent, "the first exponent of fold 1"},
    {&shell_object::fold1_sf2_exponent, "the second exponent of fold 1"},
    {&shell_object::fold1_sf3_exponent, "the third exponent of fold 1"},
    {&shell_object::constraint_spacing, "the constraint spacing"}};
const shell_double fold2_doubles[12] = {
    {&shell_object::fold2_young_modulus, "the Young's modulus of fold 2"},
    {&shell_object::fold2_poisson_ratio, "the Poisson ratio of fold 2"},
    {&shell_object::fold2_bulk_modulus, "the bulk modulus of fold 2"},
    {&shell_object::fold2_bending_modulus, "the bending modulus of fold 2"},
    {&shell_object::fold2_lame_lambda, "the Lame lambda of fold 2"},
    {&shell_object::fold2_shear_modulus, "the shear modulus of fold 2"},
    {&shell_object::fold2_stiffness_factor, "the stiffness factor of fold 2"},
    {&shell_object::fold2_target_curvature, "the target curvature of fold 2"},
    {&shell_object::fold2_threshold, "the threshold of fold 2"},
    {&shell_object::fold2_sf1_exponent, "the first exponent of fold 2"},
    {&shell_object::fold2_sf2_exponent, "the second exponent of fold 2"},
    {&shell_object::fold2_sf3_exponent, "the third exponent of fold 2"}};

const char* shell_double_name(bool fold2, int k) {
    return (fold2 ? fold2_doubles : fold1_doubles)[k].label;
}

// The parameters and the thickness field; nothing here allocates.
void install_shell_values(shell_block& b, shell_object& shell) {
    for (int k = 0; k < 19; ++k) shell.*fold1_doubles[k].member = b.fold1_values[k];
    shell.expression_lmax = b.fold1_ints[0];
    shell.fold1_sf1_index = b.fold1_ints[1];
    shell.fold1_sf2_index = b.fold1_ints[2];
    shell.fold1_sf3_index = b.fold1_ints[3];

    if (b.version > legacy_version_limit) {
        for (int k = 0; k < 12; ++k) shell.*fold2_doubles[k].member = b.fold2_values[k];
        shell.fold2_sf1_index = b.fold2_ints[0];
        shell.fold2_sf2_index = b.fold2_ints[1];
        shell.fold2_sf3_index = b.fold2_ints[2];
    }

    shell.thickness_field.swap(b.thickness);
}

}  // namespace

// ---- basis and mesh blocks ----------------------------------------------------------

std::ostream& write_sh_basis_block(std::ostream& os, const sh_basis& basis) {
    // The object has a name so that it lives to the end of the function; an unnamed one would
    // restore the locale before the first number is written.
    const classic_numbers numbers(os);
    os << basis.gdim << std::endl;
    os << basis.L_max << std::endl;
    return os;
}

std::istream& read_sh_basis_block(std::istream& is, sh_basis& basis, std::string* error) {
    block_reader in(is);
    basis_block b;
    try {
        // A refused block never reaches apply_basis, so the basis is then unchanged.
        if (parse_basis(in, b)) apply_basis(b, basis);
    } catch (const std::bad_alloc&) {
        in.fail(out_of_memory);
    }
    if (!in.error.empty()) report_failure(is, in, error);
    return is;
}

std::ostream& write_spherical_mesh_block(std::ostream& os, const spherical_mesh& mesh) {
    const classic_numbers numbers(os);
    os << mesh.mesh_id << std::endl;
    os << mesh.L_max << std::endl;
    return os;
}

std::istream& read_spherical_mesh_block(std::istream& is, spherical_mesh& mesh,
                                        std::string* error) {
    block_reader in(is);
    mesh_block m;
    try {
        if (parse_mesh(in, m)) apply_mesh(m, mesh);
    } catch (const std::bad_alloc&) {
        in.fail(out_of_memory);
    }
    if (!in.error.empty()) report_failure(is, in, error);
    return is;
}

// ---- surface block --------------------------------------------------------------------

std::string surface_block_refusal(const sh_surface& surface) {
    const int L = surface.basis->L_max;
    if (surface.mesh->L_max != L) return "the mesh degree differs from the basis degree";
    for (const std::string& resolution :
         {basis_resolution_refusal(L, surface.basis->gdim),
          mesh_resolution_refusal(L, surface.mesh->mesh_id),
          surface_resolution_refusal(L, surface.basis->gdim, surface.mesh->mesh_id)})
        if (!resolution.empty()) return resolution;
    const Index n = sh_coefficient_count(L);
    const MatrixXd* const columns[3] = {&surface.xc, &surface.yc, &surface.zc};
    const char* const labels[3] = {"xc", "yc", "zc"};
    for (int k = 0; k < 3; ++k) {
        if (columns[k]->rows() != n || columns[k]->cols() != 1)
            return std::string(labels[k]) + " does not fit the surface's degree";
        const std::string bad = non_finite_in(*columns[k], labels[k]);
        if (!bad.empty()) return bad;
    }
    const MatrixXd& fields = surface.field_coefficients;
    if (!(fields.rows() == 0 && fields.cols() == 0) && fields.rows() != n)
        return "the scalar-field coefficients do not fit the surface's degree";
    if (fields.cols() > max_scalar_fields) return "more scalar fields than a session holds";
    // Names beyond the columns are labels (a shape save empties the columns
    // and keeps the names); the reader takes any count in this range.
    const std::size_t names = surface.component_names.size();
    if (names < 3 || names > static_cast<std::size_t>(max_component_names))
        return "the component name count is outside 3 to " + std::to_string(max_component_names);
    const std::string bad = non_finite_in(fields, "the scalar-field coefficients");
    if (!bad.empty()) return bad;
    for (const std::string& name : surface.component_names)
        if (name.size() > max_name_length)
            return "a component name is longer than " + std::to_string(max_name_length) +
                   " characters";
    return std::string();
}

std::ostream& write_sh_surface_block(std::ostream& os, const sh_surface& surface) {
    if (!surface_block_refusal(surface).empty()) {
        os.setstate(std::ios::failbit);
        return os;
    }
    const classic_numbers numbers(os);
    write_sh_basis_block(os, *surface.basis);
    os << std::endl;
    write_spherical_mesh_block(os, *surface.mesh);
    os << std::endl;
    write_matrix(os, surface.xc);
    write_matrix(os, surface.yc);
    write_matrix(os, surface.zc);
    write_matrix(os, surface.field_coefficients);
    os << static_cast<std::uint64_t>(surface.component_names.size()) << std::endl;
    for (const std::string& name : surface.component_names) os << name_as_token(name) << std::endl;
    return os;
}

std::istream& read_sh_surface_block(std::istream& is, sh_surface& surface, std::string* error) {
    block_reader in(is);
    bool installed = false;
    try {
        surface_block s;
        if (parse_surface(in, s, "surface")) {
            built_surface built = build_surface(s, surface);
            install_surface(s, built, surface);
            installed = true;
            recompute_surface(surface);
        }
    } catch (const std::bad_alloc&) {
        in.fail(installed ? "not enough memory to recompute the surface read" : out_of_memory);
    }
    if (!in.error.empty()) report_failure(is, in, error);
    return is;
}

// ---- shell block ------------------------------------------------------------------------

namespace {

std::string double_refusal(const shell_double& d, const shell_object& shell) {
    std::ostringstream s;
    s << d.label << " is " << shell.*d.member;
    return s.str();
}

// Sizes, degrees, indices and finiteness: what the block reader itself holds
// a block to.
std::string shell_structure_refusal(const shell_object& shell) {
    const std::pair<const sh_surface*, const char*> surfaces[3] = {
        {shell.midplane_surface.get(), "midplane_surface"},
        {shell.undeformed_surface.get(), "undeformed_surface"},
        {shell.expression_field_surface.get(), "expression_field_surface"}};
    for (const auto& surface : surfaces) {
        const std::string bad = surface_block_refusal(*surface.first);
        if (!bad.empty()) return std::string(surface.second) + ": " + bad;
    }
    // Fold 2 is written only in the newer layout.
    const bool fold2_written = shell.version > legacy_version_limit;
    for (const shell_double& d : fold1_doubles)
        if (!std::isfinite(shell.*d.member)) return double_refusal(d, shell);
    for (const shell_double& d : fold2_doubles)
        if (fold2_written && !std::isfinite(shell.*d.member)) return double_refusal(d, shell);
    const sh_basis& grid = *shell.midplane_surface->basis;
    if (shell.undeformed_surface->basis->gdim != grid.gdim ||
        shell.expression_field_surface->basis->gdim != grid.gdim)
        return "the three surfaces do not share one grid dimension";
    if (shell.undeformed_surface->basis->L_max != grid.L_max)
        return "undeformed_surface and midplane_surface differ in degree";
    if (shell.expression_lmax != shell.expression_field_surface->basis->L_max)
        return "expression_lmax differs from the degree of expression_field_surface";
    const int fields = static_cast<int>(shell.expression_field_surface->field_coefficients.cols());
    const int indices[6] = {shell.fold1_sf1_index, shell.fold1_sf2_index, shell.fold1_sf3_index,
                            shell.fold2_sf1_index, shell.fold2_sf2_index, shell.fold2_sf3_index};
    for (int k = 0; k < (fold2_written ? 6 : 3); ++k)
        if (indices[k] < -1 || indices[k] >= fields)
            return "a fold's scalar-field index names no column";
    const Index n = sh_coefficient_count(grid.L_max);
    if (shell.thickness_field.rows() != n || shell.thickness_field.cols() != 1)
        return "the thickness field does not fit the degree of midplane_surface";
    return non_finite_in(shell.thickness_field, "the thickness field");
}

// The doubles a block's check judges, in file order: the 19 material and
// fold 1 items, the 12 of fold 2, then the thickness field.
constexpr std::size_t fold1_count = std::size(fold1_doubles);
constexpr std::size_t judged_parameters = fold1_count + std::size(fold2_doubles);

std::vector<double> judged_doubles(const shell_object& shell) {
    std::vector<double> values;
    values.reserve(judged_parameters + static_cast<std::size_t>(shell.thickness_field.size()));
    for (const shell_double& d : fold1_doubles) values.push_back(shell.*d.member);
    for (const shell_double& d : fold2_doubles) values.push_back(shell.*d.member);
    for (Index r = 0; r < shell.thickness_field.rows(); ++r)
        values.push_back(shell.thickness_field(r));
    return values;
}

shell_block_surface surface_view(const sh_surface& s) {
    return {s.basis->gdim, s.basis->L_max, s.mesh->mesh_id, &s.xc, &s.yc, &s.zc,
            &s.field_coefficients};
}

// Which judged doubles are written with every digit they need instead of
// six, or why the block cannot be written so that its check passes.
struct digit_plan {
    std::vector<char> exact;
    std::string refusal;
};

// The check of the block the reader would get from the shell with these
// judged doubles in place of its own.  The coefficients are the shell's: the
// reader asks them only to be finite, and six digits of a finite double are
// finite (%g rounds the largest one down).
class block_judge {
public:
    block_judge(const shell_object& shell, const shell_block_check& check)
        : shell_(shell), check_(check) {}

    std::string operator()(const std::vector<double>& values) {
        thickness_ = Eigen::Map<const Eigen::VectorXd>(values.data() + judged_parameters,
                                                       shell_.thickness_field.rows());
        const bool fold2_written = shell_.version > legacy_version_limit;
        const shell_block_view view{shell_.version,
                                    {surface_view(*shell_.midplane_surface),
                                     surface_view(*shell_.undeformed_surface),
                                     surface_view(*shell_.expression_field_surface)},
                                    values.data(),
                                    fold2_written ? values.data() + fold1_count : nullptr,
                                    &thickness_};
        return check_(view);
    }

private:
    const shell_object& shell_;
    const shell_block_check& check_;
    MatrixXd thickness_;
};

// Decides the values of [begin, end) given that the check passes with those
// before begin as decided and the rest exact: the range is tried at six
// digits and, if refused, split, down to the single values that need every
// digit.  The check passes again with [begin, end) decided.
void decide_digits(block_judge& judge, const std::vector<double>& exact,
                   const std::vector<double>& printed, std::vector<double>& values,
                   std::size_t begin, std::size_t end) {
    const auto from = [begin](const std::vector<double>& v) { return v.begin() + begin; };
    const auto to = [end](const std::vector<double>& v) { return v.begin() + end; };
    if (std::equal(from(exact), to(exact), from(printed))) return;
    std::copy(from(printed), to(printed), values.begin() + begin);
    if (judge(values).empty()) return;
    std::copy(from(exact), to(exact), values.begin() + begin);
    if (end - begin == 1) return;
    const std::size_t middle = begin + (end - begin) / 2;
    decide_digits(judge, exact, printed, values, begin, middle);
    decide_digits(judge, exact, printed, values, middle, end);
}

// The block is written with the stream's defaults (six digits).
digit_plan plan_digits(const shell_object& shell, const shell_block_check& check) {
    digit_plan plan;
    const std::vector<double> exact = judged_doubles(shell);
    plan.exact.assign(exact.size(), 0);
    if (!check) return plan;

    // What the reader gets back from each value as six digits print it.
    std::vector<double> printed(exact.size());
    std::transform(exact.begin(), exact.end(), printed.begin(), six_digit_value);

    block_judge judge(shell, check);
    plan.refusal = judge(exact);
    if (!plan.refusal.empty() || judge(printed).empty()) return plan;
    std::vector<double> values = exact;
    decide_digits(judge, exact, printed, values, 0, values.size());
    for (std::size_t k = 0; k < exact.size(); ++k) plan.exact[k] = values[k] != printed[k];
    return plan;
}

}  // namespace

std::string shell_block_refusal(const shell_object& shell, const shell_block_check& check) {
    const std::string why = shell_structure_refusal(shell);
    if (!why.empty() || !check) return why;
    return plan_digits(shell, check).refusal;
}

std::ostream& write_shell_object_block(std::ostream& os, const shell_object& shell,
                                       const shell_block_check& check) {
    const bool sound = shell_structure_refusal(shell).empty();
    const digit_plan plan = sound ? plan_digits(shell, check) : digit_plan{};
    if (!sound || !plan.refusal.empty()) {
        os.setstate(std::ios::failbit);
        return os;
    }
    const classic_numbers numbers(os);
    os << "version" << std::endl;
    os << shell.version << std::endl;
    os << "midplane_surface>>>>>>>>>>>>>>>>>>>" << std::endl;
    write_sh_surface_block(os, *shell.midplane_surface);
    os << std::endl;
    os << "undeformed_surface>>>>>>>>>>>>>>>>>>>" << std::endl;
    write_sh_surface_block(os, *shell.undeformed_surface);
    os << std::endl;
    os << "expression_field_surface>>>>>>>>>>>>>>>>>>>" << std::endl;
    write_sh_surface_block(os, *shell.expression_field_surface);
    os << std::endl;

    const char* exact = plan.exact.data();
    for (const shell_double& d : fold1_doubles) write_double(os, shell.*d.member, *exact++);
    const int fold1_ints[4] = {shell.expression_lmax, shell.fold1_sf1_index, shell.fold1_sf2_index,
                               shell.fold1_sf3_index};
    for (int v : fold1_ints) os << v << std::endl;

    // A legacy version number means the legacy layout, so the block reads back.
    if (shell.version > legacy_version_limit) {
        for (const shell_double& d : fold2_doubles) write_double(os, shell.*d.member, *exact++);
        const int fold2_ints[3] = {shell.fold2_sf1_index, shell.fold2_sf2_index,
                                   shell.fold2_sf3_index};
        for (int v : fold2_ints) os << v << std::endl;
    }

    os << "Thickness_field_>>>>>>>>>>>>>>>>>>>" << std::endl;
    write_matrix(os, shell.thickness_field, plan.exact.data() + judged_parameters);
    return os;
}

std::istream& read_shell_object_block(std::istream& is, shell_object& shell, std::string* error,
                                      const shell_block_check& check) {
    block_reader in(is);
    bool installed = false;
    try {
        auto b = std::make_unique<shell_block>();
        if (parse_shell(in, *b) && passes(check, *b, in)) {
            built_surface midplane = build_surface(b->midplane, *shell.midplane_surface);
            built_surface undeformed = build_surface(b->undeformed, *shell.undeformed_surface);
            built_surface expression =
                build_surface(b->expression, *shell.expression_field_surface);
            install_surface(b->midplane, midplane, *shell.midplane_surface);
            install_surface(b->undeformed, undeformed, *shell.undeformed_surface);
            install_surface(b->expression, expression, *shell.expression_field_surface);
            install_shell_values(*b, shell);
            installed = true;
            recompute_surface(*shell.midplane_surface);
            recompute_surface(*shell.undeformed_surface);
            recompute_surface(*shell.expression_field_surface);
            shell.update_offset_surfaces();
            shell.update_active_region();
        }
    } catch (const std::bad_alloc&) {
        in.fail(installed ? "not enough memory to recompute the shell read" : out_of_memory);
    }
    if (!in.error.empty()) report_failure(is, in, error);
    return is;
}

std::istream& skip_shell_object_block(std::istream& is, std::string* error) {
    block_reader in(is);
    try {
        auto b = std::make_unique<shell_block>();
        parse_shell(in, *b);
    } catch (const std::bad_alloc&) {
        in.fail(out_of_memory);
    }
    if (!in.error.empty()) report_failure(is, in, error);
    return is;
}
