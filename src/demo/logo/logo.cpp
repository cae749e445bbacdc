#include "logo/logo.h"

#include <algorithm>

#include "logo/compose.h"
#include "logo/faces.h"
#include "logo/raster.h"
#include "logo/transform.h"
#include "services/platform.h"

namespace demo {

LogoMemory logo_memory(machine::PhysicalMemory& memory, const MemoryPlan& plan) {
  return {memory.span(plan.render_buffer.address, kRenderBufferSize).first<kRenderBufferSize>(),
          memory.span(plan.logo_frame.address, kLogoFrameUsed).first<kLogoFrameUsed>(),
          memory.span(machine::memory_map::kGraphicsMemory, kScreenBytes).first<kScreenBytes>()};
}

namespace {

void advance_angles(LogoState& logo) {
  logo.pitch = static_cast<std::uint8_t>(logo.pitch + logo.pitch_step);
  logo.roll = static_cast<std::uint8_t>(logo.roll + logo.roll_step);
  logo.yaw = static_cast<std::uint8_t>(logo.yaw + logo.yaw_step);
  logo.cam_tilt = static_cast<std::uint8_t>(logo.cam_tilt + logo.cam_tilt_step);
  logo.cam_turn = static_cast<std::uint8_t>(logo.cam_turn + logo.cam_turn_step);
}

}  // namespace

VertexColumns vertex_columns(const LogoModel& model) {
  VertexColumns columns;
  for (std::size_t i = 0; i < model.vertex_count; ++i) {
    columns.x[i] = model.vertices[i].x;
    columns.y[i] = model.vertices[i].y;
    columns.z[i] = model.vertices[i].z;
  }
  return columns;
}

void use_logo_model(LogoState& logo, const LogoModel& model) {
  logo.model = &model;
  logo.model_columns = vertex_columns(model);
  std::copy_n(model.fixed_colours.begin(), model.face_count, logo.fixed_colours.begin());
}

void shade_every_face(LogoState& logo) {
  std::fill_n(logo.fixed_colours.begin(), logo.model->face_count, std::uint8_t{0});
}

// The new distance takes effect in the next frame's camera.
void render_logo(LogoState& logo, const LogoMemory& memory) {
  advance_angles(logo);
  build_object_matrix(logo);
  build_camera(logo);
  update_distance(logo);
  transform_vertices(logo);
  clear_drawn_area(logo, memory);
  compute_normals(logo);
  cull_faces(logo);
  shade_faces(logo);
  sort_faces(logo);
  draw_faces(logo, memory);
  compose_band(logo, memory);
}

}  // namespace demo
