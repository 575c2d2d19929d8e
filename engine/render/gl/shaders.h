#pragma once

#include "engine/render/gl/gl_api.h"

namespace pp::gl_shaders {

// Texels a row of the bone texture holds; the skinned shader's bone_texel divides by it.
inline constexpr int k_bone_row = 1024;

// Instanced and flat shaded: each triangle's last (provoking) vertex carries the face's normal,
// so the lighting is worked out once per vertex and held over the whole face; the pixels only
// mix in the fog. The shaders are built from a head (version and inputs), the shared lighting,
// and a main.
inline constexpr const char* k_version = k_glsl_prelude;

inline constexpr const char* k_lighting = R"(
uniform mat4 u_view_proj;
uniform vec3 u_camera;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec4 u_fog;
uniform vec2 u_fog_range;
flat out vec4 v_color;
out float v_fog;
// `axes` holds the model's three axis columns (rotation times scale, no shear).
void shade(vec4 world, mat3 axes, vec3 face_normal, vec4 base, float emission, float fog_on) {
    vec3 n = axes[0] * (face_normal.x / max(dot(axes[0], axes[0]), 1e-12)) +
             axes[1] * (face_normal.y / max(dot(axes[1], axes[1]), 1e-12)) +
             axes[2] * (face_normal.z / max(dot(axes[2], axes[2]), 1e-12));
    n = normalize(n);
    vec3 to_eye = u_camera - world.xyz;
    if (dot(n, to_eye) < 0.0) n = -n;
    float diffuse = max(dot(n, -u_light_dir), 0.0);
    vec3 ambient = mix(u_ground, u_sky, n.y * 0.5 + 0.5);
    vec3 lit = base.rgb * (ambient + u_light_color * diffuse);
    v_color = vec4(mix(lit, base.rgb, clamp(emission, 0.0, 1.0)), base.a);
    v_fog = 0.0;
    if (u_fog.a > 0.5 && fog_on > 0.5) {
        v_fog = clamp((length(to_eye) - u_fog_range.x) / max(u_fog_range.y - u_fog_range.x, 0.001), 0.0, 1.0);
    }
    gl_Position = u_view_proj * world;
}
)";

inline constexpr const char* k_rigid_inputs = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 a_color;
layout(location = 9) in vec3 a_face_normal;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_params;
mat4 model_matrix() { return mat4(i_model0, i_model1, i_model2, i_model3); }
)";

// Texels a bone's matrix takes: its top three rows, as a bone's bottom row is always 0 0 0 1
// (a software rasteriser pays for every texel a vertex reads).
inline constexpr int k_bone_texels = 3;

// Skinned: each vertex names its bone and colour slot; the bones' matrices and the slots'
// colours of every skinned mesh in view sit in one float texture, rows of k_bone_row texels
// read in order (texture buffers are not in OpenGL ES).
inline constexpr const char* k_skinned_inputs = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 a_color;
layout(location = 9) in vec3 a_face_normal;
layout(location = 10) in vec2 a_skin;
layout(location = 3) in vec4 i_skin;
uniform sampler2D u_bones;
vec4 bone_texel(int t) { return texelFetch(u_bones, ivec2(t % 1024, t / 1024), 0); }
mat4 model_matrix() {
    int t = int(i_skin.x) + int(a_skin.x) * 3;
    vec4 r0 = bone_texel(t);
    vec4 r1 = bone_texel(t + 1);
    vec4 r2 = bone_texel(t + 2);
    return mat4(vec4(r0.x, r1.x, r2.x, 0.0), vec4(r0.y, r1.y, r2.y, 0.0), vec4(r0.z, r1.z, r2.z, 0.0),
                vec4(r0.w, r1.w, r2.w, 1.0));
}
vec4 slot_color() { return bone_texel(int(i_skin.y) + int(a_skin.y)); }
)";

inline constexpr const char* k_rigid_main = R"(
void main() {
    mat4 model = model_matrix();
    shade(model * vec4(a_position, 1.0), mat3(model), a_face_normal, vec4(a_color, 1.0) * i_color, i_params.x,
          i_params.y);
}
)";

inline constexpr const char* k_skinned_main = R"(
void main() {
    mat4 model = model_matrix();
    shade(model * vec4(a_position, 1.0), mat3(model), a_face_normal, vec4(a_color, 1.0) * slot_color(), i_skin.z,
          i_skin.w);
}
)";

inline constexpr const char* k_lit_fragment = R"(
flat in vec4 v_color;
in float v_fog;
uniform vec4 u_fog;
out vec4 o_color;
void main() { o_color = vec4(mix(v_color.rgb, u_fog.rgb, v_fog), v_color.a); }
)";

// Blob shadows: a unit plane per shadow, dark in the middle and fading to its rim.
inline constexpr const char* k_shadow_vertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec4 i_color;
uniform mat4 u_view_proj;
out vec2 v_local;
out float v_alpha;
void main() {
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    v_local = a_position.xz * 2.0;
    v_alpha = i_color.a;
    gl_Position = u_view_proj * (model * vec4(a_position, 1.0));
}
)";

inline constexpr const char* k_shadow_fragment = R"(
in vec2 v_local;
in float v_alpha;
out vec4 o_color;
void main() {
    float d = length(v_local);
    if (d > 1.0) discard;
    o_color = vec4(0.05, 0.05, 0.08, v_alpha * (1.0 - smoothstep(0.35, 1.0, d)));
}
)";

// Outlines: the mesh pushed out along its smoothed normals by a width in pixels (rigid meshes
// take the width from the instance, skinned ones from a uniform).
inline constexpr const char* k_outline_main = R"(
uniform mat4 u_view_proj;
uniform vec2 u_viewport;
uniform vec4 u_outline;  // colour for skinned meshes
uniform float u_outline_width;
uniform int u_skinned;
out vec4 v_color;
void main() {
    mat4 model = model_matrix();
    vec4 clip = u_view_proj * (model * vec4(a_position, 1.0));
    vec3 n = normalize(mat3(model) * a_normal);
    vec2 dir = (u_view_proj * vec4(n, 0.0)).xy;
    if (dot(dir, dir) > 1e-12) dir = normalize(dir);
    float width = u_outline_width;
    v_color = u_outline;
    if (u_skinned == 0) {
        width = instance_width();
        v_color = instance_color();
    }
    clip.xy += dir * width * 2.0 / u_viewport * clip.w;
    gl_Position = clip;
}
)";

inline constexpr const char* k_rigid_outline_extras = R"(
float instance_width() { return i_params.z; }
vec4 instance_color() { return i_color; }
)";

inline constexpr const char* k_skinned_outline_extras = R"(
float instance_width() { return 0.0; }
vec4 instance_color() { return vec4(1.0); }
)";

inline constexpr const char* k_outline_fragment = R"(
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// Scales the world, drawn smaller than the screen, up to the whole screen: a quad that covers
// it (drawn as a strip of four corners), sampling the world's picture with linear filtering.
inline constexpr const char* k_upscale_vertex = R"(
out vec2 v_uv;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The world fills the bottom left of a target kept at the screen's size, so a new scale needs
// no new target; u_uv_max stops the filter at the last drawn texels' centres, as the edge of a
// target of the world's own size would.
inline constexpr const char* k_upscale_fragment = R"(
in vec2 v_uv;
uniform sampler2D u_world;
uniform vec2 u_uv_scale;
uniform vec2 u_uv_max;
out vec4 o_color;
void main() {
    o_color = texture(u_world, min(v_uv * u_uv_scale, u_uv_max));
}
)";

}  // namespace pp::gl_shaders
