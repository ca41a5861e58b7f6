// Capabilities from the terminfo database through libtinfo; no curses screen is set up.
#include "terminal/capabilities.h"

#include <term.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// term.h names its capabilities as macros; these would clash with ordinary names here.
#undef bell
#undef lines
#undef columns

namespace terminal {

namespace {

// A string capability without its padding, or empty when the entry lacks it.
std::string text(const char* name) {
  const char* value = tigetstr(name);
  if (!value || value == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = value; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

bool flag(const char* name) { return tigetflag(name) > 0; }
int number(const char* name) { return std::max(0, tigetnum(name)); }

}  // namespace

bool Capabilities::load(const char* term, Capabilities& out, std::string& problem) {
  int error = 0;
  // fd -1: nothing is asked of the terminal; the size is taken elsewhere.
  if (setupterm(term, -1, &error) != 0 /* OK */) {
    // What setupterm leaves in `error` on failure: 1 the entry is a hard-copy terminal's, 0 there
    // is no entry (or only a generic one), -1 there is no database to look in.
    problem = error == 1   ? "is a hard-copy terminal"
              : error == 0 ? "has no terminfo entry, or only a generic one"
                           : "cannot be looked up: no terminfo database was found";
    if (cur_term) del_curterm(cur_term);  // a hard-copy entry is refused after it was read
    cur_term = nullptr;
    return false;
  }
  out = Capabilities{};
  out.cup = text("cup");
  out.home = text("home");
  out.cr = text("cr");
  out.hpa = text("hpa");
  out.vpa = text("vpa");
  out.cub = text("cub");
  out.cuf = text("cuf");
  out.cuu = text("cuu");
  out.cud = text("cud");
  out.cub1 = text("cub1");
  out.cuf1 = text("cuf1");
  out.cuu1 = text("cuu1");
  out.cud1 = text("cud1");
  out.csr = text("csr");
  out.ind = text("ind");
  out.ri = text("ri");
  out.indn = text("indn");
  out.rin = text("rin");
  out.el = text("el");
  out.clear = text("clear");
  out.sgr0 = text("sgr0");
  out.bold = text("bold");
  out.blink = text("blink");
  out.rev = text("rev");
  out.smul = text("smul");
  out.setaf = text("setaf");
  out.setab = text("setab");
  out.smacs = text("smacs");
  out.rmacs = text("rmacs");
  out.acsc = text("acsc");
  out.enacs = text("enacs");
  out.civis = text("civis");
  out.cnorm = text("cnorm");
  if (flag("hs")) {
    out.tsl = text("tsl");
    out.fsl = text("fsl");
  }
  out.u7 = text("u7");
  out.kmous = text("kmous");
  for (const TerminfoKey& key : terminfoKeys())
    if (std::string bytes = text(key.name); !bytes.empty()) out.keys.emplace_back(key.name, std::move(bytes));
  out.rmkx = text("rmkx");
  out.smam = text("smam");
  out.rmir = text("rmir");
  out.sc = text("sc");
  out.rc = text("rc");
  out.am = flag("am");
  out.xenl = flag("xenl");
  out.bce = flag("bce");
  out.colors = number("colors");
  out.pairs = number("pairs");
  const char* name = term ? term : std::getenv("TERM");
  out.xtermLike = name && std::strncmp(name, "xterm", 5) == 0;
  const bool multiplexer = name && (std::strncmp(name, "tmux", 4) == 0 || std::strncmp(name, "screen", 6) == 0);
  out.titleStack = out.xtermLike || (name && std::strncmp(name, "tmux", 4) == 0);
  // Other terminals' sc may be SCO's (CSI s), which keeps the position alone.
  out.restoresPen = (out.xtermLike || multiplexer) &&
                    out.sc ==
                        "\x1b"
                        "7" &&
                    out.rc ==
                        "\x1b"
                        "8";
  del_curterm(cur_term);
  cur_term = nullptr;
  if (out.cup.empty() || out.clear.empty()) {
    problem = "cannot place the cursor";
    return false;
  }
  return true;
}

}  // namespace terminal
