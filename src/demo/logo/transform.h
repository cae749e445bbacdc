#pragma once

#include "logo/logo.h"

namespace demo {

// The object rotation from pitch, roll and yaw: up to rounding, 32767 times
// Rx(pitch) * Rz(-roll) * Ry(yaw) applied to column vectors.
void build_object_matrix(LogoState& logo);
[[nodiscard]] Vec3 apply_object_matrix(const Matrix3& e, Vec3 point);

// The camera on a sphere of radius view_distance around the origin, looking
// at it; fills the camera matrix and the eye point.
void build_camera(LogoState& logo);
// World point to view coordinates; z is the depth along the line of sight.
[[nodiscard]] Vec3 apply_camera(const CameraMatrix& camera, Vec3 point);

// view_distance += distance_step, then held within 220 to 10000; reaching a
// limit from beyond it stops the step.
void update_distance(LogoState& logo);

// Perspective projection of a view point into RenderBuffer, centred on
// column 180 and row 91; columns are widened by 6/5.
[[nodiscard]] ScreenPoint project(Vec3 view, std::int16_t perspective);

// Rotates, views and projects every vertex of the model.
void transform_vertices(LogoState& logo);

}  // namespace demo
