// What a terminal can do, as its terminfo entry says: the few strings, numbers and flags the
// frame writer and the console use, in a plain struct that tests can also fill by hand.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "terminal/key_strings.h"  // the key capabilities read

namespace terminal {

struct Capabilities {
  // Strings: empty when the entry lacks them; padding ($<n>) is left out, as no emulator needs it.
  std::string cup, home, cr;                 // absolute moves, carriage return
  std::string hpa, vpa, cub, cuf, cuu, cud;  // moves with a count or a position
  std::string cub1, cuf1, cuu1, cud1;        // one-step moves
  std::string csr, ind, ri, indn, rin;       // scroll region and scrolls
  std::string el, clear;                     // erase to the end of the line, the screen
  std::string sgr0, bold, blink, rev, smul, setaf, setab;
  std::string smacs, rmacs, acsc, enacs;                  // the line-drawing set: on, off, its letters, made ready
  std::string civis, cnorm;                               // cursor invisible, normal
  std::string tsl, fsl;                                   // to and from the status line, where the window title goes
  std::string u7;                                         // ask for the cursor position
  std::string kmous;                                      // what a mouse report starts with
  std::vector<std::pair<std::string, std::string>> keys;  // the key capabilities the entry has: name, string
  std::string rmkx, smam, rmir, sc, rc;  // keypad, wrap and insert modes, cursor save: put back after a command
  bool am = false, xenl = false, bce = false;
  int colors = 0, pairs = 0;
  bool xtermLike = false;   // TERM names an xterm: OSC 2 titles, the title stack and mouse reporting
  bool titleStack = false;  // the window title can be pushed and popped (CSI 22;0t, CSI 23;0t)
  // sc and rc are DEC's save and restore (ESC 7, ESC 8) on a terminal known to keep the colours and
  // renditions with the cursor, as the VT100 did: restoring it is a move and a change of pen at once.
  bool restoresPen = false;

  // The entry for `term` (null: $TERM). False, with the reason in `problem`, when there is no
  // entry or it cannot place the cursor.
  static bool load(const char* term, Capabilities& out, std::string& problem);
};

}  // namespace terminal
