/*
 * Starts the Qt benchmarks with a GUI application on the offscreen platform.
 */
#include "BenchMain.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    return RunBenchmarks<QGuiApplication>(argc, argv);
}
