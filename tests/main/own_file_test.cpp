// A native program finds its own file without /proc/self/exe: the name the kernel ran, argv[0]
// as given or along PATH; a file that is another program, or none at all, is not taken for it.
#include "own_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "document/appended.h"
#include "image_writer.h"
#include "support/command_line.h"
#include "support/test_document.h"

namespace {

using viewer_main::findOwnFile;
using viewer_main::SelfNames;

TEST(OwnFile, TheMarkIsTheOneViewerPackLooksFor) {
  EXPECT_EQ(std::string(viewer_main::viewerProgramMark), document::viewerMark());
}

TEST(OwnFile, FoundByEveryNameItGoesBy) {
  testing_support::Scratch s;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  // This program with a document appended, as viewer-pack --native makes one, and this program alone.
  std::filesystem::copy_file(self, s.path("native"));
  const auto image = pack::buildImage("Own", pack::prepareText(std::vector<uint8_t>{'o', 'w', 'n', '\n'}).text);
  const auto trailer = document::makeTrailer(std::filesystem::file_size(s.path("native")), image.size());
  std::ofstream(s.path("native"), std::ios::binary | std::ios::app)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()))
      .write(reinterpret_cast<const char*>(trailer.data()), static_cast<std::streamsize>(trailer.size()));
  std::filesystem::create_symlink(self, s.path("plain"));
  std::ofstream(s.path("loader")) << "\x7f"
                                     "ELF another program "
                                  << document::viewerMark();  // the mark, elsewhere
  std::filesystem::permissions(s.path("loader"), std::filesystem::perms::owner_all);
  const std::string missing = s.path("no-proc/self/exe");

  struct Case {
    std::string label;
    SelfNames names;
    std::string found;  // the file taken for this program, empty for none
    bool image;
  };
  const std::vector<Case> cases = {
      {"/proc/self/exe", {"/proc/self/exe", "", "", ""}, self.string(), false},
      {"AT_EXECFN", {missing, s.path("native"), "", ""}, s.path("native"), true},
      {"through the loader", {s.path("loader"), s.path("native"), "", ""}, s.path("native"), true},
      {"argv[0] with a slash", {missing, "", s.path("native"), ""}, s.path("native"), true},
      {"argv[0] along PATH", {missing, "", "native", "/nowhere::" + s.dir.string()}, s.path("native"), true},
      {"a link along PATH, no document", {missing, "", "plain", s.dir.string()}, self.string(), false},
  };
  for (const Case& c : cases) {
    const viewer_main::OwnFile own = findOwnFile(c.names);
    EXPECT_EQ(own.error, "") << c.label;
    EXPECT_EQ(own.name, c.found) << c.label;
    EXPECT_EQ(own.image.has_value(), c.image) << c.label;
    if (own.image) {
      EXPECT_EQ(*own.image, image) << c.label;
    }
  }
  // No name leads to this program: said, never taken for the tour.
  const viewer_main::OwnFile none = findOwnFile({missing, s.path("loader"), "native", "/nowhere"});
  EXPECT_FALSE(none.image);
  EXPECT_TRUE(testing_support::oneCleanLine("viewer: " + none.error + "\n")) << none.error;
  EXPECT_EQ(none.error, "cannot find this program's own file to read its document (tried " + missing + ", " +
                            s.path("loader") + ")");
}

}  // namespace
