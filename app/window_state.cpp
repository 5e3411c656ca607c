#include "plicora.h"

void Plicora::report(std::string) {}
void Plicora::show_message(std::string) {}
void Plicora::set_lmax(int) {}
void Plicora::set_glmax(int) {}
void Plicora::apply_symmetry_masks() {}
void Plicora::apply_vfi_prior() {}
