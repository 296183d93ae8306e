// A codec document of mixed entities (lines, circles, arcs, texts and closed
// lightweight polylines on a grid) for the codec's writer benchmarks.
#pragma once

#include <cstdint>
#include <string>

#include "document/cad_document.h"

// Fills a new document with a repeatable mix of five entity kinds, placed on a grid 1000 columns
// wide. The index alone decides kind and position, so equal counts give equal entities in equal
// order. As 1000 is a multiple of 5, each column holds a single kind.
inline kestrand::CadDocument make_mixed_codec_document(std::int64_t entities) {
  kestrand::CadDocument d = kestrand::new_document();
    d.entities.reserve(entities);
    for (std::int64_t i = 0; i < entities; ++i) {
      // The integer division in y keeps a whole row level: i = 2503 gives x = 503 * 1.25 = 628.75,
      // y = 2 * 0.75 = 1.5 and, as 2503 % 5 is 3, a text.
      const double x = static_cast<double>(i % 1000) * 1.25;
      const double y = static_cast<double>(i / 1000) * 0.75;
      switch (i % 5) {
        case 0: {
          kestrand::Line line;
          line.start = {x, y, 0.0};
          line.end = {x + 1.0, y + 0.5, 0.0};
          (void)d.add_entity(kestrand::CadEntity(line));
          break;
        }
        case 1: {
          kestrand::Circle circle;
          circle.center = {x, y, 0.0};
          circle.radius = 0.3;
          (void)d.add_entity(kestrand::CadEntity(circle));
          break;
        }
        case 2: {
          kestrand::Arc arc;
          arc.center = {x, y, 0.0};
          arc.radius = 0.4;
          (void)d.add_entity(kestrand::CadEntity(arc));
          break;
        }
        case 3: {
          kestrand::Text text;
          text.insertion_point = {x, y, 0.0};
          text.text = "Label " + std::to_string(i);
          (void)d.add_entity(kestrand::CadEntity(text));
          break;
        }
        default: {
          kestrand::LwPolyline polyline;
          polyline.vertices = {{x, y}, {x + 1.0, y}, {x + 1.0, y + 0.5}, {x, y + 0.5}};
          polyline.closed = true;
          (void)d.add_entity(kestrand::CadEntity(polyline));
          break;
        }
      }
    }
  return d;
}
