// The leak check of the UI tests' own process in a sanitizer build leaves out what a system
// library keeps, as tests/support/lsan-suppressions.txt does for the programs they start: SDL's
// X11 video keeps a D-Bus connection.
#if defined(QEL_SANITIZED)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
#endif
