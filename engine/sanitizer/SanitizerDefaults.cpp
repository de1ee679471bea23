// Built into every program and test of a STORYHUB_SANITIZE build (see
// engine/CMakeLists.txt), so the sanitizers need no settings from outside,
// whoever starts the program. Settings from the environment still win.
//
// The JVM that hub and the Java tests start in-process handles SIGSEGV
// itself (so ASan must not), and at exit it still holds memory by design:
// the leak checker skips what the JVM's libraries allocated (and the D-Bus
// connection SDL opens for a window) and still reports ours. Mesa's GL
// driver is unloaded at exit before the leak check, which would leave its
// allocations without a module name: libraries are never unloaded here, so
// its memory stays reachable and every report stays named.
extern "C" {

// The runtime's own record of the thread-local blocks of libraries loaded
// later (the GL driver, fonts) tells glibc's blocks apart by their address,
// which now and then it misreads: the leak check's tracer then crashes at
// exit, after a test passed. Without that record those blocks go unscanned;
// stacks, static thread-locals and the heap are scanned as before.
const char* __asan_default_options() { return "handle_segv=0:intercept_tls_get_addr=0"; }

// The list of suppressions used is noise in every test's output.
const char* __lsan_default_options() { return "print_suppressions=0"; }

const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\n"
           "leak:libjli.so\n"
           "leak:libjava.so\n"
           "leak:libzip.so\n"
           "leak:libnio.so\n"
           "leak:libnet.so\n"
           "leak:libdbus-1.so\n";
}

// Interposes the C library's: nothing in these programs needs a library
// unloaded before the process ends.
int dlclose(void*) { return 0; }

}  // extern "C"
