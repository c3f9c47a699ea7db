// AddressSanitizer's defaults for the fuzz targets, which run millions of inputs in one
// process. A freed block waits in quarantine so that a use after its free is caught; the
// default quarantine (256 MiB) outlasts thousands of inputs here, and with the blocks the
// allocator kept around it, the targets' resident memory rose for as long as they ran (the
// parameter language's to 892 MB in 25 minutes) while each input itself held a few MiB. One
// input frees far less than 64 MiB, so every use after free within an input (and a few
// inputs back) is still caught. ASAN_OPTIONS given at run time override these.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=64"; }
