// viewer-pack's whole command line on arguments and files of every type: nothing crashes, the
// status is 0, 1 or 2, messages carry no raw control byte, and the input is never overwritten.
#include "command_line_fuzz.h"
#include "pack_main.h"
#include "support/test_document.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  command_line_fuzz::makeScratch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const command_line_fuzz::InScratch in;
  const std::vector<std::string> args = command_line_fuzz::argumentsFrom(data, size);
  const std::string content(reinterpret_cast<const char*>(data), size);
  command_line_fuzz::writeInputs(content);
  const testing_support::Ran ran = testing_support::runMain(pack::packMain, args, content);
  command_line_fuzz::check(ran);
  if (!testing_support::noControlBytes(ran.out)) std::abort();  // --check's report is escaped too
  // Only an -o that names them may change these two: never their use as the input or the viewer.
  auto named = [&](const char* name) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == "-o" && (args[i + 1] == name || (std::string(name) == "regular" && args[i + 1] == "link")))
        return true;
    return false;
  };
  if (!named("regular") && testing_support::readAll("regular") != content) std::abort();
  if (!named("viewerprog") && testing_support::readAll("viewerprog") != command_line_fuzz::pretendViewer())
    std::abort();
  return 0;
}
