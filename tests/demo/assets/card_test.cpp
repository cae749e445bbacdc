#include "assets/card.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "card_fixture.h"
#include "shell/closing.h"
#include "shell/start_up.h"
#include "shell/subsystems.h"
#include "support/temp_data_file.h"
#include "support/test_machine.h"
#include "text/text.h"

namespace {

namespace card = demo::card_layout;

// The start-up steps up to the card on a PC whose DOS finds `file`.
struct CardRun {
  explicit CardRun(const std::vector<std::uint8_t>& file_bytes, std::uint8_t shading_on = 0)
      : file(file_bytes), machine("", 100'000, file.lookup()), program(machine.platform), parts(program) {
    program.memory = demo::lay_out_memory(machine::memory_map::kProgramSegment,
                                          machine::memory_map::kConventionalMemoryEnd);
    program.settings.shading_on = shading_on;
    demo::give_logo_its_starting_values(program.logo, shading_on);
    parts.load_picture();
    parts.text_init();
    parts.load_card();
  }

  [[nodiscard]] bool runs_as_without_a_card() const {
    return program.card.sections == 0 && program.text.lines == demo::kLineTable &&
           program.logo.model == &demo::logo_model() && demo::credits_text(program) == demo::kCreditsText;
  }

  test::TempDataFile file;
  test::TestMachine machine;
  demo::Program program;
  demo::Subsystems parts;
};

TEST(LoadCardTest, TakesTheLinesTheCreditsAndTheLogoOfTheCardItWasWritten) {
  const content::CardContent written = test::whole_card();
  CardRun run(test::data_file_with_card(content::card_block(written)));
  const demo::Program& program = run.program;
  for (std::size_t i = 0; i < demo::kLineCount; ++i) {
    const auto& line = (*written.lines)[i];
    EXPECT_EQ(program.text.lines[i], std::string_view(line.data(), line.size())) << "line " << i;
  }
  EXPECT_EQ(demo::credits_text(program), *written.credits);
  const demo::LogoModel& model = *program.logo.model;
  ASSERT_EQ(&model, &program.card.logo);
  const test::HoleModel o = test::letters_with_holes();
  ASSERT_EQ(model.vertex_count, o.model.vertex_count);
  ASSERT_EQ(model.face_count, o.model.face_count);
  EXPECT_EQ(model.vertices, o.model.vertices);
  EXPECT_EQ(model.faces, o.model.faces);
  EXPECT_EQ(model.face_sizes, o.model.face_sizes);
  EXPECT_EQ(model.fixed_colours, o.model.fixed_colours);
  for (std::size_t l = 0; l < demo::kLogoLetterCount; ++l) {
    EXPECT_EQ(program.card.letters[l].first_face, o.letters[l].first_face);
    EXPECT_EQ(program.card.letters[l].face_count, o.letters[l].face_count);
    EXPECT_EQ(program.card.letters[l].cap_colour, o.letters[l].cap_colour);
  }
  EXPECT_EQ(program.logo.fixed_colours[0], 67) << "shading off: the card's own colours";
  EXPECT_EQ(program.logo.model_columns.x[16], o.model.vertices[16].x) << "the transform's columns follow";
}

// The text's next line comes from the card's table.
TEST(LoadCardTest, TheNextLineDrawnIsTheCardsFirst) {
  CardRun run(test::data_file_with_card(content::card_block(test::whole_card())));
  demo::Program& program = run.program;
  demo::render_next_line(program.text, run.machine.platform, program.memory);
  const auto drawn = demo::text_line_buffer(run.machine.platform, program.memory);
  const std::vector<std::uint8_t> card_line(drawn.begin(), drawn.end());

  std::fill(drawn.begin(), drawn.end(), program.text.text_base_colour);
  demo::draw_text_line(program.text, run.machine.platform, program.memory, "\x01     CARD LINE 00   ", 0);
  EXPECT_TRUE(std::equal(card_line.begin(), card_line.end(), drawn.begin()));
  std::fill(drawn.begin(), drawn.end(), program.text.text_base_colour);
  demo::draw_text_line(program.text, run.machine.platform, program.memory, demo::kLineTable[0], 0);
  EXPECT_FALSE(std::equal(card_line.begin(), card_line.end(), drawn.begin())) << "not our own first line";
}

// The whole demo on the card's data file: the credits screen prints the
// card's credits.
TEST(LoadCardTest, TheWholeDemoShowsTheCardsLineAndPrintsItsCredits) {
  const test::TempDataFile file(test::data_file_with_card(content::card_block(test::whole_card())));
  test::TestMachine machine("n y space@100 x@110 esc", 100'000, file.lookup());
  EXPECT_EQ(demo::run_demo(machine.platform), 0);
  EXPECT_NE(machine.console.find("\r\nA card for Grandma Frostwhisker\r\nfrom Nib the Elf"),
            std::string::npos)
      << machine.console;
  EXPECT_EQ(machine.console.find("KYP  Christmas Demo"), std::string::npos)
      << "our own credits are not printed";
}

TEST(LoadCardTest, WithShadingOnEveryFaceOfTheCardsLogoIsShaded) {
  CardRun run(test::data_file_with_card(content::card_block(test::whole_card())), 1);
  const auto faces = std::span(run.program.logo.fixed_colours).first(run.program.card.logo.face_count);
  EXPECT_TRUE(std::all_of(faces.begin(), faces.end(), [](auto c) { return c == 0; }));
}

TEST(LoadCardTest, ACardOfOnlyCreditsLeavesTheLinesAndTheLogo) {
  content::CardContent only_credits;
  only_credits.credits = "Hello from Pim Snowdrift$";
  CardRun run(test::data_file_with_card(content::card_block(only_credits)));
  EXPECT_EQ(demo::credits_text(run.program), "Hello from Pim Snowdrift$");
  EXPECT_EQ(run.program.text.lines, demo::kLineTable);
  EXPECT_EQ(run.program.logo.model, &demo::logo_model());
}

TEST(LoadCardTest, OurOwnDataFileIsNotOpenedAgain) {
  test::TestMachine machine("", 100'000);
  demo::Program program(machine.platform);
  demo::Subsystems parts(program);
  program.memory =
      demo::lay_out_memory(machine::memory_map::kProgramSegment, machine::memory_map::kConventionalMemoryEnd);
  parts.load_picture();
  const auto before = machine.pc.now();
  parts.load_card();
  EXPECT_EQ(machine.pc.now(), before) << "no DOS call, so no time taken: the golden runs stay as they were";
  EXPECT_EQ(program.card.sections, 0);
}

// Where the whole card's sections begin: the lines at 10, the credits'
// length at 1,060, the logo behind the credits.
struct CardOffsets {
  std::size_t credits_length = card::kCardHeaderSize + card::kCardLineCount * card::kCardLineBytes;
  std::size_t logo = 0;
  std::size_t vertex_count = 0;
  std::size_t face_count = 0;
  std::size_t corners = 0;  // eight bytes a face
  std::size_t sizes = 0;
};

CardOffsets offsets(const std::vector<std::uint8_t>& part) {
  CardOffsets at;
  at.logo = at.credits_length + 2 + (part[at.credits_length] | part[at.credits_length + 1] << 8);
  at.vertex_count = at.logo;
  at.face_count = at.logo + 2;
  const std::size_t vertices = part[at.vertex_count] | part[at.vertex_count + 1] << 8;
  const std::size_t faces = part[at.face_count] | part[at.face_count + 1] << 8;
  at.corners = at.logo + 4 + vertices * 6;
  at.sizes = at.corners + faces * 8;
  return at;
}

void put_u16(std::vector<std::uint8_t>& part, std::size_t at, std::uint32_t value) {
  part[at] = static_cast<std::uint8_t>(value & 0xFF);
  part[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

struct BrokenCard {
  const char* what;
  std::function<void(std::vector<std::uint8_t>&)> breaks;
  const char* problem;
};

// Each broken part is refused whole, by read_card and by the demo that
// finds it in its data file.
TEST(BrokenCardTest, IsNotTakenAtAll) {
  const BrokenCard cases[] = {
      BrokenCard{"a wrong tag", [](auto& part) { part[0] = 'k'; }, "no KYPCARD tag"},
      BrokenCard{"version 2", [](auto& part) { part[7] = 2; }, "no KYPCARD tag of version 1"},
      BrokenCard{"an unknown section", [](auto& part) { part[8] |= 8; }, "a section it cannot have"},
      BrokenCard{"cut inside the header", [](auto& part) { part.resize(9); }, "shorter than its header"},
      BrokenCard{"cut inside the logo", [](auto& part) { part.resize(part.size() - 1); },
                 "logo is cut short"},
      BrokenCard{
          "a vertex count over the capacity",
          [](auto& part) { put_u16(part, offsets(part).vertex_count, card::kCardLogoVertexCapacity + 1u); },
          "more vertices or faces"},
      BrokenCard{"a face index beyond the vertex count",
                 [](auto& part) { put_u16(part, offsets(part).corners + 8 * 5 + 2, 48); },
                 "names a vertex it does not have"},
      BrokenCard{"a face of 5 corners", [](auto& part) { part[offsets(part).sizes + 7] = 5; },
                 "other than 3 or 4 corners"},
      BrokenCard{"a vertex too far out", [](auto& part) { put_u16(part, offsets(part).logo + 4, 0x8000); },
                 "too far out"},
      BrokenCard{"letters that leave faces out", [](auto& part) { put_u16(part, part.size() - 4, 15); },
                 "do not take the whole logo"},
      BrokenCard{"credits longer than the part",
                 [](auto& part) { put_u16(part, offsets(part).credits_length, 5000); },
                 "credits are empty or too long"},
      BrokenCard{"credits running past the end of the part",
                 [](auto& part) {
                   const std::size_t at = offsets(part).credits_length;
                   const std::size_t to_end = part.size() - at - 2;
                   put_u16(part, at, static_cast<std::uint32_t>(to_end + 1));
                 },
                 "credits are cut short"},
      BrokenCard{"credits without the final \"$\"", [](auto& part) { part[offsets(part).logo - 1] = '.'; },
                 "do not end in"},
  };
  for (const BrokenCard& broken : cases) {
    SCOPED_TRACE(broken.what);
    std::vector<std::uint8_t> part = content::card_block(test::whole_card());
    broken.breaks(part);
    demo::CardState card;
    const char* problem = demo::read_card(part, card);
    ASSERT_NE(problem, nullptr);
    EXPECT_NE(std::string(problem).find(broken.problem), std::string::npos) << problem;
    EXPECT_EQ(card.sections, 0);
    EXPECT_EQ(card.logo.vertex_count, 0) << "nothing taken, not even the sections before the fault";
    EXPECT_EQ(card.lines[0][1], '\0');

    // The whole data file, built as a good card and broken afterwards.
    std::vector<std::uint8_t> file = test::data_file_with_card(content::card_block(test::whole_card()));
    file.resize(card::kCardPosition);
    file.insert(file.end(), part.begin(), part.end());
    CardRun run(file);
    EXPECT_TRUE(run.runs_as_without_a_card());
  }
}

}  // namespace
