// The viewer's whole command line on arguments and files of every type: nothing crashes or
// hangs, the status is 0, 1 or 2, and every error is one line with no raw control byte.
#include <algorithm>

#include "command_line_fuzz.h"
#include "viewer_main.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  command_line_fuzz::makeScratch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const command_line_fuzz::InScratch in;
  const std::vector<std::string> args = command_line_fuzz::argumentsFrom(data, size);
  const std::string content(reinterpret_cast<const char*>(data), size);
  command_line_fuzz::writeInputs(content);
  // Standard output is a memory file, never a terminal: the full-screen view writes the text.
  const testing_support::Ran ran = testing_support::runMain(viewer_main::viewerMain, args, content);
  command_line_fuzz::check(ran);
  // --export site goes on past a failed input and says each at the end, a line each; --info
  // says why a file is not a document in that file's record on standard output, and nothing else.
  // (Whether an argument is an option depends on its place, so the output tells the mode.)
  const bool site = std::find(args.begin(), args.end(), "site") != args.end();
  const bool records = ran.err.empty() && ran.out.starts_with("{\"file\":");
  if (ran.status == 1 && !site && !records && !testing_support::oneCleanLine(ran.err)) std::abort();
  return 0;
}
