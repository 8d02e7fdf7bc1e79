// The address sanitizer's own options for the test binary. Its runtime (the
// one of this compiler) keeps a record of each thread's dynamic TLS blocks
// from the calls it intercepts; the OpenGL driver that the headless races
// load at run time leaves a record in it that no longer describes a block,
// and the leak check at the program's end, following it, crashes ("Tracer
// caught signal 11", "LeakSanitizer has encountered a fatal error") now and
// then: the crash came and went with unrelated changes to the binary and
// with how the program was started. Not intercepting those
// calls leaves the leak check sound for the test code and the game, whose
// memory is never reached only through a driver's TLS. Read only by a
// sanitizer build; ASAN_OPTIONS in the environment still overrides it.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
