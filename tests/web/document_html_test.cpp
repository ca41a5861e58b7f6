// The whole document as static HTML: text escaped, markup read as the pages read it, hidden
// text left out, anchors as ids with links to them.
#include "document_html.h"

#include <gtest/gtest.h>

#include "support/test_document.h"

namespace {

using testing_support::makeDocument;

// The 11 skipped is the length of "<main><pre>", so the result starts at the first line's own
// markup. The page must hold both markers.
std::string bodyOf(const std::string& page) {
  const size_t start = page.find("<main><pre>") + 11;
  return page.substr(start, page.find("</pre></main>") - start);
}

// The text of the body without its tags (the entities kept).
std::string textOf(const std::string& html) {
  // An opening bracket sets the flag before the append and a closing one clears it after, so both
  // brackets are dropped with the tag. This works because a document's own brackets arrive as
  // entities.
  std::string text;
  bool tag = false;
  for (char c : html) {
    if (c == '<') tag = true;
    if (!tag) text += c;
    if (c == '>') tag = false;
  }
  return text;
}

// Each case is a one-line document whose shown text is compared whole. Hidden text keeps its
// width: the six cells of "secret" become six blanks, which with the space on either side make the
// eight expected.
TEST(DocumentHtml, EveryLineWithItsMarkupReadAsThePagesReadIt) {
  struct Case {
    const char* line;
    const char* text;
  } cases[] = {
      {"a ~~ tilde", "a ~ tilde"},
      {"~{braces}", "{braces}"},
      {"~1Ecolour~1F codes", "colour codes"},
      {"~Aone hex digit", "Aone hex digit"},
      {"~#5anchor", "anchor"},
      {"~#xnot a digit", "not a digit"},
      {"hide ~/Osecret~/N here", "hide        here"},
      {"~/H{new header}header, ~/F{footer}footer, ~/X{rm -rf}command, ~/{find}search",
       "header, footer, command, search"},
      {"<b>&amp;\"quoted\" 'single'</b>", "&lt;b&gt;&amp;amp;&quot;quoted&quot; &#39;single&#39;&lt;/b&gt;"},
      {"\x01\xB0\xDB", "\u263A\u2591\u2588"},
  };
  for (const Case& c : cases) {
    const std::string page = web::documentHtml(makeDocument(std::string(c.line) + "\n"));
    EXPECT_EQ(textOf(bodyOf(page)), std::string(c.text) + "\n") << c.line;
  }
}

// "shown " and 74 of the x's fill the 80 cells, and the style is saved for the next line at that
// point. The ~2F after the last six x's therefore colours the rest of its own line, while the next
// line goes back to 4E.
TEST(DocumentHtml, ColoursAndHidingCarryOnAsFarAsThe80CellsThePagesDraw) {
  const std::string long80(80, 'x');
  const std::string page = web::documentHtml(
      makeDocument("~4Ered\nstill red ~/O\nhidden\n~/Nshown " + long80 + "~2Fpast the edge\nnot green\n"));
  const std::string body = bodyOf(page);
  EXPECT_NE(body.find("<span class=\"a4E\">still red "), std::string::npos);
  EXPECT_EQ(body.find("hidden"), std::string::npos);
  EXPECT_NE(body.find("<span class=\"a2F\">past the edge</span>"), std::string::npos);  // the panned view's text
  EXPECT_NE(body.find("<span class=\"a4E\">not green</span>"), std::string::npos);
  // The low digit E picks the text colour and the high digit 4 the background.
  EXPECT_NE(page.find(".a4E{color:#FFFF55;background:#AA0000}"), std::string::npos);
}

// A digit's second anchor gets "-2" after its id, so ids stay unique. Anchors wrap the line in the
// order they stand, which puts the last one outermost: anchor-1-2 encloses anchor-2.
TEST(DocumentHtml, EachAnchorsLineCarriesItsIdAndTheLinksAreNamedByTheirLines) {
  const std::string page =
      web::documentHtml(makeDocument("~#1~1ESection one~17 begins\n~#2two ~#1again <&>\n  ~#0   \n~#3~#4both here\n"));
  const std::string body = bodyOf(page);
  EXPECT_NE(body.find("<span id=\"anchor-1\"><span class=\"a1E\">Section one</span>"), std::string::npos);
  EXPECT_NE(body.find("<span id=\"anchor-1-2\"><span id=\"anchor-2\"><span class=\"a17\">two again &lt;&amp;&gt;</span>"
                      "</span></span>\n"),
            std::string::npos);
  EXPECT_NE(
      body.find("<span id=\"anchor-4\"><span id=\"anchor-3\"><span class=\"a17\">both here</span></span></span>\n"),
      std::string::npos);
  EXPECT_EQ(body.find("<a "), std::string::npos);  // no empty targets
  // Links follow document order, not key order. Digit 0 reads as F10, and its line shows only
  // blanks, so it is named by its number counted from 1.
  EXPECT_NE(
      page.find(
          "<a href=\"#anchor-1\">F1: Section one begins</a> <a href=\"#anchor-2\">F2: two again &lt;&amp;&gt;</a> "
          "<a href=\"#anchor-1-2\">F1: two again &lt;&amp;&gt;</a> <a href=\"#anchor-0\">F10: line 3</a> "
          "<a href=\"#anchor-3\">F3: both here</a> <a href=\"#anchor-4\">F4: both here</a> "),
      std::string::npos);
  EXPECT_EQ(makeDocument("no anchors\n").lineCount, 2);
  EXPECT_EQ(web::documentHtml(makeDocument("no anchors\n")).find("<nav"), std::string::npos);
}

// 70 a's, a space and 9 b's make 80 cells.
TEST(DocumentHtml, ALinkNamesWhatTheLinesFirst80CellsShow) {
  const std::string page =
      web::documentHtml(makeDocument("~#1" + std::string(70, 'a') + " " + std::string(20, 'b') + "\n"));
  EXPECT_NE(page.find("F1: " + std::string(70, 'a') + " " + std::string(9, 'b') + "</a>"), std::string::npos);
}

// Each header directive blanks the row before writing, so nothing of "first" remains, and 2 + 6 +
// 72 cells fill the width. The directive on line index 29 lies past the first page and is ignored.
// The title is the row without its outer blanks.
TEST(DocumentHtml, TheHeaderRowIsWhatTheFirstPageLeavesThere) {
  std::string text = "~/H{first}one ~/H{  second}\n";
  for (int i = 1; i < 30; ++i) text += i == 29 ? "~/H{on the second page}\n" : "line\n";
  const std::string page = web::documentHtml(makeDocument(text, "Packed title"));
  EXPECT_NE(page.find("<header><pre>  second" + std::string(72, ' ') + "</pre></header>"), std::string::npos);
  EXPECT_NE(page.find("<title>second</title>"), std::string::npos);
  EXPECT_NE(web::documentHtml(makeDocument("text\n", "Packed title")).find("<title>Packed title</title>"),
            std::string::npos);
}

TEST(DocumentHtml, TheTitleAndHeaderRowAreEscaped) {
  const std::string page = web::documentHtml(makeDocument("text\n", "<script>&\"'"));
  EXPECT_NE(page.find("<title>&lt;script&gt;&amp;&quot;&#39;</title>"), std::string::npos);
  EXPECT_NE(page.find("<header><pre>"), std::string::npos);
  // The search covers the whole page, header row included.
  EXPECT_EQ(page.find("<script>"), std::string::npos);
}

}  // namespace
