#ifndef KORVEL_OPTIMIZATION_SHAPE_INTERSECTION_H
#define KORVEL_OPTIMIZATION_SHAPE_INTERSECTION_H

// Collision test of the thick shell in its current state, on the face table
// of the working surface's mesh.  The point sets are read as they stand: the
// caller updates them for the shape it wants tested.

#include <array>
#include <vector>

class shell_object;

struct intersection_tests {
    bool constraint = false;  // outer surface against the constraint surface
    bool inner = false;       // inner surface against itself
    bool outer = false;       // outer surface against itself
};

// VTK's triangle–triangle test with the verdicts of its older versions (a
// hit when its result is non-zero); coplanar pairs count only as VTK says.
int vtk_triangles_intersect(const double* p1, const double* q1, const double* r1, const double* p2,
                            const double* q2, const double* r2);

// Axis-aligned box and plane of one face; `usable` is false for a face with
// a corner beyond its point set, `has_plane` for a face too thin or too small
// for its plane to be known well (n·x + offset = 0, n of unit length).
struct face_box {
    std::array<double, 3> lo, hi;
    std::array<double, 3> normal;
    double offset;
    double longest_edge;
    std::array<int, 3> corner;  // 0-based vertex numbers
    bool usable;
    bool has_plane;
};

// Face boxes of one point set, and its usable faces in ascending order of
// their boxes' lowest x (order); sweep_lo[c][q] and sweep_hi[c][q] bound the
// box of face order[q], followed by sweep_padding entries whose lo x is
// infinite, so that every scan ends inside the arrays.  The order is kept
// between calls: a shape that moves a little leaves it nearly sorted.
struct face_boxes {
    static constexpr int sweep_padding = 4;

    std::vector<face_box> boxes;
    double magnitude = 0.0;  // largest |coordinate| of a usable face
    bool finite = true;      // no NaN or infinity in a usable face

    std::vector<int> order;
    std::array<std::vector<double>, 3> sweep_lo, sweep_hi;
    double widest_x = 0.0;        // largest x extent of a usable face's box
    std::vector<int> candidates;  // sweep positions of one query's candidates
};

// What the test keeps between calls, so that a call allocates nothing once
// the sizes are set.  The constraint surface's boxes are rebuilt only when
// its points or the face table differ from those they were built from: a run
// moves neither, so they are built once per run.
struct intersection_workspace {
    face_boxes constraint;
    std::vector<std::array<double, 3>> constraint_points;  // the points the boxes describe
    std::vector<int> constraint_faces;               // and the face table, a, b, c per face
    bool constraint_valid = false;
    face_boxes outer, inner;  // of the current call
};

// 1 at the first intersecting pair, else 0.  In order, each when enabled:
// every ordered pair (outer face i, constraint face j), shared corners
// included; then the unordered inner pairs and the unordered outer pairs that
// share no corner.  Faces with a corner beyond a point set are skipped.
// Pairs whose boxes lie apart are not handed to the pair test; the answer is
// that of every pair tried.
int shape_intersects(const shell_object& shell, const intersection_tests& tests,
                     intersection_workspace& work);
// The same with a workspace of its own (allocates).
int shape_intersects(const shell_object& shell, const intersection_tests& tests);
// The same answer from every pair, without boxes.
int shape_intersects_all_pairs(const shell_object& shell, const intersection_tests& tests);

#endif
