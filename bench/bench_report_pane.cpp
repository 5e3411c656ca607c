// One SBPLX report paragraph appended to the window's report pane (needs an
// X server: run under xvfb-run).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSurfaceFormat>

#include <QVTKOpenGLNativeWidget.h>

#include <clocale>
#include <memory>

#include "app/form_font.h"
#include "app/plicora.h"

namespace {

Plicora* g_window = nullptr;

// Args: paragraphs already in the pane.
void BM_report_paragraph(benchmark::State& state) {
    g_window->on_pushButton_clear_clicked();
    for (int i = 0; i < state.range(0); ++i)
        g_window->report("Vol. constraint: 0.0123\tIntersection : 0\tT: 1.00001\n");
    for (auto _ : state)
        g_window->report("Vol. constraint: 0.0123\tIntersection : 0\tT: 1.00001\n");
}
BENCHMARK(BM_report_paragraph)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setFont(readable_form_font());
    auto window = std::make_unique<Plicora>();
    window->show();
    QApplication::processEvents();
    g_window = window.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_window = nullptr;
    return 0;
}
