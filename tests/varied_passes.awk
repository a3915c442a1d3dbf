# Writes n passes of valid but varied numbers, the answers "n" but the last:
# typed decimals, exponents across the whole range, subnormals and numbers
# too small to hold, numbers near the largest float, hundreds of digits,
# signs, zero divisors. Run: awk -v n=N -f varied_passes.awk
function digits(count,   text) {
  text = ""
  while (count-- > 0)
    text = text int(rand() * 10)
  return text
}
function number(   kind, sign) {
  sign = rand() < 0.3 ? "-" : (rand() < 0.1 ? "+" : "")
  kind = int(rand() * 10)
  if (kind == 0) return sign int(rand() * 1000)
  if (kind == 1) return sign digits(1 + int(rand() * 5)) "." digits(1 + int(rand() * 4))
  if (kind == 2) return sign "." digits(1 + int(rand() * 6))
  if (kind == 3) return sign digits(1 + int(rand() * 3)) "."
  if (kind == 4) return sign (1 + int(rand() * 9)) "." digits(int(rand() * 9)) (rand() < 0.5 ? "e" : "E") (int(rand() * 76) - 38)
  if (kind == 5) return sign "0." digits(1 + int(rand() * 400))
  if (kind == 6) return sign (1 + int(rand() * 9)) digits(int(rand() * 38)) "." digits(int(rand() * 200))
  if (kind == 7) return sign digits(1) "." digits(int(rand() * 20)) "e-" (38 + int(rand() * 9))
  if (kind == 8) return sign "3.4028234" digits(int(rand() * 40)) "e38"
  return sign "0"
}
BEGIN {
  srand(11)
  for (i = 1; i <= n; i++)
    printf "%s\n%s\n%s\n", number(), number(), i < n ? "n" : "y"
}
