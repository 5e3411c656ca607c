#ifndef KORVEL_GEOMETRY_SPHERE_TABLES_H
#define KORVEL_GEOMETRY_SPHERE_TABLES_H

// The six built-in triangulated unit spheres, compiled into the program.
// Vertex (phi, theta) lies at (-sin θ sin φ, -cos θ, sin θ cos φ); angles carry
// five significant digits.  Faces are 1-based vertex numbers wound inward.
// The icosahedral vertex lists nest: each begins with the next coarser one.
//
//   id  name          vertices  faces
//   1   "ico2.tri"    162       320
//   2   "ico3.tri"    642       1280
//   3   "uni900.tri"  900       1796
//   4   "ico4.tri"    2562      5120
//   5   "uni10k.tri"  10000     19996
//   6   "ico5.tri"    10242     20480
//
// The name is also that of the mesh's neighbour file, which refers to faces by
// their position in face_a/face_b/face_c.

struct sphere_table {
    int mesh_id;
    const char* name;
    int n_vertices;
    int n_faces;
    const double* phi;
    const double* theta;
    const int* face_a;
    const int* face_b;
    const int* face_c;
};

// nullptr for an id outside 1..6.
const sphere_table* find_sphere_table(int mesh_id);

#endif
