#ifndef KORVEL_GEOMETRY_TRIANGLE_INTERSECTION_H
#define KORVEL_GEOMETRY_TRIANGLE_INTERSECTION_H

// Triangle–triangle intersection by the interval-overlap test (Möller 1997),
// double precision.  Corners are pointers to three consecutive doubles
// (x, y, z) and are never modified.  Results: 1 when the triangles intersect
// or touch, else 0.
//
// Signed plane distances are not normalised (they carry twice the other
// triangle's area); any below 1e-15 in magnitude counts as lying in the plane.

// The test the system uses.
int triangles_intersect(const double* V0, const double* V1, const double* V2,
                        const double* U0, const double* U1, const double* U2);

// Same decision without divisions (interval ends scaled by the product of the
// four denominators).
int triangles_intersect_nodiv(const double* V0, const double* V1, const double* V2,
                              const double* U0, const double* U1, const double* U2);

// Same decision; when 1 and not coplanar, point1 and point2 are the ends of
// the intersection segment.  coplanar is set to 1 when the triangles lie in
// one plane (no segment then).
int triangles_intersect_segment(const double* V0, const double* V1, const double* V2,
                                const double* U0, const double* U1, const double* U2,
                                int& coplanar, double* point1, double* point2);

// Coplanar case: N is triangle V's (unnormalised) normal, which picks the
// projection plane.  Edge crossings first, then containment of V0 in U and of
// U0 in V.
int coplanar_triangles_intersect(const double* N, const double* V0, const double* V1,
                                 const double* V2, const double* U0, const double* U1,
                                 const double* U2);

// Interval of triangle (V0, V1, V2) on the intersection line from its corners'
// projections p0..p2 and signed distances d0..d2 to the other plane
// (d0d1 = d0·d1, d0d2 = d0·d2), with the two points where its edges cross the
// other plane.  Returns 1, leaving the outputs unset, when all three
// distances are zero (coplanar), else 0.
int compute_intervals_segment(const double* V0, const double* V1, const double* V2,
                              double p0, double p1, double p2, double d0, double d1,
                              double d2, double d0d1, double d0d2, double& isect0,
                              double& isect1, double* point0, double* point1);

// Interval ends and crossing points for corners ordered so that the first lies
// alone on its side of the other plane: isect0/point0 on edge (V0, V1),
// isect1/point1 on edge (V0, V2), by linear interpolation of the distances.
void edge_plane_points(const double* V0, const double* V1, const double* V2, double p0,
                       double p1, double p2, double d0, double d1, double d2,
                       double& isect0, double& isect1, double* point0, double* point1);

#endif
