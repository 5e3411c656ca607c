#include "plicora.h"

void Plicora::on_actionOpen_session_triggered() {}
void Plicora::on_actionSave_session_triggered() {}
