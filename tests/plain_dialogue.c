/* For comparison only: the dialogue as a plain scanf and printf loop, the
 * reference that tests/same-bytes checks every build against and that
 * bench/run measures fluid against.
 * Built with -DFLUSH it flushes standard output before each read, so that
 * its prompts show on a pipe; without, it leaves that to stdio. */
#include <stdio.h>

#ifdef FLUSH
#define BEFORE_READ() fflush(stdout)
#else
#define BEFORE_READ() ((void)0)
#endif

int main(void) {
  float f = 0, a = 0;
  char answer[256] = " ";
  puts("Program of fluid ");
  puts("By Miss Tevrasa Quellmar");
  puts("Class 6/1 No.22 ID40376");
  puts("Orrisfield school");
  while (answer[0] != 'y') {
    printf("input f = ");
    BEFORE_READ();
    if (scanf("%f", &f) != 1)
      return 1;
    printf("input a = ");
    BEFORE_READ();
    if (scanf("%f", &a) != 1)
      return 1;
    printf("output is %.2f", (double)(f / a));
    printf("\nResult of fluid");
    printf("\nAre you Exit Program (y or n) : ");
    BEFORE_READ();
    if (scanf("%255s", answer) != 1)
      return 1;
  }
  return 0;
}
