#ifndef KORVEL_SHELL_SESSION_BLOCKS_H
#define KORVEL_SHELL_SESSION_BLOCKS_H

// The shell's block of the session file and the surface, basis and mesh
// blocks nested in it: order-driven text, one item per line, labels skipped
// on reading.
//
// Every reader checks the whole block before it changes anything.  A bad
// block (unreadable item, sizes that do not match the degree, an index out of
// range, ...) leaves the target exactly as it was, sets the stream's failbit
// and, when error is given, puts the reason there.  A reason starts with the
// block the reader stopped in ("midplane_surface: basis: ...") and names the
// item ("the file ends in xc value 12 of 289").

#include <functional>
#include <istream>
#include <ostream>
#include <string>

#include <Eigen/Core>

class shell_object;
class sh_surface;
class sh_basis;
class spherical_mesh;

// A shell block as read and checked, shown to a caller's own check before
// anything is built from it.  The pointers live as long as the check runs.
struct shell_block_surface {
    int gdim;
    int L_max;
    int mesh_id;
    const Eigen::MatrixXd* xc;
    const Eigen::MatrixXd* yc;
    const Eigen::MatrixXd* zc;
    const Eigen::MatrixXd* field_coefficients;
};
struct shell_block_view {
    int version;
    shell_block_surface surfaces[3];  // mid-plane, undeformed, expression field
    const double* parameters;         // the 19 material and fold 1 doubles, in file order
    const double* fold2_parameters;   // the 12 fold 2 doubles; nullptr in a legacy block
    const Eigen::MatrixXd* thickness;
};
// Why the block is refused, or an empty string.
using shell_block_check = std::function<std::string(const shell_block_view&)>;

// The writers write only what the readers read back: a shell or surface
// holding a value that is not finite, a name too long to be read, or
// coefficient tables that do not fit its degree is refused whole (nothing is
// written and the stream's failbit is set).  The reason, or empty.
//
// With check (the one its reader is given), the shell's parameters and
// thickness field are judged as the reader gets them back from the printed
// text: a value whose six-digit form the check refuses is written with the
// digits it needs to read back exactly, and a shell the check refuses even
// so is refused with the check's reason.  Every other double keeps six
// digits.
std::string shell_block_refusal(const shell_object& shell, const shell_block_check& check = {});
std::string surface_block_refusal(const sh_surface& surface);

std::ostream& write_shell_object_block(std::ostream& os, const shell_object& shell,
                                       const shell_block_check& check = {});
// Then updates the shell: offset surfaces, then active region.  The moduli
// are taken as read.  A refusal of check is the block's error.
std::istream& read_shell_object_block(std::istream& is, shell_object& shell,
                                      std::string* error = nullptr,
                                      const shell_block_check& check = {});

// Reads the block as read_shell_object_block does and builds nothing: the
// stream then stands just after the block, or it fails and error says where
// the block stops.
std::istream& skip_shell_object_block(std::istream& is, std::string* error = nullptr);

std::ostream& write_sh_surface_block(std::ostream& os, const sh_surface& surface);
// Rebuilds the surface's basis and mesh in place and recomputes its geometry.
std::istream& read_sh_surface_block(std::istream& is, sh_surface& surface,
                                    std::string* error = nullptr);

std::ostream& write_sh_basis_block(std::ostream& os, const sh_basis& basis);
std::istream& read_sh_basis_block(std::istream& is, sh_basis& basis,
                                  std::string* error = nullptr);

std::ostream& write_spherical_mesh_block(std::ostream& os, const spherical_mesh& mesh);
std::istream& read_spherical_mesh_block(std::istream& is, spherical_mesh& mesh,
                                        std::string* error = nullptr);

#endif
