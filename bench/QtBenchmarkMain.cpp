#include <QCoreApplication>

#include <benchmark/benchmark.h>

// Benchmark entry point with a Qt application, for benchmarks of coroutines and event-loop work.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
