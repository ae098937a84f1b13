#pragma once
// The one start-up of the benchmarks that need Qt. The application lives on main's stack:
// a function-local static one would be destroyed after Qt's own statics (the pointing
// devices), and the exit would crash.

#include <QByteArray>

#include <benchmark/benchmark.h>

template <class Application>
int RunBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
