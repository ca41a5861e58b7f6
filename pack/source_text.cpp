// The steps from an author's file to an image's text, in the order they must run.
#include "source_text.h"

#include <iconv.h>

#include <algorithm>
#include <cstdio>

#include "charset/cp437.h"
#include "charset/guess.h"
#include "charset/utf8.h"
#include "cli/shown.h"
#include "document/layout.h"
#include "image_writer.h"
#include "markup/markup.h"
#include "vocabulary/geometry.h"

namespace pack {

namespace {

constexpr size_t PanStep = vocab::PanStep;

std::string_view asText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string unmappableMessage(char32_t c, const charset::CodePage& page) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  std::string message = code;
  if (!cli::isUnsafe(c)) {  // the character itself, where showing it cannot upset the terminal
    std::string glyph;
    charset::appendUtf8(glyph, c);
    message += " " + glyph;
  }
  return message + " has no code page " + std::to_string(page.number) + " form";
}

}  // namespace

std::string standIn(char32_t c) {
  // One converter for the thread, opened on first use: iconv keeps state, and opening it per
  // character would cost more than the conversion.
  struct Converter {
    iconv_t cd = iconv_open("CP437//TRANSLIT", "UTF-32LE");
    ~Converter() {
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
  };
  static thread_local Converter converter;
  if (converter.cd == reinterpret_cast<iconv_t>(-1)) return "?";
  char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8 & 0xFF), static_cast<char>(c >> 16 & 0xFF),
                static_cast<char>(c >> 24 & 0xFF)};
  char out[16];
  char *inPtr = in, *outPtr = out;
  size_t inLeft = sizeof in, outLeft = sizeof out;
  iconv(converter.cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter.cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft) return "?";
  const std::string bytes(out, outPtr);
  // Plain ASCII glyphs only: a control byte would break the line, a '~' would start markup.
  const bool plain = !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [](char b) {
    return static_cast<uint8_t>(b) >= 0x20 && static_cast<uint8_t>(b) < 0x7F && b != '~';
  });
  return plain ? bytes : "?";
}

std::vector<uint8_t> plainText(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out;
  out.reserve(bytes.size() + bytes.size() / 32);
  size_t column = 0;  // bytes since the line's start, as a pan counts them
  auto put = [&](std::initializer_list<uint8_t> unit) {
    out.insert(out.end(), unit);
    column += unit.size();
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t b = bytes[i];
    if (b == '\n') {
      out.push_back(b);
      column = 0;
      continue;
    }
    const markup::Tilde tilde = markup::tildeBefore(i + 1 < bytes.size() ? bytes[i + 1] : '\n');
    const bool startsMarkup = markup::startsMarkup(tilde);
    if (b != '~') {
      put({b});
    } else if (tilde == markup::Tilde::anchor && i + 2 < bytes.size() && markup::isAnchorDigit(bytes[i + 2])) {
      // "~~#5" still holds the bytes of an anchor, which F5 would find; the colour code "~1F" between
      // the '~' and the '#' keeps them apart and changes nothing, a plain text never leaving 0x1F.
      put({'~', '~', '~', '1', 'F'});
    } else if (startsMarkup && column % PanStep == PanStep - 1) {
      // A pan starts drawing at a multiple of 20 bytes: between the two '~' of this pair it would
      // read the second one with the byte after it as markup, so "~1F" stands between them.
      put({'~', '~', '~', '1', 'F'});
    } else if (tilde != markup::Tilde::shown) {
      put({'~', '~'});  // "~~" shows one '~'; before any other byte a '~' shows as it stands
    } else {
      put({'~'});
    }
  }
  return out;
}

SourceText convertSource(std::span<const uint8_t> source, std::string_view title, const SourceOptions& options) {
  SourceText out;
  const std::string_view text = asText(source);
  // The title follows the text; a text of ASCII alone says nothing, so the title decides for itself.
  const bool textSays = std::any_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
  out.utf8 = options.encoding == Encoding::utf8 ||
             (options.encoding == Encoding::detect &&
              (textSays ? charset::isUtf8BeyondAscii(text) : charset::isUtf8BeyondAscii(title)));

  std::vector<uint8_t> bytes;
  out.page = options.page;
  if (options.guessPage && !out.utf8) {
    out.page = charset::findCodePage(charset::guessCodePage(source).page);
  } else if (options.guessPage) {  // the first page that has a form for every character, else 437
    out.page = &charset::cp437Page();
    for (const charset::CodePage& page : charset::codePages())
      if (charset::fromUtf8(text, nullptr, page).unmappableCount == 0) {
        out.page = &page;
        break;
      }
  }
  const charset::CodePage& page = *out.page;
  if (out.utf8) {
    charset::FromUtf8 converted = charset::fromUtf8(text, options.standIns ? standIn : nullptr, page);
    if (!converted.error.empty()) {
      out.error = converted.error;
      return out;
    }
    for (const auto& u : converted.unmappable)
      out.unmappable.push_back({u.line, u.column,
                                unmappableMessage(u.character, page) +
                                    (options.standIns ? "; stands as \"" + standIn(u.character) + "\"" : "")});
    out.unmappableCount = converted.unmappableCount;
    bytes = std::move(converted.bytes);
    charset::FromUtf8 convertedTitle = charset::fromUtf8(title, options.standIns ? standIn : nullptr, page);
    if (!options.titleGiven && !convertedTitle.error.empty()) {
      convertedTitle.bytes.assign(title.begin(), title.end());  // a file name that is not UTF-8, as it is
    } else if (!convertedTitle.error.empty()) {
      out.error = "the title: " + convertedTitle.error.substr(convertedTitle.error.find(": ") + 2);
      out.titleError = true;
      return out;
    }
    if (options.titleGiven && convertedTitle.unmappableCount) {
      out.error = "the title: " + unmappableMessage(convertedTitle.unmappable.front().character, page);
      out.titleError = true;
      return out;
    }
    out.title.assign(convertedTitle.bytes.begin(), convertedTitle.bytes.end());
  } else {
    bytes.assign(source.begin(), source.end());
    out.title = std::string(title);
  }
  if (!options.titleGiven && out.title.size() > document::HeaderShownBytes)
    out.title.resize(document::HeaderShownBytes);  // a long file name is cut to the header row
  if (out.title.size() > document::HeaderShownBytes) {
    out.error = "title of " + std::to_string(out.title.size()) + " bytes is longer than the 80 the header row shows";
    out.titleError = true;
    return out;
  }
  if (options.tabStops) bytes = expandTabs(bytes, options.tabStops);
  if (options.plain) bytes = plainText(bytes);
  PreparedText prepared = prepareText(bytes, options.loneCrEndsLine);
  if (!prepared.error.empty()) {
    out.error = prepared.error;
    return out;
  }
  out.text = std::move(prepared.text);
  return out;
}

}  // namespace pack
