#include "scene_buffers.h"

#include "canvas_view_p.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

namespace vorn::ui {
namespace {

std::uint32_t pack(std::uint32_t rgb, std::uint8_t transparency) {
  return (rgb & 0xFFFFFFu) | (std::uint32_t{item_alpha(transparency)} << 24);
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

// Copies the offscreen image into the viewport, shifted by whole pixels. The
// image holds premultiplied colours.
const char* kCopyVertexShader = R"(#version 330 core
const vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
void main() { gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0); }
)";

const char* kCopyFragmentShader = R"(#version 330 core
uniform sampler2D u_image;
uniform ivec2 u_shift;
uniform ivec2 u_origin;
out vec4 o_color;
void main() { o_color = texelFetch(u_image, ivec2(gl_FragCoord.xy) - u_origin + u_shift, 0); }
)";

// Pixels of margin around the canvas in the offscreen image.
constexpr int kCacheMargin = 256;

struct PanCache {
  unsigned fbo = 0, texture = 0, program = 0, vao = 0;
  int u_shift = -1, u_origin = -1;
  int texture_w = 0, texture_h = 0;
  const void* owner = nullptr;  // the scene drawn into the image
  double centre_x = 0.0, centre_y = 0.0, scale_x = 0.0, scale_y = 0.0;
  bool lineweights = false;
  bool valid = false;
  bool failed = false;  // no offscreen image on this system: draw directly
  std::uint64_t renders = 0;
};
PanCache cache_;

void forget_cached(const void* owner) {
  if (cache_.owner == owner) {
    cache_.owner = nullptr;
    cache_.valid = false;
  }
}

GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

}  // namespace

namespace {

// Appends the polyline (its vertices numbered from `first`) to every coarse
// level: a point is kept when it lies farther than the level's tolerance from
// the last kept one, and the last point always.
void thin_polyline(SceneMesh& mesh, std::span<const geom::Vec2> pts, std::uint32_t first) {
  for (int level = 0; level < kLineLevels; ++level) {
    const double t = mesh.level_tolerance[level], t2 = t * t;
    std::vector<std::uint32_t>& out = mesh.coarse_line_indices[level];
    std::size_t kept = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) {
      const double dx = pts[i].x - pts[kept].x, dy = pts[i].y - pts[kept].y;
      if (dx * dx + dy * dy <= t2 && i + 1 < pts.size()) continue;
      out.push_back(first + static_cast<std::uint32_t>(kept));
      out.push_back(first + static_cast<std::uint32_t>(i));
      kept = i;
    }
  }
}

// Whether a and b come within `reach` of each other on both axes.
bool overlaps(const render::SceneBounds& a, const render::SceneBounds& b, double reach) {
  return a.valid() && b.valid() && a.min_x - reach <= b.max_x && b.min_x <= a.max_x + reach &&
         a.min_y - reach <= b.max_y && b.min_y <= a.max_y + reach;
}

// Builds one run list over the items as they are added. An item of the other
// kind than the last run joins the last run of its own kind when its box keeps
// more than `reach` from everything drawn after that run (an infinite reach
// never joins: strict item order), else it starts a run. Runs of one kind
// cover consecutive stretches of that kind's index lists, so joining the last
// run of a kind only extends its count.
class RunBuilder {
 public:
  RunBuilder(std::vector<MeshRun>& runs, double reach) : runs_(runs), reach_(reach) {}

  // Before the item's indices are added.
  void begin(bool fill, const render::SceneBounds& box, const SceneMesh& mesh) {
    const int kind = fill ? 1 : 0, other = 1 - kind;
    target_ = runs_.size();
    if (!runs_.empty() && runs_.back().triangles == fill) {
      target_ = runs_.size() - 1;
      since_[other].unite(box);
    } else if (runs_.size() >= 2 && !overlaps(box, since_[kind], reach_)) {
      target_ = runs_.size() - 2;
    } else {
      MeshRun run;
      run.triangles = fill;
      run.first = static_cast<std::uint32_t>(fill ? mesh.triangle_indices.size() : mesh.line_indices.size());
      for (int level = 0; level < kLineLevels; ++level)
        run.level_first[level] = static_cast<std::uint32_t>(mesh.coarse_line_indices[level].size());
      runs_.push_back(run);
      since_[kind] = render::SceneBounds{};
      since_[other].unite(box);
    }
  }

  // After the item's indices are added.
  void end(bool fill, const SceneMesh& mesh) {
    MeshRun& run = runs_[target_];
    run.count = static_cast<std::uint32_t>(fill ? mesh.triangle_indices.size() : mesh.line_indices.size()) - run.first;
    for (int level = 0; level < kLineLevels; ++level)
      run.level_count[level] =
          static_cast<std::uint32_t>(mesh.coarse_line_indices[level].size()) - run.level_first[level];
  }

 private:
  std::vector<MeshRun>& runs_;
  double reach_;
  // since_[k]: the box of the items of the other kind drawn after the last
  // run of kind k (0 lines, 1 triangles).
  std::array<render::SceneBounds, 2> since_;
  std::size_t target_ = 0;
};

}  // namespace

SceneMesh scene_mesh(const render::Scene& scene, std::uint32_t background) {
  SceneMesh mesh;
  double diagonal = 0.0;
  if (scene.bounds.valid()) {
    mesh.origin_x = (scene.bounds.min_x + scene.bounds.max_x) * 0.5;
    mesh.origin_y = (scene.bounds.min_y + scene.bounds.max_y) * 0.5;
    diagonal = std::hypot(scene.bounds.max_x - scene.bounds.min_x, scene.bounds.max_y - scene.bounds.min_y);
    if (!std::isfinite(diagonal)) diagonal = 0.0;
  }
  // The whole sheet fitted to a canvas a thousand pixels high puts about
  // diagonal / 2^10 in a pixel; the levels reach from a quarter of that down
  // by factors of four.
  for (int level = 0; level < kLineLevels; ++level)
    mesh.level_tolerance[level] = diagonal * std::ldexp(1.0, -18 + 2 * level);
  float width = 1.0f;
  auto add_vertex = [&](geom::Vec2 p, std::uint32_t rgba) {
    mesh.vertices.push_back(CanvasVertex{static_cast<float>(p.x - mesh.origin_x),
                                         static_cast<float>(p.y - mesh.origin_y), rgba, width});
    return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
  };
  // The joined lists reach from a 2^-18 to a 2^-6 part of the sheet's
  // diagonal: the widest covers a fitted view on a canvas down to about 300
  // pixels; a view zoomed out further is drawn in strict order.
  std::vector<RunBuilder> builders;
  builders.reserve(kJoinLevels + 1);
  builders.emplace_back(mesh.runs, std::numeric_limits<double>::infinity());
  for (int level = 0; level < kJoinLevels; ++level) {
    mesh.join_reach[level] = diagonal * std::ldexp(1.0, -18 + 4 * level);
    builders.emplace_back(mesh.joined_runs[level], mesh.join_reach[level]);
  }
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
    // A mask hides what lies under it: the ground colour as it is, opaque,
    // whatever transparency the masking entity has.
    const bool mask = item.kind == render::SceneItemKind::Mask;
    const std::uint32_t rgba = mask ? pack(background, 0) : pack(item.display_color(background), item.transparency);
    bool finite = true;
    for (const geom::Vec2& p : pts) finite = finite && p.is_finite();
    if (!finite || pts.size() < (fill ? 3u : 2u)) continue;
    // Item order is kept where it matters (see RunBuilder).
    render::SceneBounds box;
    for (const geom::Vec2& p : pts) box.add(p);
    for (RunBuilder& builder : builders) builder.begin(fill, box, mesh);
    if (fill) {
      for (std::size_t i = 0; i + 2 < pts.size(); i += 3)
        for (int k = 0; k < 3; ++k) mesh.triangle_indices.push_back(add_vertex(pts[i + k], rgba));
    } else if (pts.size() >= 2) {
      const std::uint32_t first = add_vertex(pts[0], rgba);
      std::uint32_t previous = first;
      for (std::size_t i = 1; i < pts.size(); ++i) {
        const std::uint32_t next = add_vertex(pts[i], rgba);
        mesh.line_indices.push_back(previous);
        mesh.line_indices.push_back(next);
        previous = next;
      }
      if (diagonal > 0.0) thin_polyline(mesh, pts, first);
    }
    for (RunBuilder& builder : builders) builder.end(fill, mesh);
  }
  // A level that saves less than a quarter of the segments of the next finer
  // one in use is not worth its memory.
  std::size_t finer = mesh.line_indices.size();
  for (int level = 0; level < kLineLevels; ++level) {
    std::vector<std::uint32_t>& indices = mesh.coarse_line_indices[level];
    if (indices.size() * 4 > finer * 3) {
      std::vector<std::uint32_t>().swap(indices);
      mesh.level_tolerance[level] = 0.0;
      continue;
    }
    finer = indices.size();
  }
  return mesh;
}

const std::vector<MeshRun>& runs_for_pixel(const std::vector<MeshRun>& runs,
                                           const std::array<std::vector<MeshRun>, kJoinLevels>& joined_runs,
                                           const std::array<double, kJoinLevels>& join_reach, double pixel,
                                           bool lineweights) {
  const double reach = line_reach_pixels(lineweights) * pixel;
  for (int level = 0; level < kJoinLevels; ++level)
    if (join_reach[level] > 0.0 && join_reach[level] >= reach) return joined_runs[level];
  return runs;
}

SceneBuffers::~SceneBuffers() {
  forget_cached(this);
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
  runs_ = mesh.runs;
  joined_runs_ = mesh.joined_runs;
  join_reach_ = mesh.join_reach;
  triangle_count_ = static_cast<std::uint32_t>(mesh.triangle_indices.size());
  line_count_ = static_cast<std::uint32_t>(mesh.line_indices.size());
  for (int level = 0; level < kLineLevels; ++level) {
    level_first_[level] = static_cast<std::uint32_t>(indices.size());
    level_count_[level] = static_cast<std::uint32_t>(mesh.coarse_line_indices[level].size());
    level_tolerance_[level] = mesh.level_tolerance[level];
    indices.insert(indices.end(), mesh.coarse_line_indices[level].begin(), mesh.coarse_line_indices[level].end());
  }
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
  if (premultiply_)
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  else
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(vao_);
  // The coarsest level whose tolerance stays within half a pixel.
  int level_used = -1;
  const double half_pixel = 1.0 / (std::abs(scale_y) * std::max(viewport_h, 1.0f));
  for (int level = kLineLevels - 1; level >= 0; --level) {
    if (level_tolerance_[level] > 0.0 && level_tolerance_[level] <= half_pixel) {
      level_used = level;
      break;
    }
  }
  const bool wide = lineweights && wide_program_;
  if (wide) {
    glUseProgram(wide_program_);
    glUniform2f(w_offset_, ox, oy);
    glUniform2f(w_scale_, static_cast<float>(scale_x), static_cast<float>(scale_y));
    // Clip space spans 2 units; a width in pixels is w / viewport * 2 / 2 either side.
    glUniform2f(w_viewport_, std::max(viewport_w, 1.0f), std::max(viewport_h, 1.0f));
  }
  const auto elements = [](GLenum mode, std::uint32_t first, std::uint32_t count) {
    if (count == 0) return;
    glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
  };
  // A framebuffer pixel in drawing units: clip space spans 2 units over the viewport.
  const double pixel = std::max(2.0 / (std::abs(scale_x) * std::max(viewport_w, 1.0f)), 2.0 * half_pixel);
  for (const MeshRun& run : runs_for_pixel(runs_, joined_runs_, join_reach_, pixel, lineweights)) {
    if (run.triangles) {
      glUseProgram(program_);
      elements(GL_TRIANGLES, run.first, run.count);
      continue;
    }
    glUseProgram(wide ? wide_program_ : program_);
    if (level_used >= 0)
      elements(GL_LINES, level_first_[level_used] + run.level_first[level_used], run.level_count[level_used]);
    else
      elements(GL_LINES, triangle_count_ + run.first, run.count);
  }
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace vorn::ui

namespace vorn::ui {

void release_scene_cache() {
  if (cache_.fbo) glDeleteFramebuffers(1, &cache_.fbo);
  if (cache_.texture) glDeleteTextures(1, &cache_.texture);
  if (cache_.vao) glDeleteVertexArrays(1, &cache_.vao);
  if (cache_.program) glDeleteProgram(cache_.program);
  cache_.fbo = cache_.texture = cache_.vao = cache_.program = 0;
  cache_.texture_w = cache_.texture_h = 0;
  cache_.owner = nullptr;
  cache_.valid = false;
  cache_.failed = false;
}

namespace {

bool prepare_cache(int w, int h) {
  if (cache_.failed) return false;
  const int tw = w + 2 * kCacheMargin, th = h + 2 * kCacheMargin;
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  if (tw > max_size || th > max_size) return false;
  if (!cache_.program) {
    cache_.program = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, kCopyVertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kCopyFragmentShader);
    glAttachShader(cache_.program, vs);
    glAttachShader(cache_.program, fs);
    glLinkProgram(cache_.program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(cache_.program, GL_LINK_STATUS, &linked);
    if (!linked) {
      release_scene_cache();
      cache_.failed = true;
      return false;
    }
    cache_.u_shift = glGetUniformLocation(cache_.program, "u_shift");
    cache_.u_origin = glGetUniformLocation(cache_.program, "u_origin");
    glGenVertexArrays(1, &cache_.vao);
  }
  if (cache_.texture_w == tw && cache_.texture_h == th && cache_.fbo) return true;
  if (cache_.fbo) glDeleteFramebuffers(1, &cache_.fbo);
  if (cache_.texture) glDeleteTextures(1, &cache_.texture);
  glGenTextures(1, &cache_.texture);
  glBindTexture(GL_TEXTURE_2D, cache_.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &cache_.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, cache_.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cache_.texture, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    release_scene_cache();
    cache_.failed = true;
    return false;
  }
  cache_.texture_w = tw;
  cache_.texture_h = th;
  cache_.valid = false;
  return true;
}

}  // namespace

void SceneBuffers::draw_cached(double centre_x, double centre_y, double scale_x, double scale_y, bool lineweights,
                               int x, int y, int w, int h) {
  if (w <= 0 || h <= 0 || !prepare_cache(w, h)) {
    draw(centre_x, centre_y, scale_x, scale_y, lineweights, static_cast<float>(w), static_cast<float>(h));
    return;
  }
  // The shift of the image in pixels since it was drawn; clip space spans two
  // units over the viewport.
  const double shift_x = (centre_x - cache_.centre_x) * scale_x * w / 2.0;
  const double shift_y = (centre_y - cache_.centre_y) * scale_y * h / 2.0;
  const bool reusable = cache_.valid && cache_.owner == this && cache_.scale_x == scale_x && cache_.scale_y == scale_y &&
                        cache_.lineweights == lineweights && cache_.texture_w == w + 2 * kCacheMargin &&
                        cache_.texture_h == h + 2 * kCacheMargin && std::abs(shift_x) <= kCacheMargin &&
                        std::abs(shift_y) <= kCacheMargin && std::abs(shift_x - std::round(shift_x)) < 1e-3 &&
                        std::abs(shift_y - std::round(shift_y)) < 1e-3;
  if (!reusable) {
    // Draw the scene anew around the current centre, at the same pixel scale.
    GLint previous_fbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, cache_.fbo);
    glViewport(0, 0, cache_.texture_w, cache_.texture_h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Colours are stored premultiplied so that the copy blends like a direct draw.
    premultiply_ = true;
    draw(centre_x, centre_y, scale_x * w / cache_.texture_w, scale_y * h / cache_.texture_h, lineweights,
         static_cast<float>(cache_.texture_w), static_cast<float>(cache_.texture_h));
    premultiply_ = false;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_fbo));
    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    cache_.owner = this;
    cache_.centre_x = centre_x;
    cache_.centre_y = centre_y;
    cache_.scale_x = scale_x;
    cache_.scale_y = scale_y;
    cache_.lineweights = lineweights;
    cache_.valid = true;
    ++cache_.renders;
  }
  const int sx = static_cast<int>(std::lround(reusable ? shift_x : 0.0));
  const int sy = static_cast<int>(std::lround(reusable ? shift_y : 0.0));
  glUseProgram(cache_.program);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, cache_.texture);
  glUniform2i(cache_.u_shift, kCacheMargin + sx, kCacheMargin + sy);
  glUniform2i(cache_.u_origin, x, y);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(cache_.vao);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  glUseProgram(0);
}

std::uint64_t scene_cache_renders() { return cache_.renders; }

}  // namespace vorn::ui
