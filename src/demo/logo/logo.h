#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/memory_plan.h"
#include "logo/logo_model.h"
#include "services/platform.h"

namespace demo {

// 3x3 coefficients in units of 1/32767, rows and columns 0 to 2.
using Matrix3 = std::array<std::array<std::int16_t, 3>, 3>;

struct CameraMatrix {
  Matrix3 k{};
  std::uint16_t distance = 0;  // view_distance when the matrix was built; added to the depth
};

// A column and row of RenderBuffer.
struct ScreenPoint {
  std::int16_t column = 0;
  std::int16_t row = 0;
  friend constexpr bool operator==(ScreenPoint, ScreenPoint) = default;
};

// The rows of RenderBuffer that the filler writes, 0 to 176, and its
// columns, 0 to 359.
inline constexpr std::uint16_t kFilledRows = 177;
inline constexpr std::uint16_t kFilledColumns = 360;

// Columns left to right - 1 of a RenderBuffer row; none when right is not
// past left.
struct ColumnRange {
  std::uint16_t left = 0;
  std::uint16_t right = 0;
};

// Where a frame drew into RenderBuffer: columns `columns` of rows top to
// bottom - 1, or anywhere in the area that clear_render_buffer clears.
struct DrawnArea {
  bool anywhere = false;
  std::uint16_t top = kFilledRows;
  std::uint16_t bottom = 0;
  ColumnRange columns{kFilledColumns, 0};
};

// A model's vertices one axis at a time, as the transform reads them in
// vector lanes; zero past the model's vertices.
struct VertexColumns {
  std::array<std::int16_t, kLogoVertexCapacity> x{};
  std::array<std::int16_t, kLogoVertexCapacity> y{};
  std::array<std::int16_t, kLogoVertexCapacity> z{};
};
[[nodiscard]] VertexColumns vertex_columns(const LogoModel& model);

// The logo renderer's whole state. The scene and shading values keep theirs
// for the run; start-up gives it its spin steps and shading values and, when
// shading is on, clears the fixed face colours. Everything under "per frame"
// is rebuilt by every render_logo before it is read, for the model's
// vertices and faces; the entries past its counts are never read.
struct LogoState {
  // The model drawn and its vertices in columns; use_logo_model changes both.
  const LogoModel* model = &logo_model();
  VertexColumns model_columns = vertex_columns(logo_model());

  // Scene: three object angles, two camera angles, 256 to a turn.
  std::uint8_t pitch = 0;  // about the x axis
  std::uint8_t roll = 64;  // about the z axis; the quarter turn undoes the camera's exchange of x and y
  std::uint8_t yaw = 0;    // about the y axis
  std::uint8_t pitch_step = 0;
  std::uint8_t roll_step = 0;
  std::uint8_t yaw_step = 0;
  std::uint8_t cam_tilt = 0;  // how far the camera is swung away from the -z axis
  std::uint8_t cam_turn = 0;  // turn of the camera's position about the z axis
  std::uint8_t cam_tilt_step = 0;
  std::uint8_t cam_turn_step = 0;
  std::uint16_t view_distance = 250;
  std::uint16_t distance_step = 0;  // added with 16-bit wrap-around
  std::int16_t perspective = 100;

  // Shading.
  Vec3 light_position{100, 100, 0};
  std::uint8_t shade_base = 0;    // colour of an unlit face
  std::uint16_t shade_range = 0;  // colour steps added for a face lit squarely
  // 0: the face is shaded; otherwise the colour the face is always drawn in.
  std::array<std::uint8_t, kLogoFaceCapacity> fixed_colours = logo_model().fixed_colours;

  // Per frame.
  Matrix3 object_matrix{};
  CameraMatrix camera{};
  Vec3 camera_position{};
  std::array<Vec3, kLogoVertexCapacity> world_vertices{};
  std::array<std::uint16_t, kLogoVertexCapacity> vertex_depth{};  // view depth + 1000
  std::array<ScreenPoint, kLogoVertexCapacity> screen_points{};
  std::array<Vec3, kLogoFaceCapacity> face_normals{};
  std::array<std::uint8_t, kLogoFaceCapacity> face_visible{};
  // The visible faces in ascending order, visible_count of them.
  std::array<std::uint16_t, kLogoFaceCapacity> visible_faces{};
  std::uint16_t visible_count = 0;
  // Only a visible face's colour is worked out: no other is ever drawn.
  std::array<std::uint8_t, kLogoFaceCapacity> face_colour{};
  std::array<std::uint16_t, kLogoFaceCapacity> face_depth{};
  // The visible faces farthest first, then the hidden ones in ascending order.
  std::array<std::uint16_t, kLogoFaceCapacity> draw_order{};

  // Band of rows: the extent filled in this frame and the last, and the band
  // that copy_logo_rows copies.
  std::uint16_t draw_top = 200;
  std::uint16_t draw_bottom = 0;
  std::uint16_t last_top = 200;
  std::uint16_t last_bottom = 0;
  std::uint16_t band_start = 0;
  std::uint16_t band_rows = 0;

  // What the clear and the band's copy need to touch: RenderBuffer's
  // cleared area holds 0 outside `drawn`, which at start-up is all of it
  // (the picture block lies there) and then what the frame drew; a row of
  // LogoFrame holds 0 outside its `shown` columns (RenderBuffer's
  // numbering), and LogoFrame starts cleared.
  DrawnArea drawn{true};
  std::array<ColumnRange, kFilledRows> shown{};
};

inline constexpr std::uint32_t kScreenBytes = 64'000;

// The three areas the logo writes: RenderBuffer (rows of 360 bytes, byte
// addresses taken modulo 65,536), LogoFrame and the Screen (rows of 320).
struct LogoMemory {
  std::span<std::uint8_t, kRenderBufferSize> render_buffer;
  std::span<std::uint8_t, kLogoFrameUsed> logo_frame;
  std::span<std::uint8_t, kScreenBytes> screen;
};

[[nodiscard]] LogoMemory logo_memory(machine::PhysicalMemory& memory, const MemoryPlan& plan);

// Draws `model` from now on, which must outlive `logo`, its faces in the
// model's fixed colours.
void use_logo_model(LogoState& logo, const LogoModel& model);
// Every face of the model shaded: its fixed colour cleared.
void shade_every_face(LogoState& logo);

// The logo step of a frame: turns the logo, views and projects it, decides
// the faces' visibility, colours and order, fills them into RenderBuffer and
// copies the changed band of rows into LogoFrame.
void render_logo(LogoState& logo, const LogoMemory& memory);
// Copies the band recorded by render_logo from LogoFrame to the Screen.
void copy_logo_rows(const LogoState& logo, const LogoMemory& memory);

}  // namespace demo
