// Reading a directive: out of the inline path, as directives are rare and their arguments long.
#include "markup/markup.h"

namespace markup {

Directive readDirective(Text text, uint32_t slash) {
  Directive d{};
  uint32_t p = slash + 1;
  d.selector = text.at(p++);
  if (d.selector == 'H' || d.selector == 'F' || d.selector == 'X')
    d.braced = text.at(p++) == '{';
  else
    d.braced = d.selector == '{';
  if (d.braced) {  // the bytes up to the first '}' or CR, that terminator consumed and not kept
    d.argument = p;
    uint8_t b;
    while ((b = text.at(p++)) != '}' && b != CR) ++d.length;
    d.closed = b == '}';
  }
  d.end = p;
  return d;
}

}  // namespace markup
