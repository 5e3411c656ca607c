#ifndef KORVEL_GEOMETRY_SPHERICAL_MESH_H
#define KORVEL_GEOMETRY_SPHERICAL_MESH_H

// One of the six built-in triangulated unit spheres, prepared for a fixed SH
// degree: the basis and its derivatives at the vertices, the surface last
// placed on it, discrete face/vertex geometry from the neighbour file and the
// self-intersection test.
//
// Faces wind inward, so face_normal and normal point into the surface and
// both H and the discrete vertex_mean_curvature are about -1 on a unit sphere.

#include <Eigen/Dense>

#include <array>
#include <vector>

using mesh_point = std::array<double, 3>;

// Neighbourhood of one vertex as read from the neighbour file; all indices
// 0-based.  Edge record j: the edge (vertex, edge_end[j]) lies in faces
// edge_face_a[j] and edge_face_b[j]; test_vertex[j] is the corner of
// edge_face_b[j] off that edge.
struct vertex_ring {
    int count = 0;
    std::vector<int> ring_faces;
    std::vector<int> edge_end;
    std::vector<int> edge_face_a;
    std::vector<int> edge_face_b;
    std::vector<int> test_vertex;

    vertex_ring() = default;
    explicit vertex_ring(int count);
};

// Value semantics throughout (the face tables are shared constant data), so
// copies are independent.  Nothing derives from it.
class spherical_mesh final {
public:
    int mesh_id = 0;      // 1..6; 0 when construction refused the id
    int n_vertices = 0;
    int n_faces = 0;
    const int* face_a = nullptr;  // 1-based corners, built-in table, not owned
    const int* face_b = nullptr;
    const int* face_c = nullptr;

    // Per-face work arrays of compute_geometry / area_volume_of.
    std::vector<double> corner_ax, corner_ay, corner_az;
    std::vector<double> corner_bx, corner_by, corner_bz;
    std::vector<double> corner_cx, corner_cy, corner_cz;
    std::vector<double> face_cross_length;  // |(b-a) × (c-a)|

    std::vector<mesh_point> points;  // vertex positions of the last evaluation

    std::vector<mesh_point> face_edge1;   // b - a
    std::vector<mesh_point> face_edge2;   // c - a
    std::vector<mesh_point> face_cross;   // edge1 × edge2
    std::vector<mesh_point> face_normal;  // unit (inward); zero for a zero-area face

    std::vector<double> vertex_mean_curvature;
    std::vector<double> vertex_area;  // a third of each ring face
    double area = 0.0;
    double volume = 0.0;
    double reduced_volume = 0.0;
    double reduced_bending_energy = 0.0;
    double mean_curvature = 0.0;

    std::vector<double> vertex_field;        // last scalar field evaluated
    // The last field's coefficients and values: a run re-evaluates the same
    // thickness at every step, and the product streams the whole basis.
    Eigen::VectorXd field_cache_coefficients;
    std::vector<double> field_cache_values;
    bool field_cache_valid = false;
    std::vector<mesh_point> vertex_normals;  // mean of ring face normals, not renormalised

    int L_max = 0;
    Eigen::MatrixXd phi, theta;  // n × 1 vertex angles
    // n × (L_max+1)² basis at the vertices; Y_theta = -∂Y/∂θ,
    // Y_thetaphi = -∂²Y/∂θ∂φ, the others plain derivatives.  The five
    // derivative matrices are built by the first evaluate_surface (display
    // meshes that only place points or fields never need them).
    Eigen::MatrixXd Y, Y_phi, Y_theta, Y_thetatheta, Y_phiphi, Y_thetaphi;
    // n × 3 surface positions and derivatives at the vertices.
    Eigen::MatrixXd X, X_theta, X_phi, X_thetatheta, X_phiphi, X_thetaphi;
    Eigen::MatrixXd E, F, G, L, M, N;  // n × 1 fundamental forms
    Eigen::MatrixXd normal;            // n × 3 inward unit normal
    Eigen::MatrixXd area_element;      // n × 1, sqrt(EG - F²)
    Eigen::MatrixXd H, K;              // n × 1 mean and Gaussian curvature

    const char* tri_file_name = "";  // "ico2.tri" ...; also the neighbour file's name
    std::vector<vertex_ring> vertex_rings;
    // Ring records loaded; compute_geometry's vertex pass runs only when set.
    bool curvature_ready = false;

    // Selects the table, computes the vertex bases and runs init_curvature.
    // An id outside 1..6 is refused with a message on standard output: the
    // mesh is then empty (mesh_id 0, no vertices, no faces).
    spherical_mesh(int L_max, int mesh_id);
    ~spherical_mesh();
    // Takes other's tables whole: a reader builds the new mesh beside the
    // old one and moves it in only once every table exists.
    spherical_mesh& operator=(spherical_mesh&& other) noexcept;
    spherical_mesh(const spherical_mesh&);
    spherical_mesh& operator=(const spherical_mesh&);

    // The construction steps on an existing mesh (session reading).  An id
    // outside 1..6 changes nothing and gives false.
    bool set_up(int L_max, int mesh_id);

    // Coefficient columns must have (L_max+1)² rows.
    void evaluate_surface(const Eigen::MatrixXd& xc, const Eigen::MatrixXd& yc,
                          const Eigen::MatrixXd& zc);
    void evaluate_positions(const Eigen::MatrixXd& xc, const Eigen::MatrixXd& yc,
                            const Eigen::MatrixXd& zc);
    void evaluate_scalar_field(const Eigen::MatrixXd& c);
    // Fills Y_phi … Y_thetaphi unless they are there already.
    void build_derivative_matrices();

    // Sizes every per-vertex and per-face array (positions start at zero) and
    // reads the neighbour file: first from the working directory, then from
    // data/ beside the executable.  Sets curvature_ready to whether a file
    // matching this mesh's faces was read.
    virtual void init_curvature();

    // Face geometry, area, volume, reduced volume and, when curvature_ready,
    // vertex normals, areas and discrete mean curvature from points.
    void compute_geometry();

    // Area and volume of the mesh's faces over the given n_vertices points.
    // Overwrites the per-face work arrays, nothing else.
    void area_volume_of(const std::vector<mesh_point>& point_list, double& area,
                        double& volume);

    // 1 if two faces that share no vertex intersect, else 0.
    int self_intersects() const;

private:
    // Checks the three coefficient columns and places the vertices; false
    // (nothing changed) when the columns do not fit the basis.
    bool place_vertices(const Eigen::MatrixXd& xc, const Eigen::MatrixXd& yc,
                        const Eigen::MatrixXd& zc, const char* caller);
};

#endif
