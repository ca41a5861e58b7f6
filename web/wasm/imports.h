// What the page gives the WebAssembly viewer: its clock, its two waits, and its ways out.
#pragma once

#include <cstddef>
#include <cstdint>

#define VIEWER_IMPORT(name) __attribute__((import_module("viewer"), import_name(name)))

extern "C" {
// Ticks since midnight, about 18.2 a second, by the page's clock.
VIEWER_IMPORT("ticks") uint32_t pageTicks();
// The only two calls that suspend: the page shows the screen, and the viewer sleeps until a key
// is delivered (arrivalTick < 0) or the clock reaches the tick (the first queued key's arrival).
VIEWER_IMPORT("wait_key") void pageWaitKey(int32_t arrivalTick);
VIEWER_IMPORT("wait_tick") void pageWaitTick(uint32_t tick);
VIEWER_IMPORT("bell") void pageBell();
VIEWER_IMPORT("ended") void pageEnded();
// A file the viewer wrote, offered as a download; a text for the printer, the print dialog.
VIEWER_IMPORT("download")
void pageDownload(const char* name, size_t nameLength, const uint8_t* bytes, size_t length);
VIEWER_IMPORT("print") void pagePrint(const char* text, size_t length);
}
