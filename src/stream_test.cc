#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "fakes.h"
#include "stream.h"

namespace {

constexpr std::size_t kMax = Reader::kMaxWord;
constexpr std::size_t kReaderBuffer = 64 * 1024;  // the Reader's

// Runs the reads that `ops` name on the input and logs what each gave:
// w  read_word: [text], or [text...] when cut, or $ at the end
// i  read_initial: <c>, or $ at the end
// d  drop_line: nothing
std::string read_log(const std::string& input, std::size_t chunk, std::string_view ops,
                     bool windows = false) {
  TextSource source(input, chunk);
  source.windows = windows;
  Streams s(source);
  Reader& in = s.in;
  std::string log;
  for (char op : ops) {
    if (op == 'w') {
      std::optional<Word> word = in.read_word();
      if (!word) {
        log += '$';
      } else {
        log += '[';
        log += word->text;
        log += word->cut ? "...]" : "]";
      }
    } else if (op == 'i') {
      int initial = in.read_initial();
      if (initial < 0) {
        log += '$';
      } else {
        log += '<';
        log += static_cast<char>(initial);
        log += '>';
      }
    } else {
      in.drop_line();
    }
  }
  return log;
}

// What read_log shows for a word too long to keep whole.
std::string cut_log(const std::string& word) {
  std::string log = "[";
  // Takes the first kMax bytes, so b_long, one byte longer, loses just its last b. The mark of a
  // cut is added whatever the length, so pass only words longer than kMax.
  log.append(word, 0, kMax);
  return log + "...]";
}

TEST(Reader, ReadsWordsWhateverTheChunks) {
  const std::string a_max(kMax, 'a');
  const std::string b_long(kMax + 1, 'b');
  const std::string c_huge(300000, 'c');
  const std::string d_line(kReaderBuffer + 100, 'd');
  const std::string e_fill = "e" + std::string(kReaderBuffer - 5, ' ');
  // UTF-16 whose first read, the mark and 32,767 code units, ends in blanks,
  // "ab" and the high surrogate of a pair, and which goes on for more than
  // another read.
  const std::u16string f_blanks((kReaderBuffer - 2) / 2 - 3, u' ');
  const std::u16string f_more(40000, u' ');
  const struct {
    const char* name;
    std::string input;
    const char* ops;
    std::string log;
  } cases[] = {
      {"words and white space", " \t10\n\v\f\r4  y\n", "wwww", "[10][4][y]$"},
      {"nothing but white space", " \n\t ", "wi", "$$"},
      {"a word at the very end", "abc", "ww", "[abc]$"},
      {"bytes that are not white space", std::string("a\0b\x01\xff c", 7), "ww",
       std::string("[a\0b\x01\xff][c]", 10)},
      {"control and high bytes inside long words",
       "ab\x01"
       "cdefgh\x1fijklmnopq\x80\xa0\xff\x7f!"
       "0123456789\x0b"
       "xy\x1c"
       "z",
       "www",
       "[ab\x01"
       "cdefgh\x1fijklmnopq\x80\xa0\xff\x7f!"
       "0123456789][xy\x1c"
       "z]$"},
      {"every kind of white space after long words",
       "0123456789 0123456789\t0123456789\n0123456789\v0123456789\f0123456789\r", "wwwwwww",
       "[0123456789][0123456789][0123456789][0123456789][0123456789][0123456789]$"},
      {"a word as long as is kept", a_max + " x", "ww", "[" + a_max + "][x]"},
      {"a word one byte too long: cut, the rest skipped", b_long + " x", "ww",
       cut_log(b_long) + "[x]"},
      {"a word of 300 KB, cut", c_huge + " x", "ww", cut_log(c_huge) + "[x]"},
      {"a word that spans refills", e_fill + "12345678 x", "www", "[e][12345678][x]"},
      {"initial of a short word", "yes no", "ii", "<y><n>"},
      {"initial of a word of 300 KB", "n" + c_huge + " y", "ii", "<n><y>"},
      {"initial at the end", "  \n", "i", "$"},
      {"initial of the last word", "n\ny", "ii", "<n><y>"},
      {"initial takes the white space after its word", "y\nabc\nx", "idw", "<y>[x]"},
      {"initial of a long word takes the white space after it", "yes\nabc\nx", "idw", "<y>[x]"},
      {"drop the rest of a line", "abc def\nghi", "wdw", "[abc][ghi]"},
      {"drop a line longer than the buffer", "abc " + d_line + "\nx", "wdw", "[abc][x]"},
      {"drop a line that the input ends in", "abc def", "wdw", "[abc]$"},
      {"drop when the word ends its line", "abc\ndef\nghi", "wdw", "[abc][def]"},
      {"drop a line that ends in CR, as old Macs end lines", "abc def\rghi\rjkl", "wdwdw",
       "[abc][ghi][jkl]"},
      {"drop a line that ends in CR LF", "abc def\r\nghi", "wdw", "[abc][ghi]"},
      {"a byte-order mark at the very start is skipped",
       "\xef\xbb\xbf"
       "10 4",
       "www", "[10][4]$"},
      {"a byte-order mark and nothing else", "\xef\xbb\xbf", "w", "$"},
      {"a byte-order mark, white space, an answer", "\xef\xbb\xbf\r\n y", "i", "<y>"},
      {"a byte-order mark after the start is a word", "10 \xef\xbb\xbf", "ww",
       "[10][\xef\xbb\xbf]"},
      {"only the first of two marks is skipped",
       "\xef\xbb\xbf\xef\xbb\xbf"
       "x",
       "w", "[\xef\xbb\xbfx]"},
      {"a part of a mark is a word",
       "\xef\xbb"
       "x",
       "ww", "[\xef\xbbx]$"},
      {"a part of a mark at the end of input", "\xef\xbb", "ww", "[\xef\xbb]$"},
      {"UTF-16LE after its mark, as Notepad's \"Unicode\" writes it", utf16le(u"10\r\n4\r\ny\r\n"),
       "wwi", "[10][4]<y>"},
      {"UTF-16BE after its mark", utf16be(u"10 4 y"), "wwi", "[10][4]<y>"},
      {"UTF-16: characters of two and three bytes, and a surrogate pair",
       utf16le(u"\u00e9 \u20ac \U0001f600"), "www", "[\xc3\xa9][\xe2\x82\xac][\xf0\x9f\x98\x80]"},
      {"UTF-16: lone surrogates are replaced",
       utf16le(u"1") + std::string("\0\xd8", 2) + utf16le(u" x").substr(2) +
           std::string("\0\xdc", 2),
       "ww", "[1\xef\xbf\xbd][x\xef\xbf\xbd]"},
      {"UTF-16: a high surrogate last", utf16be(u"7 ") + "\xd8\x3d", "ww", "[7][\xef\xbf\xbd]"},
      {"UTF-16: an odd byte at the end is replaced", utf16le(u"7 ") + "8", "www",
       "[7][\xef\xbf\xbd]$"},
      {"UTF-16: the mark and nothing else", "\xff\xfe", "w", "$"},
      {"UTF-16: a refused line dropped", utf16le(u"abc def\r4"), "wdw", "[abc][4]"},
      {"UTF-16: a line longer than the buffer",
       utf16le(u"1 ") + utf16le(std::u16string(kReaderBuffer, u'd')).substr(2) +
           utf16le(u" 2").substr(2),
       "www", "[1]" + cut_log(std::string(kReaderBuffer, 'd')) + "[2]"},
      {"a UTF-16 mark after the start is a word", "1 \xff\xfe", "ww", "[1][\xff\xfe]"},
      {"UTF-16: a surrogate pair across the first read, then more than a read",
       utf16le(f_blanks + u"ab\U0001f600cd" + f_more + u"ef"), "www",
       "[ab\xf0\x9f\x98\x80"
       "cd][ef]$"},
  };
  for (const auto& c : cases) {
    for (std::size_t chunk :
         {std::size_t{1}, std::size_t{3}, std::size_t{4096}, c.input.size() + 1}) {
      if (chunk == 1 && c.input.size() > 100000)
        continue;  // a read a byte costs minutes; 3 shows the same splits
      SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
      EXPECT_EQ(read_log(c.input, chunk, c.ops), c.log);
    }
  }
}

// Where the platform ends text at a Ctrl-Z (Windows), the Reader ends it
// there, wherever it comes; but not in UTF-16, whose code units may hold the
// byte 0x1a (U+041A, U+FF1A) or the bytes of CR LF (U+0D0A), which are read
// as they are. Elsewhere Ctrl-Z is a byte like any other.
TEST(Reader, EndsTextAtCtrlZWhereThePlatformDoes) {
  // Puts the Ctrl-Z at offset 65,637, behind the 1 and 65,636 spaces, so a first read of one
  // buffer cannot contain it.
  const std::string far(kReaderBuffer + 100, ' ');
  const struct {
    const char* name;
    std::string input;
    const char* ops;
    // The two logs differ where Ctrl-Z ends the text and are equal in the UTF-16 rows, where 0x1a
    // is just half of a unit.
    std::string windows_log;
    std::string posix_log;
  } cases[] = {
      {"at the start of a line, as typed", "10 4\n\x1a\ny", "www", "[10][4]$", "[10][4][\x1a]"},
      {"inside a word",
       "10 4\x1a"
       "5 y",
       "www", "[10][4]$",
       "[10][4\x1a"
       "5][y]"},
      {"at the very start",
       "\x1a"
       "1",
       "w", "$",
       "[\x1a"
       "1]"},
      {"after a UTF-8 byte-order mark",
       "\xef\xbb\xbf\x1a"
       "1",
       "w", "$",
       "[\x1a"
       "1]"},
      {"far past the first read", "1" + far + "\x1a 2", "ww", "[1]$", "[1][\x1a]"},
      {"UTF-16LE: 0x1a and 0D 0A inside code units, first read and past it",
       utf16le(u"\u041a \uff1a \u0d0a\r\n") +
           utf16le(std::u16string(kReaderBuffer, u' ')).substr(2) +
           utf16le(u"\u221a\u0d15\n9").substr(2),
       "wwwww", "[\xd0\x9a][\xef\xbc\x9a][\xe0\xb4\x8a][\xe2\x88\x9a\xe0\xb4\x95][9]",
       "[\xd0\x9a][\xef\xbc\x9a][\xe0\xb4\x8a][\xe2\x88\x9a\xe0\xb4\x95][9]"},
      {"UTF-16BE: 0x1a inside a code unit", utf16be(u"\u4e1a 7"), "ww", "[\xe4\xb8\x9a][7]",
       "[\xe4\xb8\x9a][7]"},
  };
  for (const auto& c : cases) {
    for (std::size_t chunk : {std::size_t{3}, std::size_t{4096}, c.input.size() + 1}) {
      SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
      EXPECT_EQ(read_log(c.input, chunk, c.ops, true), c.windows_log);
      EXPECT_EQ(read_log(c.input, chunk, c.ops, false), c.posix_log);
    }
  }
}

// Hands out its text, then fails every read with the given errno, as a
// disk that goes bad does (EIO).
class FailingSource : public Source {
 public:
  FailingSource(std::string_view text, int error) : text_(text), error_(error) {}
  std::ptrdiff_t read(char* buf, std::size_t n) override {
    if (text_.empty()) {
      errno = error_;
      return -1;
    }
    n = text_.copy(buf, n);
    text_.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string_view text_;
  int error_;
};

// A failed read ends the input where it failed, whether the text was read as
// it is or decoded from UTF-16 (after a whole surrogate pair, or half of
// one), and the Reader keeps the error for the program to report, whatever
// it is (a read that fails without saying why fails with EIO).
TEST(Reader, EndsAtAFailedReadAndKeepsItsError) {
  const struct {
    const char* name;
    std::string input;
    std::string log;
  } cases[] = {
      {"text", "10 4", "[10][4]$"},
      {"UTF-16, after a surrogate pair", utf16le(u"10 \U0001f600"), "[10][\xf0\x9f\x98\x80]$"},
      {"UTF-16, after a high surrogate, which goes with the rest",
       utf16le(u"10 \U0001f600").substr(0, 10), "[10]$$"},
  };
  const struct {
    int error;
    int kept;
  } errors[] = {{EIO, EIO}, {EPERM, EPERM}, {ENOMEM, ENOMEM}, {0, EIO}};
  for (const auto& c : cases) {
    for (const auto& e : errors) {
      SCOPED_TRACE(std::string(c.name) + ", errno " + std::to_string(e.error));
      FailingSource source(c.input, e.error);
      Streams s(source);
      std::string log;
      for (int i = 0; i < 3; ++i) {
        std::optional<Word> word = s.in.read_word();
        log += word ? "[" + std::string(word->text) + "]" : "$";
      }
      EXPECT_EQ(log, c.log);
      EXPECT_EQ(s.in.error(), e.kept);
    }
  }
}

TEST(Reader, FlushesPendingOutputBeforeEachReadAndNotOtherwise) {
  TextSink screen;
  Writer out(screen);
  Person person({"one two\n", "three\n"}, screen);
  Reader in(person, out);
  out.put("a ");
  ASSERT_TRUE(in.read_word());  // reads
  out.put("b ");
  ASSERT_TRUE(in.read_word());  // the buffer has it: no read
  out.put("c ");
  ASSERT_TRUE(in.read_word());  // reads
  out.put("d ");
  EXPECT_FALSE(in.read_word());  // reads, and finds the end
  EXPECT_EQ(person.seen, (std::vector<std::string>{"a ", "a b c ", "a b c d "}));
  EXPECT_EQ(screen.writes, 3);
}

TEST(Writer, KeepsTextInOrderWhateverItsSize) {
  const std::string big(Writer::kSize + 10, 'x');
  const std::string full(Writer::kSize, 'y');
  // A text that starts with @ is written in place, in room made for 64
  // bytes, without the @; "!n" makes room for n bytes, and a text that
  // starts with + is put in it, without the +; "=" flushes.
  const struct {
    const char* name;
    std::vector<std::string> puts;
  } cases[] = {
      {"short texts", {"a", "bc", "", "def"}},
      {"a text as long as the buffer after a short one", {"ab", full, "cd"}},
      {"a text longer than the buffer", {"ab", big, "cd"}},
      {"texts that fill the buffer exactly", {full.substr(0, 100), full.substr(100), "z"}},
      {"in place, where there is room", {"ab", "@12.50", "cd"}},
      {"in place, where the room just suffices", {full.substr(64), "@12.50", "z"}},
      {"in place, where the room falls short", {full.substr(63), "@12.50", "z"}},
      {"in room made where there is room", {"ab", "!20", "+0123456789", "+abcdefghij", "cd"}},
      {"in room made where it falls short", {full.substr(10), "!20", "+0123456789", "+abcdefghij"}},
      {"in room made, after a flush", {"ab", "!20", "+0123456789", "=", "+abcdefghij"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextSink sink;
    Writer out(sink);
    std::string expected;
    for (std::string text : c.puts) {
      if (text.starts_with('!')) {
        int writes = sink.writes;
        std::size_t n = std::stoul(text.substr(1));
        std::size_t left = Writer::kSize - (expected.size() - sink.text.size());
        out.make_room(n);
        EXPECT_EQ(sink.writes, writes + (n > left ? 1 : 0)) << "room made by writing out";
        continue;
      }
      if (text == "=") {
        EXPECT_TRUE(out.flush());
        continue;
      }
      if (text.starts_with('+')) {
        text.erase(0, 1);
        out.put_in_room(text);
      } else if (text.starts_with('@')) {
        text.erase(0, 1);
        out.make_room(64);
        char* p = out.reserve(64);
        std::fill_n(p, 64, '#');  // all the room asked for may be written
        out.commit(std::copy(text.begin(), text.end(), p));
      } else {
        out.put(text);
      }
      expected += text;
    }
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(sink.text, expected);
    EXPECT_EQ(out.error(), 0);
  }
}

// Whatever the error (a write that fails without saying why fails with
// EIO).
TEST(Writer, KeepsTheFirstWriteErrorAndDropsLaterText) {
  const struct {
    int error;
    int kept;
  } errors[] = {{ENOSPC, ENOSPC}, {EPERM, EPERM}, {EIO, EIO}, {0, EIO}};
  for (std::size_t room : {std::size_t{0}, std::size_t{5}, Writer::kSize + 5}) {
    for (const auto& e : errors) {
      SCOPED_TRACE(std::to_string(room) + ", errno " + std::to_string(e.error));
      TextSink sink(room, e.error);
      Writer out(sink);
      out.put("0123456789");
      out.put(std::string(Writer::kSize + 1, 'x'));
      EXPECT_FALSE(out.flush());
      EXPECT_EQ(out.error(), e.kept);
      int writes = sink.writes;
      out.put("more");
      EXPECT_FALSE(out.flush());
      EXPECT_EQ(sink.writes, writes) << "wrote again after a failure";
      EXPECT_EQ(out.error(), e.kept);
    }
  }
}

}  // namespace
