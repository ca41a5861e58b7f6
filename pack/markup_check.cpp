/*
 * Finds markup that will not do what it seems to, reading each line the way drawing does. Two
 * passes share one object: scanLine walks the lines, reports what a line shows by itself and
 * stores its anchors and directives, then checkDirectives judges the stored directives by their
 * page and by the rest of the text. The second pass needs the complete anchor list, so it cannot
 * run earlier. Both add to one list, sorted by position at the end.
 */
#include "markup_check.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "charset/ascii_case.h"
#include "markup/markup.h"
#include "vocabulary/geometry.h"

namespace pack {

namespace {

// These stay signed: lineCount - BodyRows has to go below zero for a document shorter than a page.
// Some messages below spell limits out as digits (80, 63, 62), so changing a constant means
// changing its message too.
constexpr int ScreenColumns = vocab::Columns;
constexpr int BodyRows = vocab::BodyRows;
constexpr int PanStep = vocab::PanStep;
constexpr size_t HeaderWidth = vocab::HeaderWidth, FooterWidth = vocab::KeyHelpWidth,
                 SearchCapacity = vocab::SearchFieldCapacity, MaxCommand = vocab::CommandCapacity;

using markup::isAnchorDigit;

// Quotes printable ASCII and gives other bytes as hex: 0x41 becomes 'A', 0x1B becomes 0x1B, so a
// control byte is not passed on raw.
std::string shown(uint8_t b) {
  if (b >= 0x20 && b < 0x7F) return std::string{'\'', static_cast<char>(b), '\''};
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", b);
  return code;
}

// Line and column count from 0 here; report adds the 1. An empty argument can mean no braces or
// nothing between them.
struct Directive {
  int line, column;
  uint8_t selector;
  std::string argument;
};

class Checker {
 public:
  // Splits at CR LF only: "a\r\nb\r\n" gives "a" and "b". The entries are views into `text`, which
  // must therefore outlive the Checker.
  explicit Checker(const std::vector<uint8_t>& text) {
    size_t start = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i)
      if (text[i] == '\r' && text[i + 1] == '\n') {
        lines_.emplace_back(reinterpret_cast<const char*>(text.data()) + start, i - start);
        start = i + 2;
        // With the loop's own step this passes the LF, so i lands on the next line's first byte.
        ++i;
      }
  }

  std::vector<Finding> run() {
    // Every line is scanned before any directive is judged, because a jump may name an anchor
    // further down.
    for (size_t i = 0; i < lines_.size(); ++i) scanLine(static_cast<int>(i));
    checkDirectives();
    // Second-pass findings are appended after all first-pass ones, so sorting puts them back in
    // reading order. Findings at the same position may come in either order.
    std::sort(findings_.begin(), findings_.end(), [](const Finding& a, const Finding& b) {
      return std::tie(a.line, a.column) < std::tie(b.line, b.column);
    });
    return findings_;
  }

 private:
  void report(int line, size_t column, std::string message) {
    findings_.push_back({line + 1, static_cast<int>(column) + 1, std::move(message)});
  }

  // Walks a line as drawing reads it from its first byte, counting the cells shown.
  void scanLine(int line) {
    const std::string_view bytes = lines_[line];
    const markup::Text text(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    int cells = 0;
    bool lateReported = false;
    std::vector<size_t> markupStarts;  // where each piece of markup starts
    for (markup::Reader reader(text, 0); reader.position() < bytes.size();) {
      const size_t start = reader.position();
      const markup::Token token = reader.next();
      if (token.kind == markup::Kind::glyph || token.kind == markup::Kind::lineEnd) {
        ++cells;  // a line holds no CR or LF of its own: a lone one would be a glyph here
        continue;
      }
      // One finding a line is enough, since all later markup on it shares the fate. The token is
      // still handled below.
      if (cells >= ScreenColumns && !lateReported) {
        report(line, start, "markup after the 80th shown cell of its line is never read");
        lateReported = true;
      }
      markupStarts.push_back(start);
      if (token.kind == markup::Kind::anchor) {
        if (isAnchorDigit(token.value))
          anchors_[token.value].push_back(line);
        else
          report(line, start,
                 "'~#' before " + shown(token.value) + " hides it but makes no anchor (anchors are '~#0' to '~#9')");
      } else if (token.kind == markup::Kind::halfColour) {
        report(line, start,
               "colour code needs two hex digits: " + shown(token.value) + " and " + shown(text.at(start + 2)) +
                   " are shown and the '~' dropped");
        // Unlike an anchor or a directive, this token leaves something on the screen, so it counts
        // as a cell.
        ++cells;
      } else if (token.kind == markup::Kind::directive) {
        directive(line, start, text, reader.directive());
      }
    }
    // Whether the line can be panned is known only once all its cells are counted, hence the
    // stored starts. With a PanStep of 20, markup at byte 19 of an 81-cell line is reported and at
    // byte 20 it is not.
    if (cells > ScreenColumns)
      for (size_t start : markupStarts)
        if (start < PanStep)
          report(line, start,
                 "the line is wider than the screen: panned to show its end, markup in its first " +
                     std::to_string(PanStep) + " bytes is skipped");
  }

  // Leaving by `break` stores the directive for checkDirectives; leaving by `return` keeps it out
  // of that pass.
  void directive(int line, size_t start, markup::Text text, const markup::Directive& found) {
    const uint8_t selector = found.selector;
    Directive d{line, static_cast<int>(start), selector, {}};
    if (found.braced) {
      d.argument.assign(reinterpret_cast<const char*>(text.bytes) + found.argument, found.length);
      // The checks go on with the argument as it was read, so one directive can get a second
      // finding.
      if (!found.closed) report(line, start, "argument without '}': it runs to the end of the line");
    }
    switch (selector) {
      case 'H':
      case 'F':
      case 'X': {
        if (!found.braced) {
          // An X without '{' has no command to list and is dropped without a finding.
          if (selector != 'X')
            report(line, start,
                   std::string("'~/") + char(selector) + "' without '{' blanks the " +
                       (selector == 'H' ? "header" : "key help") + " and hides the byte after it");
          return;
        }
        if (selector == 'H' && d.argument.size() > HeaderWidth)
          report(line, start,
                 "header text of " + std::to_string(d.argument.size()) + " bytes: the header row shows 80");
        if (selector == 'F' && d.argument.size() > FooterWidth)
          report(line, start, "footer text of " + std::to_string(d.argument.size()) + " bytes: the key help holds 63");
        if (selector == 'X') command(line, start, d.argument);
        break;
      }
      case '{':
        // The capacity itself is already too long, hence >= where the header and footer tests use
        // >.
        if (d.argument.empty() || d.argument.size() >= SearchCapacity)
          report(
              line, start,
              "a search text of " + std::to_string(d.argument.size()) + " bytes is never searched (1 to 62 bytes are)");
        break;
      case 'U':
      case 'D':
      case 'T':
      case 'S':
      case 'B':
      case 'Z':
      case 'Q':
      case 'O':
      case 'N':
      case 'W':
      case 'P':
      case 'R': break;
      default:
        if (isAnchorDigit(selector)) break;
        if (selector == '\r') {
          report(line, start, "'~/' at the end of the line takes the line end as its selector");
          return;
        }
        report(line, start,
               "selector " + shown(selector) +
                   " has no meaning: it is consumed and ignored (the selectors are U D T S B Z Q O N W X H F P "
                   "R, the digits and '{'");
        return;
    }
    directives_.push_back(std::move(d));
  }

  // A command runs with the rights of whoever starts a native program: each one is listed.
  void command(int line, size_t start, const std::string& text) {
    // Exactly MaxCommand bytes still pass. A command that will not run is a fault; one that will
    // is pushed directly, since report cannot set the note flag.
    if (text.size() > MaxCommand)
      report(line, start,
             "a command of " + std::to_string(text.size()) + " bytes will not run (at most " +
                 std::to_string(MaxCommand) + ")");
    else if (text.find('\0') != std::string::npos)
      report(line, start, "a command holding a NUL byte will not run");
    else
      findings_.push_back({line + 1, static_cast<int>(start) + 1,
                           "note: the command \"" + text +
                               "\" runs whenever this line is drawn, for whoever starts "
                               "a native program made from this document",
                           true});
  }

  // Compares raw line bytes, markup included, ignoring ASCII case: "abc" is found in "xABC" at i =
  // 1. An empty text is held by no line.
  bool holds(int line, const std::string& text) const {
    const std::string_view l = lines_[line];
    if (text.empty() || l.size() < text.size()) return false;
    for (size_t i = 0; i + text.size() <= l.size(); ++i) {
      size_t k = 0;
      while (k < text.size() &&
             charset::asciiUpper(static_cast<uint8_t>(l[i + k])) == charset::asciiUpper(static_cast<uint8_t>(text[k])))
        ++k;
      if (k == text.size()) return true;
    }
    return false;
  }

  // Directives that would draw their own page again, as far as the text shows it.
  void checkDirectives() {
    const int lineCount = static_cast<int>(lines_.size());
    for (const Directive& d : directives_) {
      const bool topPage = d.line < BodyRows;
      // If the document is 5 lines longer than BodyRows, indexes from 5 on count as the last page;
      // in a shorter one every line is on both pages.
      const bool lastPage = d.line >= lineCount - BodyRows;
      const std::string name = d.selector == '{' ? "'~/{'" : std::string("'~/") + char(d.selector) + "'";
      switch (d.selector) {
        case 'T':
        case 'Z':
        case 'X':
          if (topPage) report(d.line, d.column, name + " on the top page: going home draws it again");
          break;
        case 'U':
          if (topPage) report(d.line, d.column, name + " on the top page cannot move up from the top");
          break;
        case 'D':
          if (lastPage) report(d.line, d.column, name + " on the last page cannot move down");
          break;
        case '{': {
          bool elsewhere = false;
          // Starts at index 1, so a match in the first line does not count as elsewhere.
          for (int l = 1; l < lineCount && !elsewhere; ++l) elsewhere = l != d.line && holds(l, d.argument);
          // Empty and overlong texts already have their finding from the first pass.
          if (!elsewhere && !d.argument.empty() && d.argument.size() < SearchCapacity)
            report(d.line, d.column,
                   "the search text occurs only in the directive's own line: the search comes back to it");
          break;
        }
        default:
          // Stored selectors without a page rule, such as H or Q, end here; only digits go on.
          if (!isAnchorDigit(d.selector)) break;
          const auto it = anchors_.find(d.selector);
          if (it == anchors_.end()) {
            report(
                d.line, d.column,
                name + " jumps to anchor " + char(d.selector) + ", but no '~#" + char(d.selector) + "' is in the text");
          } else if (std::all_of(it->second.begin(), it->second.end(),
                                 [&](int a) { return a <= d.line && d.line < a + BodyRows; })) {
            report(d.line, d.column,
                   name + ": every '~#" + char(d.selector) +
                       "' lies on the page the jump shows with the directive on it, so it jumps again");
          }
      }
    }
  }

  std::vector<std::string_view> lines_;
  std::vector<Finding> findings_;
  std::vector<Directive> directives_;
  // Anchor digit to the 0-based lines holding it, in ascending order; a list is never empty once
  // its key exists.
  std::map<uint8_t, std::vector<int>> anchors_;
};

}  // namespace

std::vector<Finding> checkMarkup(const std::vector<uint8_t>& text) { return Checker(text).run(); }

}  // namespace pack
