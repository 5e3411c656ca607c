#include "plicora.h"

void Plicora::import_shp3(std::string) {}
std::string Plicora::dropped_file_path(const QMimeData*) { return std::string(); }
void Plicora::dragEnterEvent(QDragEnterEvent*) {}
void Plicora::dropEvent(QDropEvent*) {}
void Plicora::on_pushButton_load_starting_clicked() {}
void Plicora::on_pushButton_load_undeformed_clicked() {}
void Plicora::on_actionExit_application_triggered() {}
void Plicora::on_actionExport_obj_triggered() {}
void Plicora::on_actionSave_shp3_triggered() {}
