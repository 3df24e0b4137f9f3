// Every benchmark program starts with the reference device registered, as the player does.
#include <benchmark/benchmark.h>

#include "platform/reference/reference.h"

int main(int argc, char** argv) {
    D3DReference::RegisterDevice();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
