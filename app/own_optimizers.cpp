#include "plicora.h"

void Plicora::run_metropolis_monte_carlo() {}
void Plicora::propose_monte_carlo_move(int&, int&, double&) {}
void Plicora::run_particle_swarm() {}
void Plicora::on_pushButton_start_clicked() {}
void Plicora::on_pushButton_start_PSO_clicked() {}
