// LeakSanitizer's default options in the sanitizer build: the project's suppression file.
extern "C" const char* __lsan_default_options() { return KOLORUNDELL_LSAN_OPTIONS; }
