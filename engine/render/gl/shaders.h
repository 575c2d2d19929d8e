#pragma once

namespace pp::gl_shaders {

// Instanced, flat shaded: the face normal comes from screen-space derivatives, so every
// triangle is shaded as one facet whatever the mesh's normals.
inline constexpr const char* k_lit_vertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 a_color;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_params;
uniform mat4 u_view_proj;
out vec3 v_world;
out vec4 v_color;
out vec2 v_params;
void main() {
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec4 world = model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_color = vec4(a_color, 1.0) * i_color;
    v_params = i_params.xy;
    gl_Position = u_view_proj * world;
}
)";

inline constexpr const char* k_lit_fragment = R"(#version 330 core
in vec3 v_world;
in vec4 v_color;
in vec2 v_params;
uniform vec3 u_camera;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec4 u_fog;
uniform vec2 u_fog_range;
out vec4 o_color;
void main() {
    vec3 n = normalize(cross(dFdx(v_world), dFdy(v_world)));
    vec3 to_eye = u_camera - v_world;
    if (dot(n, to_eye) < 0.0) n = -n;
    float diffuse = max(dot(n, -u_light_dir), 0.0);
    vec3 ambient = mix(u_ground, u_sky, n.y * 0.5 + 0.5);
    vec3 lit = v_color.rgb * (ambient + u_light_color * diffuse);
    vec3 c = mix(lit, v_color.rgb, clamp(v_params.x, 0.0, 1.0));
    if (u_fog.a > 0.5 && v_params.y > 0.5) {
        float f = clamp((length(to_eye) - u_fog_range.x) / max(u_fog_range.y - u_fog_range.x, 0.001), 0.0, 1.0);
        c = mix(c, u_fog.rgb, f);
    }
    o_color = vec4(c, v_color.a);
}
)";

// Blob shadows: a unit plane per shadow, dark in the middle and fading to its rim.
inline constexpr const char* k_shadow_vertex = R"(#version 330 core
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

inline constexpr const char* k_shadow_fragment = R"(#version 330 core
in vec2 v_local;
in float v_alpha;
out vec4 o_color;
void main() {
    float d = length(v_local);
    if (d > 1.0) discard;
    o_color = vec4(0.05, 0.05, 0.08, v_alpha * (1.0 - smoothstep(0.35, 1.0, d)));
}
)";

// Outlines: the mesh pushed out along its smoothed normals by a width in pixels.
inline constexpr const char* k_outline_vertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_params;
uniform mat4 u_view_proj;
uniform vec2 u_viewport;
out vec4 v_color;
void main() {
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec4 clip = u_view_proj * (model * vec4(a_position, 1.0));
    vec3 n = normalize(mat3(model) * a_normal);
    vec2 dir = (u_view_proj * vec4(n, 0.0)).xy;
    if (dot(dir, dir) > 1e-12) dir = normalize(dir);
    clip.xy += dir * i_params.z * 2.0 / u_viewport * clip.w;
    v_color = i_color;
    gl_Position = clip;
}
)";

inline constexpr const char* k_outline_fragment = R"(#version 330 core
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

}  // namespace pp::gl_shaders
