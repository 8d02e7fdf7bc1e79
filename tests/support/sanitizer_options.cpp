// The address sanitizer's defaults for the test binary (a sanitizer build
// reads them at start-up; an ASAN_OPTIONS setting still overrides them).
//
// The runtime of our compiler guesses where a library's dynamic thread-local
// block begins from the address __tls_get_addr returns: a block that happens
// to lie 16 bytes into a page is taken for an old C library's block with a
// header in front, and the bytes before it (the heap's own chunk header) are
// read as the block's start and size. The leak check at exit then reads that
// made-up range and the sanitizer stops with "Tracer caught signal 11", in
// whichever test the heap's layout puts the block there. The blocks are
// ordinary heap blocks reached from each thread's block table, so the leak
// check finds what they point to without following __tls_get_addr at all.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
