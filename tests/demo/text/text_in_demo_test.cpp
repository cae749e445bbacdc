#include <gtest/gtest.h>

#include <algorithm>

#include "assets/data_file_layout.h"
#include "blocks/data_file.h"
#include "devices/memory_map.h"
#include "format/file_bytes.h"
#include "shell/start_up.h"
#include "support/temp_data_file.h"
#include "support/test_machine.h"

namespace {

std::span<const std::uint8_t> text_area(test::TestMachine& machine) {
  return machine.pc.memory.span(machine::memory_map::kGraphicsMemory + 57'600, 6400);
}

TEST(TextInDemoTest, WithoutTheDataFileTheDemoEndsWithTheFileErrorOnTheGraphicsScreen) {
  test::TestMachine machine("n n", 1000, test::no_data_file());
  EXPECT_EQ(demo::run_demo(machine.platform), 1);
  EXPECT_TRUE(machine.console.ends_with("File Error.  Program Aborted.\r\n")) << machine.console;
  EXPECT_EQ(machine.pc.vga.mode(), machine::Vga::kGraphicsMode);
}

TEST(TextInDemoTest, TheFirstLineAppearsInTheTextAreaOnly) {
  test::TestMachine machine("n n", /*frame_limit=*/80);
  EXPECT_THROW(demo::run_demo(machine.platform), machine::RunStopped);
  const auto area = text_area(machine);
  EXPECT_GT(std::count_if(area.begin(), area.end(), [](auto c) { return c > 176; }), 500) << "glyph pixels";
  EXPECT_TRUE(std::all_of(area.begin(), area.end(), [](auto c) { return c >= 176 && c <= 247; }));
}

// Files that are not the demo's: whatever they hold, the demo neither
// crashes nor reads or writes outside its areas (the sanitizer build checks
// the host side of that); a font too large for the glyph store, or a file
// that ends before the palette does, is refused with the file error.
TEST(TextInDemoTest, BadDataFilesDoNotBreakTheDemo) {
  namespace layout = demo::data_file;
  const auto demo = content::read_file(KYPSNOW_TEST_DATA_FILE);
  auto bright = demo;  // palette values above 63
  std::fill_n(bright.begin() + layout::kPaletteBlockPosition, layout::kPaletteSize, std::uint8_t{0xFF});
  std::vector<std::uint8_t> truncated(demo.begin(), demo.begin() + layout::kFontBlockPosition + 2000);
  auto tall = demo;  // a font taller and wider than the text area
  tall[layout::kFontBlockPosition + 6] = 100;
  tall[layout::kFontBlockPosition + 7] = 100;
  tall[layout::kFontBlockPosition + 8] = 3;
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool refused;
  } cases[] = {
      {"zeros", std::vector<std::uint8_t>(80'000, 0), false},
      {"ones", std::vector<std::uint8_t>(80'000, 0xFF), true},
      {"bright palette", bright, false},
      {"truncated", truncated, true},
      {"tall font", tall, false},
  };
  for (const auto& c : cases) {
    test::TempDataFile file(c.bytes);
    test::TestMachine machine("n n", /*frame_limit=*/200, file.lookup());
    if (c.refused) {
      EXPECT_EQ(demo::run_demo(machine.platform), demo::kFileErrorExitCode) << c.what;
      EXPECT_NE(machine.console.find("File Error.  Program Aborted."), std::string::npos) << c.what;
    } else {
      EXPECT_THROW(demo::run_demo(machine.platform), machine::RunStopped)
          << c.what << " runs to the frame limit";
    }
  }
}

}  // namespace
