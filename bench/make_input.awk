# Writes n passes of input: f, a and the answer on lines of their own, every
# answer "n" but the last, which is "y". Run: awk -v n=N -f make_input.awk
BEGIN {
  for (i = 1; i <= n; i++) {
    printf "%d.%03d\n%d\n%s\n", i % 100000, i % 997, i % 97 + 1, i < n ? "n" : "y"
  }
}
