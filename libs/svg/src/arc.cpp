// Endpoint-to-centre conversion of elliptical arcs (SVG 1.1 implementation
// notes, F.6.5 and F.6.6).
#include <cmath>
#include <numbers>

#include "vorn/svg/reader.h"

namespace vorn::svg {

std::optional<ArcCenter> arc_endpoint_to_center(Point p1, double rx, double ry, double phi, bool large_arc,
                                                bool sweep, Point p2) {
  if (!(rx > 0.0) || !(ry > 0.0)) return std::nullopt;
  constexpr double kEps = 2.220446049250313e-16;
  constexpr double kTwoPi = 6.283185307179586;
  const double cs = std::cos(phi), sn = std::sin(phi);
  const double dx2 = (p1.x - p2.x) / 2.0, dy2 = (p1.y - p2.y) / 2.0;
  const double x1p = cs * dx2 + sn * dy2;
  const double y1p = -sn * dx2 + cs * dy2;
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (lambda > 1.0) {
    const double k = std::sqrt(lambda);
    rx *= k;
    ry *= k;
  }
  const double rx2 = rx * rx, ry2 = ry * ry;
  const double num = rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p;
  const double den = rx2 * y1p * y1p + ry2 * x1p * x1p;
  double coef = 0.0;
  if (den > 0.0 && num > 0.0) coef = std::sqrt(num / den);
  if (large_arc == sweep) coef = -coef;
  const double cxp = coef * rx * y1p / ry;
  const double cyp = -coef * ry * x1p / rx;
  const Point center{cs * cxp - sn * cyp + (p1.x + p2.x) / 2.0, sn * cxp + cs * cyp + (p1.y + p2.y) / 2.0};

  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
  const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
  const double theta1 = angle(1.0, 0.0, ux, uy);
  double delta = angle(ux, uy, vx, vy);
  if (!sweep && delta > 0.0) delta -= kTwoPi;
  if (sweep && delta < 0.0) delta += kTwoPi;
  if (std::fabs(delta) <= kEps) delta = (large_arc ? kTwoPi : kEps) * (sweep ? 1.0 : -1.0);
  // End points that overflowed give a centre or angles that are not finite;
  // they are returned as they are, so that the consumer can report the shape
  // as not representable instead of failing the whole file.
  return ArcCenter{center, theta1, delta};
}

}  // namespace vorn::svg
