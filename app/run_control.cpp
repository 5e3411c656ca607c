#include "plicora.h"

void Plicora::on_pushButton_stop_clicked() {}
void Plicora::on_pushButton_stop_PSO_clicked() {}
void Plicora::on_pushButton_start_COBYLA_clicked() {}
void Plicora::on_pushButton_stop_COBYLA_clicked() {}
void Plicora::on_pushButton_start_SBPLX_clicked() {}
void Plicora::on_pushButton_stop_SBPLX_clicked() {}
void Plicora::on_pushButton_start_ISRES_clicked() {}
void Plicora::on_pushButton_stop_ISRES_clicked() {}
