// Screenshots: GL rows run bottom to top, the PNG must come out upright.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdio>
#include <filesystem>

#include "engine/backends/ImageIo.h"

TEST(ImageIo, PngIsWrittenTopRowFirstAndBadInputFails) {
  // 2x2: bottom row red, top row blue, as glReadPixels would hand them over.
  const std::vector<uint8_t> px = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  const std::string path = (std::filesystem::temp_directory_path() / "zem_imageio_test.png").string();
  ASSERT_TRUE(engine::WritePngBottomUp(path, 2, 2, px));
  int w = 0, h = 0, n = 0;
  stbi_uc* back = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(back[2], 255);  // first row of the file: blue
  EXPECT_EQ(back[0], 0);
  EXPECT_EQ(back[8], 255);  // second row: red
  stbi_image_free(back);
  std::remove(path.c_str());
  EXPECT_FALSE(engine::WritePngBottomUp(path, 4, 4, px));  // too few pixels
  EXPECT_FALSE(engine::WritePngBottomUp("/nonexistent-dir/x.png", 2, 2, px));
}
