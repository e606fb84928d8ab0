#include <QGuiApplication>

#include <benchmark/benchmark.h>

// Benchmark entry point with a Qt GUI application, for benchmarks that show QML views.
// Offscreen unless QT_QPA_PLATFORM says otherwise.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
