/*
 * Decides whether two triangles in space meet. A pair is first rejected if one triangle lies
 * strictly on one side of the other's plane; otherwise both planes cut the triangles along a
 * common line, and the two intervals on that line are compared. When no such interval exists
 * because a triangle lies in the other's plane, the decision moves to a 2D edge and containment
 * test. The variants differ in how they form the intervals: with division, with everything scaled
 * to avoid division, or carrying 3D points along so the shared segment can be returned. Nothing is
 * kept between calls.
 */
#include "geometry/triangle_intersection.h"

#include <cmath>
#include <utility>

namespace {

// Absolute bound on n·Q + offset with n not normalised, so the real distance it stands for shrinks
// as the triangle that gives the plane grows.
constexpr double plane_epsilon = 1e-15;

inline void sub(const double* a, const double* b, double* out)
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

// out must not be a or b: out[0] is stored before a[0] and b[0] are read.
inline void cross(const double* a, const double* b, double* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

inline double dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A NaN fails the comparison and passes through unchanged.
inline double snap_to_plane(double d)
{
    return std::fabs(d) < plane_epsilon ? 0.0 : d;
}

// Plane of (P0, P1, P2): normal n and the snapped signed distances of Q0..Q2.
// Returns false when all three lie strictly on one side.
inline bool plane_distances(const double* P0, const double* P1, const double* P2,
                            const double* Q0, const double* Q1, const double* Q2, double* n,
                            double& d0, double& d1, double& d2)
{
    double e1[3], e2[3];
    sub(P1, P0, e1);
    sub(P2, P0, e2);
    cross(e1, e2, n);
    // The distances carry a factor |n|. Later steps use only their signs and ratios, where the
    // factor cancels, so no square root is needed.
    const double offset = -dot(n, P0);
    d0 = snap_to_plane(dot(n, Q0) + offset);
    d1 = snap_to_plane(dot(n, Q1) + offset);
    d2 = snap_to_plane(dot(n, Q2) + offset);
    // A corner on the plane makes a product zero, so a triangle that merely touches the plane is
    // kept for the interval test.
    return !(d0 * d1 > 0.0 && d0 * d2 > 0.0);
}

// Axis of the largest |D_i|, ties to the lower index.
inline int projection_axis(const double* D)
{
    // Positions on the line are later compared through this single coordinate. The largest
    // component of D changes fastest along the line, which keeps distinct points apart best.
    const double a0 = std::fabs(D[0]);
    const double a1 = std::fabs(D[1]);
    const double a2 = std::fabs(D[2]);
    int axis = 0;
    double best = a0;
    if (a1 > best) {
        axis = 1;
        best = a1;
    }
    if (a2 > best) axis = 2;
    return axis;
}

// Which corner is alone on its side: the ISECT(a; b, c) case selection.
// Returns false for the coplanar case (all distances zero).  A NaN distance
// counts as non-zero.
inline bool lone_corner(double d0, double d1, double d2, double d0d1, double d0d2, int& a,
                        int& b, int& c)
{
    // The corner chosen as a has a distance different from those of b and c, so callers can divide
    // by d[a] - d[b] and d[a] - d[c]. This relies on plane_distances having rejected three
    // distances of one sign. Example: (1, 2, -1) has d0d1 = 2, so corner 2 is alone.
    if (d0d1 > 0.0) {
        a = 2, b = 0, c = 1;
    } else if (d0d2 > 0.0) {
        a = 1, b = 0, c = 2;
    } else if (d1 * d2 > 0.0 || d0 != 0.0) {
        // Neither product with d0 is positive here, so a non-zero d0 is opposite to the others or
        // they are zero: (3, 0, -1) picks corner 0. With d0 = 0 and d1, d2 on one side, corner 0
        // just touches and the interval shrinks to a point.
        a = 0, b = 1, c = 2;
    } else if (d1 != 0.0) {
        // d0 is zero from here on, so with (0, 2, -1) one interval end is corner 0 itself.
        a = 1, b = 0, c = 2;
    } else if (d2 != 0.0) {
        // Only corner 2 is off the plane; edge 0-1 lies in it and becomes the interval.
        a = 2, b = 0, c = 1;
    } else {
        return false;
    }
    return true;
}

// Interval of one triangle on the line; false when coplanar.
inline bool interval(const double* p, const double* d, double& lo, double& hi)
{
    int a, b, c;
    if (!lone_corner(d[0], d[1], d[2], d[0] * d[1], d[0] * d[2], a, b, c)) return false;
    // Linear interpolation to where the edge's distance reaches zero. With p[a] = 0, p[b] = 4,
    // d[a] = 1, d[b] = -3 the crossing is 0 + 4 · 1 / 4 = 1.
    lo = p[a] + (p[b] - p[a]) * d[a] / (d[a] - d[b]);
    hi = p[a] + (p[c] - p[a]) * d[a] / (d[a] - d[c]);
    // The ends come out in corner order, not by size, and the overlap test needs lo <= hi.
    if (lo > hi) std::swap(lo, hi);
    return true;
}

// Projected edge (a0, a1) of V against the three edges of U.
bool edge_against_edges(int i0, int i1, const double* V0, const double* V1, const double* U0,
                        const double* U1, const double* U2)
{
    const double ax = V1[i0] - V0[i0];
    const double ay = V1[i1] - V0[i1];
    const double* us[3][2] = {{U0, U1}, {U1, U2}, {U2, U0}};
    for (const auto& edge : us) {
        const double* s = edge[0];
        const double* e = edge[1];
        const double bx = s[i0] - e[i0];
        const double by = s[i1] - e[i1];
        const double cx = V0[i0] - s[i0];
        const double cy = V0[i1] - s[i1];
        // The crossing lies at d/f along V's edge and g/f along U's edge; both are checked against
        // [0, 1] by comparing with f, without dividing. For V (0,0)-(2,0) and U (1,-1)-(1,3), f =
        // 8, d = 4 and g = 2, so the parameters are 0.5 and 0.25. End points count as hits.
        // Parallel edges give f = 0 and match neither branch.
        const double f = ay * bx - ax * by;
        const double d = by * cx - bx * cy;
        if ((f > 0.0 && d >= 0.0 && d <= f) || (f < 0.0 && d <= 0.0 && d >= f)) {
            const double g = ax * cy - ay * cx;
            if (f > 0.0) {
                if (g >= 0.0 && g <= f) return true;
            } else {
                if (g <= 0.0 && g >= f) return true;
            }
        }
    }
    return false;
}

// Projected point P strictly inside triangle (T0, T1, T2).
bool point_in_triangle(int i0, int i1, const double* P, const double* T0, const double* T1,
                       const double* T2)
{
    const double* ts[3][2] = {{T0, T1}, {T1, T2}, {T2, T0}};
    double g[3];
    for (int k = 0; k < 3; ++k) {
        const double* s = ts[k][0];
        const double* e = ts[k][1];
        // Line through the edge as alpha·x + beta·y + gamma = 0; the sign of g[k] tells the side P
        // is on.
        const double alpha = e[i1] - s[i1];
        const double beta = -(e[i0] - s[i0]);
        const double gamma = -alpha * s[i0] - beta * s[i1];
        g[k] = alpha * P[i0] + beta * P[i1] + gamma;
    }
    // Comparing signs with g[0] instead of with zero makes the test work for either winding.
    return g[0] * g[1] > 0.0 && g[0] * g[2] > 0.0;
}

}  // namespace

int coplanar_triangles_intersect(const double* N, const double* V0, const double* V1,
                                 const double* V2, const double* U0, const double* U1,
                                 const double* U2)
{
    const double a0 = std::fabs(N[0]);
    const double a1 = std::fabs(N[1]);
    const double a2 = std::fabs(N[2]);
    int i0, i1;
    // Drops the coordinate where the normal is largest, so the projection does not flatten the
    // triangles: N = (0, 0, 5) keeps x and y.
    if (a0 > a1) {
        if (a0 > a2) {
            i0 = 1, i1 = 2;
        } else {
            i0 = 0, i1 = 1;
        }
    } else {
        if (a2 > a1) {
            i0 = 0, i1 = 1;
        } else {
            i0 = 0, i1 = 2;
        }
    }

    if (edge_against_edges(i0, i1, V0, V1, U0, U1, U2)) return 1;
    if (edge_against_edges(i0, i1, V1, V2, U0, U1, U2)) return 1;
    if (edge_against_edges(i0, i1, V2, V0, U0, U1, U2)) return 1;

    // With no edges crossing, the remaining way to overlap is one triangle inside the other, so
    // testing one corner in each direction is enough.
    if (point_in_triangle(i0, i1, V0, U0, U1, U2)) return 1;
    if (point_in_triangle(i0, i1, U0, V0, V1, V2)) return 1;
    return 0;
}

int triangles_intersect(const double* V0, const double* V1, const double* V2,
                        const double* U0, const double* U1, const double* U2)
{
    double N1[3], N2[3], du[3], dv[3];
    if (!plane_distances(V0, V1, V2, U0, U1, U2, N1, du[0], du[1], du[2])) return 0;
    if (!plane_distances(U0, U1, U2, V0, V1, V2, N2, dv[0], dv[1], dv[2])) return 0;

    double D[3];
    cross(N1, N2, D);
    const int axis = projection_axis(D);
    const double vp[3] = {V0[axis], V1[axis], V2[axis]};
    const double up[3] = {U0[axis], U1[axis], U2[axis]};

    double v_lo, v_hi, u_lo, u_hi;
    // dv, the distances of V from U's plane, belongs with vp, and du with up; mixing them would
    // place the interval ends wrongly.
    if (!interval(vp, dv, v_lo, v_hi)) return coplanar_triangles_intersect(N1, V0, V1, V2, U0, U1, U2);
    if (!interval(up, du, u_lo, u_hi)) return coplanar_triangles_intersect(N1, V0, V1, V2, U0, U1, U2);
    // Strict comparisons, so intervals sharing just an end point count as an intersection.
    if (v_hi < u_lo || u_hi < v_lo) return 0;
    return 1;
}

int triangles_intersect_nodiv(const double* V0, const double* V1, const double* V2,
                              const double* U0, const double* U1, const double* U2)
{
    double N1[3], N2[3], du[3], dv[3];
    if (!plane_distances(V0, V1, V2, U0, U1, U2, N1, du[0], du[1], du[2])) return 0;
    if (!plane_distances(U0, U1, U2, V0, V1, V2, N2, dv[0], dv[1], dv[2])) return 0;

    double D[3];
    cross(N1, N2, D);
    const int axis = projection_axis(D);
    const double vp[3] = {V0[axis], V1[axis], V2[axis]};
    const double up[3] = {U0[axis], U1[axis], U2[axis]};

    // Each interval as base + numerator / denominator.
    int a, b, c;
    if (!lone_corner(dv[0], dv[1], dv[2], dv[0] * dv[1], dv[0] * dv[2], a, b, c))
        return coplanar_triangles_intersect(N1, V0, V1, V2, U0, U1, U2);
    // V's terms are taken before the next lone_corner call, which overwrites a, b and c.
    const double va = vp[a];
    const double vb = (vp[b] - vp[a]) * dv[a];
    const double vc = (vp[c] - vp[a]) * dv[a];
    const double x0 = dv[a] - dv[b];
    const double x1 = dv[a] - dv[c];
    if (!lone_corner(du[0], du[1], du[2], du[0] * du[1], du[0] * du[2], a, b, c))
        return coplanar_triangles_intersect(N1, V0, V1, V2, U0, U1, U2);
    const double ua = up[a];
    const double ub = (up[b] - up[a]) * du[a];
    const double uc = (up[c] - up[a]) * du[a];
    const double y0 = du[a] - du[b];
    const double y1 = du[a] - du[c];

    const double xx = x0 * x1;
    const double yy = y0 * y1;
    // The ends va + vb / x0 and so on are multiplied by the common factor x0·x1·y0·y1, which
    // cancels each denominator. For va = 0, vb = 4, x0 = 4, x1 = 2, yy = 3 the end 1 becomes 4 · 2
    // · 3 = 24, that is 1 · xxyy. Both triangles must use the same factor for the comparison to
    // hold.
    const double xxyy = xx * yy;
    double v_lo = va * xxyy + vb * x1 * yy;
    double v_hi = va * xxyy + vc * x0 * yy;
    double u_lo = ua * xxyy + ub * xx * y1;
    double u_hi = ua * xxyy + uc * xx * y0;
    if (v_lo > v_hi) std::swap(v_lo, v_hi);
    if (u_lo > u_hi) std::swap(u_lo, u_hi);
    if (v_hi < u_lo || u_hi < v_lo) return 0;
    return 1;
}

// V0 must be the lone corner, with d0 different from d1 and d2. One t serves both the line
// coordinate and the 3D point, so isect0 describes point0 and isect1 describes point1.
void edge_plane_points(const double* V0, const double* V1, const double* V2, double p0,
                       double p1, double p2, double d0, double d1, double d2,
                       double& isect0, double& isect1, double* point0, double* point1)
{
    double t = d0 / (d0 - d1);
    isect0 = p0 + (p1 - p0) * t;
    for (int k = 0; k < 3; ++k) point0[k] = V0[k] + (V1[k] - V0[k]) * t;
    t = d0 / (d0 - d2);
    isect1 = p0 + (p2 - p0) * t;
    for (int k = 0; k < 3; ++k) point1[k] = V0[k] + (V2[k] - V0[k]) * t;
}

// Returns 1 for the coplanar case, leaving the outputs unset, and 0 on success, the reverse of
// interval().
int compute_intervals_segment(const double* V0, const double* V1, const double* V2,
                              double p0, double p1, double p2, double d0, double d1,
                              double d2, double d0d1, double d0d2, double& isect0,
                              double& isect1, double* point0, double* point1)
{
    const double* corners[3] = {V0, V1, V2};
    const double p[3] = {p0, p1, p2};
    const double d[3] = {d0, d1, d2};
    int a, b, c;
    if (!lone_corner(d0, d1, d2, d0d1, d0d2, a, b, c)) return 1;
    edge_plane_points(corners[a], corners[b], corners[c], p[a], p[b], p[c], d[a], d[b], d[c],
                      isect0, isect1, point0, point1);
    return 0;
}

// point1 and point2 are written only when 1 is returned with coplanar = 0; a coplanar hit leaves
// them untouched.
int triangles_intersect_segment(const double* V0, const double* V1, const double* V2,
                                const double* U0, const double* U1, const double* U2,
                                int& coplanar, double* point1, double* point2)
{
    coplanar = 0;
    double N1[3], N2[3], du[3], dv[3];
    if (!plane_distances(V0, V1, V2, U0, U1, U2, N1, du[0], du[1], du[2])) return 0;
    if (!plane_distances(U0, U1, U2, V0, V1, V2, N2, dv[0], dv[1], dv[2])) return 0;

    double D[3];
    cross(N1, N2, D);
    const int axis = projection_axis(D);

    double v_lo, v_hi, u_lo, u_hi;
    double va[3], vb[3], ua[3], ub[3];
    coplanar = compute_intervals_segment(V0, V1, V2, V0[axis], V1[axis], V2[axis], dv[0], dv[1],
                                         dv[2], dv[0] * dv[1], dv[0] * dv[2], v_lo, v_hi, va, vb);
    if (coplanar) return coplanar_triangles_intersect(N1, V0, V1, V2, U0, U1, U2);
    // U lying in V's plane while V is not in U's means V is degenerate: there
    // is no interval for U, so decide as in the coplanar case.
    if (compute_intervals_segment(U0, U1, U2, U0[axis], U1[axis], U2[axis], du[0], du[1], du[2],
                                  du[0] * du[1], du[0] * du[2], u_lo, u_hi, ua, ub)) {
        coplanar = 1;
        return coplanar_triangles_intersect(N1, V0, V1, V2, U0, U1, U2);
    }

    const double* v_lo_point = va;
    const double* v_hi_point = vb;
    // The points are swapped through pointers together with their coordinates, so each end keeps
    // its own point.
    if (v_lo > v_hi) {
        std::swap(v_lo, v_hi);
        std::swap(v_lo_point, v_hi_point);
    }
    const double* u_lo_point = ua;
    const double* u_hi_point = ub;
    if (u_lo > u_hi) {
        std::swap(u_lo, u_hi);
        std::swap(u_lo_point, u_hi_point);
    }
    if (v_hi < u_lo || u_hi < v_lo) return 0;

    // From the larger lower end to the smaller upper end.
    const double* start = u_lo < v_lo ? v_lo_point : u_lo_point;
    // For V = [1, 4] and U = [2, 6] the segment runs from U's lower point at 2 to V's upper point
    // at 4. Intervals that only touch give a segment of zero length.
    const double* end = u_hi < v_hi ? u_hi_point : v_hi_point;
    for (int k = 0; k < 3; ++k) {
        point1[k] = start[k];
        point2[k] = end[k];
    }
    return 1;
}
