#ifndef KORVEL_OPTIMIZATION_SHAPE_INTERSECTION_H
#define KORVEL_OPTIMIZATION_SHAPE_INTERSECTION_H

// Collision test of the thick shell in its current state, on the face table
// of the working surface's mesh.  The point sets are read as they stand: the
// caller updates them for the shape it wants tested.

class shell_object;

struct intersection_tests {
    bool constraint = false;  // outer surface against the constraint surface
    bool inner = false;       // inner surface against itself
    bool outer = false;       // outer surface against itself
};

// VTK's triangle–triangle test with the verdicts of its older versions (a
// hit when its result is non-zero); coplanar pairs count only as VTK says.
int vtk_triangles_intersect(const double* p1, const double* q1, const double* r1,
                            const double* p2, const double* q2, const double* r2);

// 1 at the first intersecting pair, else 0.  In order, each when enabled:
// every ordered pair (outer face i, constraint face j), shared corners
// included; then the unordered inner pairs and the unordered outer pairs that
// share no corner.  Faces with a corner beyond a point set are skipped.
int shape_intersects(const shell_object& shell, const intersection_tests& tests);

#endif
