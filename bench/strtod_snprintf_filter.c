/* The C filter that qmr-edit's stream is measured against: reads lines
   "ES25.17 <value>" and answers each with the field that C's own conversions
   give, between double quotes, as qmr-edit does. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
  char line[512];
  char field[64];
  while (fgets(line, sizeof line, stdin) != NULL) {
    const char* value = strchr(line, ' ');
    const int n = snprintf(field, sizeof field, "\"%25.17E\"\n", strtod(value != NULL ? value : line, NULL));
    fwrite(field, 1, (size_t)n, stdout);
  }
  return 0;
}
