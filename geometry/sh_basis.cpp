#include "geometry/sh_basis.h"

sh_basis::sh_basis(int L_max_, int gdim_) : gdim(gdim_), L_max(L_max_) {}
sh_basis::~sh_basis() {}
void sh_basis::build() {}
