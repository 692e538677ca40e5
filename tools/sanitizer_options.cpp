// Linked into every program of the sanitizer build (talq and talq-record as
// the tests start them, the test programs, the fuzz harnesses), so a program
// started from a test, from tmux or by hand stops the same way: at the first
// report, with an exit status no program of ours gives (ASan and UBSan would
// otherwise exit with 1, which is a status `talq S` reports for bad blocks).
extern "C" const char* __asan_default_options() {
    return "halt_on_error=1:detect_leaks=1:exitcode=86";
}

extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1:exitcode=86";
}
