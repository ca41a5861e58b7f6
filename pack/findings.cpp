// What --check reports about a text, as text lines or as JSON Lines for editors and CI.
#include "findings.h"

#include <string_view>

#include "cli/json.h"
#include "cli/shown.h"
#include "markup_check.h"

namespace pack {

namespace {

constexpr std::string_view NotePrefix = "note: ";

// A JSON string of what the terminal would be shown: cli::shown already turns controls and
// stray bytes into visible text.
std::string jsonString(std::string_view raw) {
  std::string out;
  cli::appendJsonString(out, cli::shown(raw));
  return out;
}

}  // namespace

std::vector<Report> findingsOf(const std::string& file, const SourceText& text, bool plain,
                               const std::string& sizeError) {
  std::vector<Report> reports;
  for (const SourceFinding& u : text.unmappable) reports.push_back({file, u.line, u.column, false, u.message});
  if (text.unmappableCount > text.unmappable.size())
    reports.push_back({file, 0, 0, false,
                       "and " + std::to_string(text.unmappableCount - text.unmappable.size()) +
                           " more characters with no code page " + std::to_string(text.page->number) + " form"});
  if (!plain)
    for (const Finding& f : checkMarkup(text.text))
      reports.push_back({file, static_cast<size_t>(f.line), static_cast<size_t>(f.column), f.note, f.message});
  if (!sizeError.empty()) reports.push_back({file, 1, 1, false, sizeError});
  return reports;
}

bool anyFault(const std::vector<Report>& reports) {
  for (const Report& r : reports)
    if (!r.note) return true;
  return false;
}

std::string asText(const std::vector<Report>& reports) {
  std::string out;
  for (const Report& r : reports) {
    out += r.file;
    if (r.line) out += ":" + std::to_string(r.line) + ":" + std::to_string(r.column);
    out += ": " + r.message + "\n";
  }
  return out;
}

std::string asJsonLines(const std::vector<Report>& reports) {
  std::string out;
  for (const Report& r : reports) {
    // The severity field says what the text form's "note: " prefix says.
    std::string_view message = r.message;
    if (r.note && message.substr(0, NotePrefix.size()) == NotePrefix) message.remove_prefix(NotePrefix.size());
    const std::string line = r.line ? std::to_string(r.line) : "null";
    const std::string column = r.line ? std::to_string(r.column) : "null";
    out += "{\"file\":" + jsonString(r.file) + ",\"line\":" + line + ",\"column\":" + column + ",\"severity\":\"" +
           (r.note ? "note" : "error") + "\",\"message\":" + jsonString(message) + "}\n";
  }
  return out;
}

}  // namespace pack
