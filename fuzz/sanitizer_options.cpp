// The AddressSanitizer settings of the libFuzzer builds. An input lives for microseconds, so a small
// quarantine still catches a use after free within it; the default one (256 MB) keeps nearly every
// allocation on fresh pages, which costs more time than the readers under test.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=64"; }
