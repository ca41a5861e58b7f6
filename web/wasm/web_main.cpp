// The WebAssembly viewer's exports: the page loads a document image, runs the viewer (which the
// asyncify pass lets suspend in its waits), delivers keys and reads the screen it draws.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "charset/code_page.h"
#include "document/appended.h"
#include "document/image.h"
#include "export/page_font.h"
#include "export/screen_export.h"
#include "viewer/viewer.h"
#include "web_console.h"
#include "web_files.h"

#define VIEWER_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

struct Session {
  std::unique_ptr<document::DocumentImage> doc;
  std::unique_ptr<web::WebConsole> console;
  std::unique_ptr<viewer::Viewer> viewer;
  web::WebFiles files;
  bool running = false;  // keys delivered before the viewer first runs are the page's script
  std::string text;      // the last string handed to the page
  const charset::CodePage* page = &charset::cp437Page();  // the one the page's image carries
  uint8_t font[256][16] = {};                             // its glyphs, for the canvas
};

Session session;

const std::string& handOut(std::string text) { return session.text = std::move(text); }

}  // namespace

VIEWER_EXPORT("viewer_alloc") void* viewerAlloc(size_t size) { return std::malloc(size); }
VIEWER_EXPORT("viewer_free") void viewerFree(void* p) { std::free(p); }

// Reads the image and the code page it carries; 0 when it is a document, else the length of the
// message at viewer_text().
VIEWER_EXPORT("viewer_load") size_t viewerLoad(const uint8_t* bytes, size_t length) {
  document::ReadResult read = document::readImage({bytes, length}, "the document");
  if (!read.image) return handOut(read.error).size();
  session.page = &charset::codePageOr437(document::codePageMark({bytes, length}).value_or(437));
  read.image->codePage = session.page->number;
  session.doc = std::make_unique<document::DocumentImage>(std::move(*read.image));
  for (int b = 0; b < 256; ++b)
    std::copy_n(exports::glyphRows(*session.page, static_cast<uint8_t>(b)), 16, session.font[b]);
  return 0;
}

// A fresh viewer on the loaded document; its commands never run in a page.
VIEWER_EXPORT("viewer_start") void viewerStart() {
  session.viewer.reset();
  session.running = false;
  session.console = std::make_unique<web::WebConsole>();
  session.viewer =
      std::make_unique<viewer::Viewer>(*session.console, *session.doc, viewer::Options{.commandsAllowed = false});
  session.viewer->files = &session.files;
}

// Runs the viewer to its end; returns early, to be called again, each time a wait suspends it.
VIEWER_EXPORT("viewer_run") void viewerRun() {
  session.running = true;
  session.viewer->run();
}

// A key queued before the viewer runs is one of the keys the page was made with (`--keys`),
// pressed as the viewer asks for it; one from the browser afterwards is the keyboard's.
VIEWER_EXPORT("viewer_key") void viewerKey(uint8_t character, uint8_t scan, uint32_t tick) {
  session.console->pushKey({character, scan}, tick, !session.running);
}

// The screen: 80x25 cells of character and attribute bytes, the cursor, the rows changed.
VIEWER_EXPORT("viewer_cells") const void* viewerCells() { return session.console->model().cells.data(); }
VIEWER_EXPORT("viewer_cursor") uint32_t viewerCursor() {
  const console::CursorPosition c = session.console->model().cursor;
  return static_cast<uint32_t>(c.row) << 8 | c.column;
}
VIEWER_EXPORT("viewer_take_dirty") uint32_t viewerTakeDirty() {
  console::ScreenModel* model = session.console->framebuffer();
  const uint32_t rows = model->dirtyRows;
  model->dirtyRows = 0;
  return rows;
}

VIEWER_EXPORT("viewer_font") const void* viewerFont() { return session.font; }

// Row 0 as UTF-8 with its blanks trimmed, for the page's title; its length, the text at viewer_text().
VIEWER_EXPORT("viewer_title") size_t viewerTitle() {
  const auto& row = session.console->model().cells[0];
  size_t first = 0, end = row.size();
  while (first < end && (row[first].character == ' ' || row[first].character == 0)) ++first;
  while (end > first && (row[end - 1].character == ' ' || row[end - 1].character == 0)) --end;
  std::string title;
  for (size_t i = first; i < end; ++i)
    charset::appendGlyph(title, row[i].character ? row[i].character : ' ', *session.page);
  return handOut(std::move(title)).size();
}

// The whole screen as UTF-8 text, a row a line, for the page's text beside its canvas.
VIEWER_EXPORT("viewer_screen_text") size_t viewerScreenText() {
  return handOut(exports::exportText(session.console->model(), *session.page)).size();
}

VIEWER_EXPORT("viewer_text") const char* viewerText() { return session.text.data(); }

// The byte whose glyph is the character on the document's code page, or -1.
VIEWER_EXPORT("viewer_byte_for") int viewerByteFor(uint32_t codePoint) {
  const auto b = charset::byteFor(*session.page, static_cast<char32_t>(codePoint));
  return b ? *b : -1;
}
