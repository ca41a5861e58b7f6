// The T command: the whole text block, byte for byte, to a file or a printer.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "charset/code_page.h"
#include "document/image.h"
#include "frame/screen.h"
#include "input/field_editor.h"
#include "output/posix_files.h"
#include "vocabulary/file_id.h"

namespace output {

// Writes the text to `name` as the PC did, printer names going to the spooler; false when
// the name was refused or not every byte could be written. A name for one of `untouchable` (the
// file being shown) or for the running program's own file is refused. The spooler's wait ends
// when `stopWaiting` says so; it gets the text as UTF-8, each byte its glyph on the page.
bool writeText(std::span<const uint8_t> text, const std::string& name, Files& files,
               std::span<const vocab::FileId> untouchable = {}, const StopWaiting& stopWaiting = {},
               const charset::CodePage& page = charset::cp437Page());

// The prompt on rows 2-5, the name in the field at row 5 column 9, then the write.
void writeDocument(frame::Screen& screen, console::Console& keyboard, const document::DocumentImage& doc,
                   uint8_t textAttribute, input::InputField& outputNameField, uint8_t& insertMode,
                   Files& files = systemFiles(), std::span<const vocab::FileId> untouchable = {});

}  // namespace output
