# Writes n passes of input, for the tests (tests/same-bytes) and the
# benchmark (bench/run): f, a and the answer on lines of their own, every
# answer "n" but the last, which is "y". The numbers take the shape that
# `shape` names, from a fixed seed, so that every run reads the same input:
#   mix       what people type, all of the shapes below together: whole
#             numbers and one to six decimals, a sign on about a third of
#             them, one in twenty of 9 to 15 digits, one in fifty with an
#             exponent (the default)
#   short     unsigned, up to six digits with up to two decimals (1234.5, 12)
#   signed    the same, each with a sign, mostly "-"
#   decimals  unsigned, one to six digits before the point and one to six
#             after it
#   long      unsigned, 9 to 15 significant digits with a point among them
#   exponent  a decimal with an exponent (1.234e+02, 5E-3)
#   one       f and a both 1: what a pass costs with the least to read and
#             write
#   varied    valid but unusual numbers, to compare builds by: typed
#             decimals, exponents across the whole range, subnormals and
#             numbers too small to hold, numbers near the largest float,
#             hundreds of digits, signs, zero divisors (a seed of their own)
# Lines end with eol, LF unless given (-v 'eol=\r\n' for CR LF, as Windows
# writes them).
# Run: awk -v n=N [-v shape=SHAPE] [-v eol=EOL] -f passes.awk
function digits(count,    s, i) {
  s = int(1 + rand() * 9)  # no leading zero
  for (i = 1; i < count; i++)
    s = s int(rand() * 10)
  return s
}
function plain(before, after) {  # `before` digits, then `after` decimals
  return after > 0 ? digits(before) "." substr(digits(after + 1), 2) : digits(before)
}
function sign(share) {
  if (rand() >= share)
    return ""
  return rand() < 0.8 ? "-" : "+"
}
function varied(    kind, signed) {
  signed = rand() < 0.3 ? "-" : (rand() < 0.1 ? "+" : "")
  kind = int(rand() * 10)
  if (kind == 0) return signed int(rand() * 1000)
  if (kind == 1) return signed any_digits(1 + int(rand() * 5)) "." any_digits(1 + int(rand() * 4))
  if (kind == 2) return signed "." any_digits(1 + int(rand() * 6))
  if (kind == 3) return signed any_digits(1 + int(rand() * 3)) "."
  if (kind == 4) return signed (1 + int(rand() * 9)) "." any_digits(int(rand() * 9)) (rand() < 0.5 ? "e" : "E") (int(rand() * 76) - 38)
  if (kind == 5) return signed "0." any_digits(1 + int(rand() * 400))
  if (kind == 6) return signed (1 + int(rand() * 9)) any_digits(int(rand() * 38)) "." any_digits(int(rand() * 200))
  if (kind == 7) return signed any_digits(1) "." any_digits(int(rand() * 20)) "e-" (38 + int(rand() * 9))
  if (kind == 8) return signed "3.4028234" any_digits(int(rand() * 40)) "e38"
  return signed "0"
}
function any_digits(count,   text) {  # leading zeros too
  text = ""
  while (count-- > 0)
    text = text int(rand() * 10)
  return text
}
function number(kind,    r, all) {
  if (kind == "varied")
    return varied()
  if (kind == "one")
    return 1
  if (kind == "short")
    return plain(1 + int(rand() * 4), int(rand() * 3))
  if (kind == "signed")
    return sign(1) number("short")
  if (kind == "decimals")
    return plain(1 + int(rand() * 6), 1 + int(rand() * 6))
  if (kind == "long") {
    all = 9 + int(rand() * 7)
    r = 1 + int(rand() * (all - 1))
    return plain(r, all - r)
  }
  if (kind == "exponent")
    return plain(1, int(rand() * 4)) (rand() < 0.5 ? "e" : "E") \
      (rand() < 0.5 ? "-" : "+") sprintf("%02d", int(rand() * 6))
  # the mix
  r = rand()
  if (r < 0.02)
    return sign(0.3) number("exponent")
  if (r < 0.07)
    return sign(0.3) number("long")
  if (r < 0.40)
    return sign(0.3) digits(1 + int(rand() * 5))
  return sign(0.3) plain(1 + int(rand() * 5), 1 + int(rand() * 6))
}
BEGIN {
  if (shape == "")
    shape = "mix"
  if (eol == "")
    eol = "\n"
  srand(shape == "varied" ? 11 : 7)
  for (i = 1; i <= n; i++)
    printf "%s%s%s%s%s%s", number(shape), eol, number(shape), eol, i < n ? "n" : "y", eol
}
