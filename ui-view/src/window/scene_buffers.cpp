#include "scene_buffers.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>

namespace vorn::ui {
namespace {

std::uint32_t pack(std::uint32_t rgb, std::uint8_t transparency) {
  const std::uint32_t alpha = 255u - std::min<std::uint32_t>(transparency, 100u) * 255u / 100u;
  return (rgb & 0xFFFFFFu) | (alpha << 24);
}

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec4 a_color;
uniform vec2 u_offset;
uniform vec2 u_scale;
out vec4 v_color;
void main() {
  gl_Position = vec4((a_pos + u_offset) * u_scale, 0.0, 1.0);
  v_color = a_color;
}
)";

// Wide lines: each segment becomes a quad of its vertex's width in pixels.
const char* kWideVertexShader = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec4 a_color;
layout(location = 2) in float a_width;
uniform vec2 u_offset;
uniform vec2 u_scale;
out vec4 g_color;
out float g_width;
void main() {
  gl_Position = vec4((a_pos + u_offset) * u_scale, 0.0, 1.0);
  g_color = a_color;
  g_width = a_width;
}
)";

const char* kWideGeometryShader = R"(#version 330 core
layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;
in vec4 g_color[];
in float g_width[];
uniform vec2 u_viewport;
out vec4 v_color;
void main() {
  vec2 a = gl_in[0].gl_Position.xy;
  vec2 b = gl_in[1].gl_Position.xy;
  vec2 d = (b - a) * u_viewport;
  float l = length(d);
  vec2 n = l > 0.0 ? vec2(-d.y, d.x) / l : vec2(0.0, 1.0);
  vec2 off = n * g_width[0] / u_viewport;
  v_color = g_color[0];
  gl_Position = vec4(a + off, 0.0, 1.0); EmitVertex();
  gl_Position = vec4(a - off, 0.0, 1.0); EmitVertex();
  v_color = g_color[1];
  gl_Position = vec4(b + off, 0.0, 1.0); EmitVertex();
  gl_Position = vec4(b - off, 0.0, 1.0); EmitVertex();
  EndPrimitive();
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

}  // namespace

SceneMesh scene_mesh(const render::Scene& scene, std::uint32_t background) {
  SceneMesh mesh;
  if (scene.bounds.valid()) {
    mesh.origin_x = (scene.bounds.min_x + scene.bounds.max_x) * 0.5;
    mesh.origin_y = (scene.bounds.min_y + scene.bounds.max_y) * 0.5;
  }
  float width = 1.0f;
  auto add_vertex = [&](geom::Vec2 p, std::uint32_t rgba) {
    mesh.vertices.push_back(CanvasVertex{static_cast<float>(p.x - mesh.origin_x),
                                         static_cast<float>(p.y - mesh.origin_y), rgba, width});
    return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
  };
  for (std::size_t index = 0; index < scene.items.size(); ++index) {
    const render::SceneItem& item = scene.items[index];
    if (item.kind == render::SceneItemKind::Image) ++mesh.image_count;
    if (item.kind == render::SceneItemKind::Point || item.kind == render::SceneItemKind::ConstructionLine)
      mesh.special_items.push_back(static_cast<std::uint32_t>(index));
    const auto pts = scene.item_points(item);
    width = (item.lineweight > 0.0f && std::isfinite(item.lineweight))
                ? std::min(std::max(item.lineweight * 1.2f, 1.0f), 6.0f)
                : 1.0f;
    const bool fill = item.uses_fill_pool();
    if (!fill && item.kind != render::SceneItemKind::Polyline) continue;
    std::uint32_t rgb = item.kind == render::SceneItemKind::Mask ? background : item.display_color(background);
    const std::uint32_t rgba = pack(rgb, item.transparency);
    bool finite = true;
    for (const geom::Vec2& p : pts) finite = finite && p.is_finite();
    if (!finite) continue;
    if (fill) {
      for (std::size_t i = 0; i + 2 < pts.size(); i += 3)
        for (int k = 0; k < 3; ++k) mesh.triangle_indices.push_back(add_vertex(pts[i + k], rgba));
    } else if (pts.size() >= 2) {
      std::uint32_t previous = add_vertex(pts[0], rgba);
      for (std::size_t i = 1; i < pts.size(); ++i) {
        const std::uint32_t next = add_vertex(pts[i], rgba);
        mesh.line_indices.push_back(previous);
        mesh.line_indices.push_back(next);
        previous = next;
      }
    }
  }
  return mesh;
}

SceneBuffers::~SceneBuffers() {
  if (ebo_) glDeleteBuffers(1, &ebo_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
  if (wide_program_) glDeleteProgram(wide_program_);
}

void SceneBuffers::upload(const SceneMesh& mesh) {
  if (!program_) {
    program_ = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    u_offset_ = glGetUniformLocation(program_, "u_offset");
    u_scale_ = glGetUniformLocation(program_, "u_scale");
    wide_program_ = glCreateProgram();
    const GLuint wvs = compile(GL_VERTEX_SHADER, kWideVertexShader);
    const GLuint wgs = compile(GL_GEOMETRY_SHADER, kWideGeometryShader);
    const GLuint wfs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(wide_program_, wvs);
    glAttachShader(wide_program_, wgs);
    glAttachShader(wide_program_, wfs);
    glLinkProgram(wide_program_);
    glDeleteShader(wvs);
    glDeleteShader(wgs);
    glDeleteShader(wfs);
    w_offset_ = glGetUniformLocation(wide_program_, "u_offset");
    w_scale_ = glGetUniformLocation(wide_program_, "u_scale");
    w_viewport_ = glGetUniformLocation(wide_program_, "u_viewport");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
  }
  special_items = mesh.special_items;
  image_count = mesh.image_count;
  origin_x_ = mesh.origin_x;
  origin_y_ = mesh.origin_y;
  std::vector<std::uint32_t> indices = mesh.triangle_indices;
  indices.insert(indices.end(), mesh.line_indices.begin(), mesh.line_indices.end());
  triangle_count_ = static_cast<std::uint32_t>(mesh.triangle_indices.size());
  line_count_ = static_cast<std::uint32_t>(mesh.line_indices.size());
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(CanvasVertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(CanvasVertex),
                        reinterpret_cast<const void*>(offsetof(CanvasVertex, rgba)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex),
                        reinterpret_cast<const void*>(offsetof(CanvasVertex, width)));
  glBindVertexArray(0);
}

void SceneBuffers::draw(double centre_x, double centre_y, double scale_x, double scale_y, bool lineweights,
                        float viewport_w, float viewport_h) const {
  if (!program_) return;
  const float ox = static_cast<float>(origin_x_ - centre_x), oy = static_cast<float>(origin_y_ - centre_y);
  glUseProgram(program_);
  glUniform2f(u_offset_, ox, oy);
  glUniform2f(u_scale_, static_cast<float>(scale_x), static_cast<float>(scale_y));
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(vao_);
  if (triangle_count_) glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangle_count_), GL_UNSIGNED_INT, nullptr);
  if (line_count_) {
    if (lineweights && wide_program_) {
      glUseProgram(wide_program_);
      glUniform2f(w_offset_, ox, oy);
      glUniform2f(w_scale_, static_cast<float>(scale_x), static_cast<float>(scale_y));
      // Clip space spans 2 units; a width in pixels is w / viewport * 2 / 2 either side.
      glUniform2f(w_viewport_, std::max(viewport_w, 1.0f), std::max(viewport_h, 1.0f));
    }
    glDrawElements(GL_LINES, static_cast<GLsizei>(line_count_), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(triangle_count_) * sizeof(std::uint32_t)));
  }
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace vorn::ui
