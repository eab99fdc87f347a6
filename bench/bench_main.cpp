// The entry of every benchmark program: Google Benchmark's, once the process has a marker namespace of
// its own.
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/named_marker.h"

int main(int argc, char** argv)
{
    // Benchmarks that map an install go through the data-file set-up, which ends a second copy of the
    // client at once (exit code 3); under the plain marker names any client running on this machine
    // would count as one.
    const char* given = std::getenv("VH_TEST_MARKER_NAMESPACE");
    if (!given || !*given)
        platform::SetMarkerNamespace("bench-" + std::to_string(getpid()) + "-");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
