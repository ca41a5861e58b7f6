/* The read-only data no viewing session reads (the web page with its WebAssembly, the PNG
   export's font, the DOS viewer viewer-pack writes, the site's page), after the rest, so that
   the pages start-up maps hold the data it reads. */
SECTIONS
{
  .rodata.cold :
  {
    *libviewer_web.a:*(.rodata .rodata.*)
    *libviewer_font.a:*(.rodata .rodata.*)
    *libviewer_png.a:*(.rodata .rodata.*)
    *libviewer_dos_code.a:*(.rodata .rodata.*)
    *libviewer_main.a:site*.o(.rodata .rodata.*)
  }
}
INSERT AFTER .rodata;
