// LeakSanitizer's default options in the sanitizer build: the project's suppression file.
extern "C" const char* __lsan_default_options() { return "suppressions=" KOLORUNDELL_LSAN_SUPPRESSIONS; }
