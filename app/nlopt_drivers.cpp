#include "plicora.h"

int Plicora::shape_intersects() { return 0; }
bool Plicora::shell_intersects() { return false; }
void Plicora::run_cobyla() {}
void Plicora::run_sbplx() {}
void Plicora::run_isres() {}
