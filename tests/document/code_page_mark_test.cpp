// The code page mark after an image: what a program or a page carries, and what older readers skip.
#include <gtest/gtest.h>

#include "document/appended.h"
#include "document/image.h"
#include "image_writer.h"

namespace {

std::vector<uint8_t> anImage() {
  const std::string text = "one\r\ntwo\r\n";
  return pack::buildImage("Title", std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(CodePageMark, FollowsTheImageAndOnlyThere) {
  const std::vector<uint8_t> image = anImage();
  EXPECT_EQ(document::withCodePageMark(image, 437), image);  // 437 needs none: old files are 437
  EXPECT_EQ(document::codePageMark(image), std::nullopt);
  const std::vector<uint8_t> marked = document::withCodePageMark(image, 866);
  ASSERT_EQ(marked.size(), image.size() + document::CodePageMarkSize);
  EXPECT_EQ(document::codePageMark(marked), 866);
  // A reader that knows nothing of the mark reads the same document.
  const auto plain = document::readImage(image, "plain"), read = document::readImage(marked, "marked");
  ASSERT_TRUE(plain.image && read.image) << read.error;
  EXPECT_EQ(read.image->text, plain.image->text);
  EXPECT_EQ(read.image->headerBuffer, plain.image->headerBuffer);

  std::vector<uint8_t> longer = marked;
  longer.push_back(0);
  std::vector<uint8_t> padded = image;
  padded.resize(image.size() + 512);  // archive padding after a DOS image
  std::vector<uint8_t> otherMagic = marked;
  otherMagic[image.size()] = 'X';
  for (const auto& bytes : {longer, padded, otherMagic, std::vector<uint8_t>(marked.begin(), marked.end() - 1),
                            std::vector<uint8_t>(marked.end() - 8, marked.end()), std::vector<uint8_t>{}})
    EXPECT_EQ(document::codePageMark(bytes), std::nullopt) << bytes.size();
}

}  // namespace
