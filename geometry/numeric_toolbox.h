#ifndef KORVEL_GEOMETRY_NUMERIC_TOOLBOX_H
#define KORVEL_GEOMETRY_NUMERIC_TOOLBOX_H

// Shared numeric helpers: random numbers, rotations, tokenizer, factorials,
// per-row vector and tensor algebra on N×3 / N×9 matrices, index sorts,
// meshgrid and small printers.
//
// Per-point 3×3 tensors are rows of an N×9 matrix in column-major order:
// column 3c + r holds T(r, c).

#include <Eigen/Dense>

#include <cstdint>
#include <string>
#include <vector>

// ---- random numbers -------------------------------------------------------

// The one place that calls rand(): k uniform on 0..32767 whatever the C
// generator's range.  Seed with srand().
int random_draw();

// k / 32767.0 for one draw; both 0 and 1 occur.
double random_uniform();
// (b - a)·u + a
double random_uniform_range(double a, double b);
// 1..|n|, or 0 (drawing nothing) for n = 0.
int random_index(int n);
// Polar method; the second deviate waits in a process-wide float cache that
// the next call anywhere consumes, scaled by that call's mean and sd.
double random_gaussian(double mean, double sd);
// Basic Box–Muller with a cache of its own.
double random_gaussian_basic(double mean, double sd);

// ---- small helpers --------------------------------------------------------

// R becomes the 3×3 counter-clockwise rotation by angle about z (type 1),
// y (type 2) or x (type 3); any other type gives the identity.
void rotation_matrix(double angle, int type, Eigen::MatrixXd& R);

// Appends the non-empty tokens of text; every character of delimiters is one.
void split_string(const std::string& text, std::vector<std::string>& tokens,
                  const std::string& delimiters);

// n! in double by successive products; 1.0 for n <= 0.
double factorial(int n);

// How many of a, b, c equal any of d, e, f (0..3).
int count_shared_vertices(int a, int b, int c, int d, int e, int f);

void print_vector(const std::vector<double>& v);
void print_index_vector(const std::vector<std::uint64_t>& v);

// out(i) = values[i] for every row i of the already sized out.
void copy_array_to_vector(const double* values, Eigen::MatrixXd& out);
// out(i, 0) = values[i] for every row i of the already sized out.
void copy_int_array_to_matrix(const int* values, Eigen::MatrixXi& out);

// Writes M in Eigen's stream layout plus a line feed; silent if the file
// cannot be opened.
void write_value_to_file(const Eigen::MatrixXd& M, const char* path);

// M becomes rows×cols holding its former elements in column-major order.
void flatten_matrix(Eigen::MatrixXd& M, unsigned rows, unsigned cols);

// ---- index sorts ------------------------------------------------------------

// out[k] = values[indices[k]]; out may be values itself.
void gather_by_index(const std::vector<double>& values,
                     const std::vector<std::uint64_t>& indices,
                     std::vector<double>& out);

// Orders indices by the values of its own copy of the value vector.
struct index_value_less {
    std::vector<double> values;
    explicit index_value_less(const std::vector<double>& v) : values(v) {}
    bool operator()(std::uint64_t i, std::uint64_t j) const { return values[i] < values[j]; }
};

// Indices in ascending order of value (not stable) and the sorted values.
void argsort(const std::vector<double>& values, std::vector<double>& sorted,
             std::vector<std::uint64_t>& indices);

// Sorts the column values ascending in place; perm(k) is the former row of the
// k-th smallest entry.  perm must have as many rows as values.
void sort_with_permutation(Eigen::MatrixXd& values, Eigen::MatrixXi& perm);

// A(i, j) = a_j, B(i, j) = b_i, both nb×na.  A column a becomes a row and a
// row b becomes a column (the caller sees the new shapes).
void meshgrid(Eigen::MatrixXd& a, Eigen::MatrixXd& b, Eigen::MatrixXd& A, Eigen::MatrixXd& B);

// ---- per-row algebra (outputs must not share storage with inputs) -----------

// Row p of out = a_p × b_p; out is resized to N×3.
void rows_cross(const Eigen::MatrixXd& a, const Eigen::MatrixXd& b, Eigen::MatrixXd& out);
// Row p of out (already N×9) = a_p b_pᵀ.
void rows_outer(const Eigen::MatrixXd& a, const Eigen::MatrixXd& b, Eigen::MatrixXd& out);
void rows_outer_sized(const Eigen::MatrixXd& a, const Eigen::MatrixXd& b, Eigen::MatrixXd& out);
// Row p of out (already N×9) = transpose of in's tensor.
void rows_transpose(const Eigen::MatrixXd& in, Eigen::MatrixXd& out);
void rows_transpose_sized(const Eigen::MatrixXd& in, Eigen::MatrixXd& out);
// Row p of C (already N×9) = A_p · B_p.
void rows_multiply(const Eigen::MatrixXd& A, const Eigen::MatrixXd& B, Eigen::MatrixXd& C);
void rows_multiply_sized(const Eigen::MatrixXd& A, const Eigen::MatrixXd& B, Eigen::MatrixXd& C);

#endif
