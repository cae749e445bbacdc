#include "logo/transform.h"

#include "logo/trig.h"

namespace demo {

namespace {

constexpr std::uint16_t kNearestDistance = 220;
constexpr std::uint16_t kFarthestDistance = 10'000;
constexpr std::uint16_t kDepthBias = 1000;
constexpr std::int32_t kCentreColumn = 180;
constexpr std::int32_t kCentreRow = 91;

std::int16_t m(std::int16_t p, std::int16_t q) { return scaled_mul(p, q); }

// Sums and negations of 16-bit values wrap as the 16-bit registers do.
std::int16_t add16(std::int32_t a, std::int32_t b) { return static_cast<std::int16_t>(a + b); }
std::int16_t neg16(std::int32_t a) { return static_cast<std::int16_t>(-a); }

std::int16_t row_times(const std::array<std::int16_t, 3>& row, Vec3 p) {
  return add16(add16(m(row[0], p.x), m(row[1], p.y)), m(row[2], p.z));
}

}  // namespace

void build_object_matrix(LogoState& logo) {
  const std::int16_t sp = sine(logo.pitch);
  const std::int16_t cp = cosine(logo.pitch);
  const std::int16_t sr = sine(logo.roll);
  const std::int16_t cr = cosine(logo.roll);
  const std::int16_t sy = sine(logo.yaw);
  const std::int16_t cy = cosine(logo.yaw);
  Matrix3& e = logo.object_matrix;
  e[0] = {m(cr, cy), sr, m(sy, cr)};
  e[1] = {add16(m(sy, sp), -m(m(sr, cy), cp)), m(cr, cp), add16(neg16(m(m(sr, sy), cp)), -m(cy, sp))};
  e[2] = {add16(neg16(m(m(sr, cy), sp)), -m(sy, cp)), m(cr, sp), add16(m(cy, cp), -m(m(sr, sy), sp))};
}

Vec3 apply_object_matrix(const Matrix3& e, Vec3 point) {
  return {row_times(e[0], point), row_times(e[1], point), row_times(e[2], point)};
}

void build_camera(LogoState& logo) {
  const std::int16_t st = sine(logo.cam_tilt);
  const std::int16_t ct = cosine(logo.cam_tilt);
  const std::int16_t su = sine(logo.cam_turn);
  const std::int16_t cu = cosine(logo.cam_turn);
  const auto d = static_cast<std::int16_t>(logo.view_distance);
  Matrix3& k = logo.camera.k;
  k[0] = {su, neg16(cu), 0};
  k[1] = {neg16(m(cu, ct)), neg16(m(su, ct)), neg16(st)};
  k[2] = {neg16(m(st, cu)), neg16(m(su, st)), ct};
  logo.camera.distance = logo.view_distance;
  logo.camera_position = {m(m(st, d), cu), m(m(st, d), su), neg16(m(ct, d))};
}

Vec3 apply_camera(const CameraMatrix& camera, Vec3 point) {
  const Matrix3& k = camera.k;
  return {add16(m(k[0][0], point.x), m(k[0][1], point.y)), row_times(k[1], point),
          add16(row_times(k[2], point), camera.distance)};
}

void update_distance(LogoState& logo) {
  logo.view_distance = static_cast<std::uint16_t>(logo.view_distance + logo.distance_step);
  if (logo.view_distance < kNearestDistance) {
    logo.view_distance = kNearestDistance;
    logo.distance_step = 0;
  }
  if (logo.view_distance > kFarthestDistance) {
    logo.view_distance = kFarthestDistance;
    logo.distance_step = 0;
  }
}

// n / d truncated toward zero, for any 32-bit n and a 16-bit d other than
// 0, through the double quotient, which the vertex loop divides two lanes
// at a time where integer divisions go one by one. The double quotient is
// exact when d divides n; otherwise n / d lies at least 1 / |d| >= 2^-16
// from every integer, and the rounding moves it by at most |n / d| * 2^-53
// < 2^-22, so truncating it gives the integer quotient.
std::int32_t truncated_quotient(std::int32_t n, std::int16_t d) {
  return static_cast<std::int32_t>(static_cast<double>(n) / static_cast<double>(d));
}

// The model lies within about 140 units of its origin and the distance never
// falls below 220, so the depth z is at least about 80 and the quotients are
// small.
ScreenPoint project(Vec3 view, std::int16_t perspective) {
  const std::int32_t q = truncated_quotient(std::int32_t{view.x} * perspective, view.z);
  const std::int32_t column = (q * 6) / 5 + kCentreColumn;
  const std::int32_t row = truncated_quotient(std::int32_t{view.y} * perspective, view.z) + kCentreRow;
  return {static_cast<std::int16_t>(column), static_cast<std::int16_t>(row)};
}

namespace {

// Coordinates of many points, one array per axis, so that each step below
// is a plain loop over 16-bit lanes that the optimiser turns into vector
// instructions. A step runs over the model's vertices rounded up to a
// multiple of eight lanes; the lanes past the vertices hold whatever the
// model's columns hold there (0) and are never read.
constexpr std::size_t kLanes = kLogoVertexCapacity;
static_assert(kLanes % 8 == 0, "the vertex capacity fills whole vector registers");

struct PointColumns {
  std::array<std::int16_t, kLanes> x;
  std::array<std::int16_t, kLanes> y;
  std::array<std::int16_t, kLanes> z;
};

std::size_t lanes_for(std::size_t vertex_count) { return (vertex_count + 7) / 8 * 8; }

// Every lane of `p` through `step`; inlined, the loop stays a vector loop.
template <typename Point, typename Step>
void each_point(std::size_t lanes, Point p, PointColumns& out, Step step) {
  for (std::size_t i = 0; i < lanes; ++i) {
    const Vec3 moved = step(p(i));
    out.x[i] = moved.x;
    out.y[i] = moved.y;
    out.z[i] = moved.z;
  }
}

}  // namespace

void transform_vertices(LogoState& logo) {
  const LogoModel& model = *logo.model;
  const std::size_t lanes = lanes_for(model.vertex_count);
  PointColumns world;
  const VertexColumns& model_points = logo.model_columns;
  each_point(
      lanes,
      [&](std::size_t i) {
        return Vec3{model_points.x[i], model_points.y[i], model_points.z[i]};
      },
      world, [&](const Vec3& v) { return apply_object_matrix(logo.object_matrix, v); });
  PointColumns view;
  each_point(
      lanes,
      [&](std::size_t i) {
        return Vec3{world.x[i], world.y[i], world.z[i]};
      },
      view, [&](const Vec3& v) { return apply_camera(logo.camera, v); });
  for (std::size_t i = 0; i < model.vertex_count; ++i) {
    logo.world_vertices[i] = {world.x[i], world.y[i], world.z[i]};
    logo.vertex_depth[i] = static_cast<std::uint16_t>(view.z[i] + kDepthBias);
    logo.screen_points[i] = project({view.x[i], view.y[i], view.z[i]}, logo.perspective);
  }
}

}  // namespace demo
