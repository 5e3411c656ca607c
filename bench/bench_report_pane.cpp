// One SBPLX report paragraph appended to the window's report pane (needs an
// X server: run under xvfb-run).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QSurfaceFormat>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>

#include <QVTKOpenGLNativeWidget.h>

#include <clocale>
#include <memory>

#include "app/form_font.h"
#include "app/plicora.h"

namespace {

Plicora* g_window = nullptr;

// Args: paragraphs already in the pane.  A run writes a paragraph about
// every millisecond, so the pane is painted once per ~33 of them: that paint
// is made here, in the loop, where the timer would make it.
void BM_report_paragraph(benchmark::State& state) {
    g_window->on_pushButton_clear_clicked();
    g_window->run_in_progress = true;  // outside a run every report paints
    for (int i = 0; i < state.range(0); ++i)
        g_window->report("Vol. constraint: 0.0123\tIntersection : 0\tT: 1.00001\n");
    g_window->paint_pending_report();
    int written = 0;
    for (auto _ : state) {
        g_window->report("Vol. constraint: 0.0123\tIntersection : 0\tT: 1.00001\n");
        if (++written % Plicora::report_paint_interval_ms == 0) g_window->paint_pending_report();
    }
    g_window->run_in_progress = false;
}
// A fixed count: a free count grows the pane by millions of paragraphs
// between two paints, which measures the layout of a pane nobody has.
BENCHMARK(BM_report_paragraph)->Arg(0)->Arg(10000)->Iterations(20000)->Unit(benchmark::kMillisecond);

// The paragraph as it was written before the paints were coalesced: laid
// out, scrolled to and painted at once.  Args as above.
void BM_report_paragraph_painted_at_once(benchmark::State& state) {
    g_window->on_pushButton_clear_clicked();
    QTextBrowser* pane = g_window->ui.textBrowser_report;
    auto write = [pane](const char* text) {
        QString paragraph = QString::fromUtf8(text);
        paragraph.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextCursor cursor(pane->document());
        cursor.movePosition(QTextCursor::End);
        if (!pane->document()->isEmpty()) cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertText(paragraph, QTextCharFormat());
        QScrollBar* bar = pane->verticalScrollBar();
        bar->setSliderPosition(bar->maximum());
        pane->viewport()->repaint();
    };
    for (int i = 0; i < state.range(0); ++i)
        write("Vol. constraint: 0.0123\tIntersection : 0\tT: 1.00001\n");
    for (auto _ : state) write("Vol. constraint: 0.0123\tIntersection : 0\tT: 1.00001\n");
}
BENCHMARK(BM_report_paragraph_painted_at_once)
    ->Arg(0)
    ->Arg(10000)
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);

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
