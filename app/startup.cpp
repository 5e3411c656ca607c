#include "plicora.h"

Plicora::Plicora(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {}
Plicora::~Plicora() {}
