#include "engine/core/Math.h"

#include <cmath>

namespace engine {

Quat QuatFromEuler(const Vec3& d) {
  const Vec3 r = glm::radians(d);
  // A turn about y alone (spinning coins, lane turns) is most of the calls;
  // the two identity factors would not change a bit of the result.
  if (r.x == 0.0f && r.z == 0.0f) return glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

namespace {
float Wrap360(float deg) {
  float w = std::fmod(deg, 360.0f);
  if (w < 0) w += 360.0f;
  if (w >= 359.9995f) w = 0.0f;
  return w;
}
}  // namespace

Vec3 EulerFromQuat(const Quat& qIn) {
  // Inverse of qy * qx * qz: read the matrix of the Y-X-Z rotation.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // m[col][row]; for R = Ry*Rx*Rz, element (row 1, col 2) = -sin(x).
  const float sx = -m[2][1];
  float x, y, z;
  if (std::fabs(sx) < 0.99999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

}  // namespace engine
