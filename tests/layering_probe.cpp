// One include, named by the build: compiles only if the probe's libraries let their users see that header.
#include KOLORUNDELL_PROBE_HEADER

int kolorundell_layering_probe = 0;
