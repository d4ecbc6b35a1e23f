#include "graphics/shading/glsl_library.hpp"

namespace Orvel::Shading {

namespace {

// Lighting in world space: L points to the light, V to the camera, n is the fragment normal.
// A two-sided 2D material lights its back face with the mirrored terms.
const char* const LIGHT_GROUP = R"GLSL(vec3 get_light_amb_factor(in const Material2D material) {
	return material.ambient;
}
vec3 get_light_amb_factor(in const Material3D material) {
	return material.ambient;
}
vec3 get_light_diff_factor(in const Material2D material, in const Light light) {
	float d = dot(vec_norm_wld, normalize(light.pos - vec_vert_wld.xyz));
	if (d > 0.0) return light.color * material.refl_diff * d;
	if (material.two_sided) return light.color * material.refl_diff * -d;
	return vec3(0.0);
}
vec3 get_light_diff_factor(in const Material3D material, in const Light light) {
	float d = dot(vec_norm_wld, normalize(light.pos - vec_vert_wld.xyz));
	if (d > 0.0) return light.color * material.refl_diff * d;
	return vec3(0.0);
}
vec3 get_light_blinn_factor(in const Material2D material, in const Light light) {
	vec3 L = normalize(light.pos - vec_vert_wld.xyz);
	vec3 V = normalize(camera_pos - vec_vert_wld.xyz);
	vec3 H = normalize(L + V);
	float d = dot(vec_norm_wld, L);
	float s = dot(H, vec_norm_wld);
	if (d > 0.0) return light.color * material.refl_spec * pow(clamp(s, 0.0, 1.0), material.refl_exp);
	if (material.two_sided) return light.color * material.refl_spec * pow(clamp(-s, 0.0, 1.0), material.refl_exp);
	return vec3(0.0);
}
vec3 get_light_blinn_factor(in const Material3D material, in const Light light) {
	vec3 L = normalize(light.pos - vec_vert_wld.xyz);
	vec3 V = normalize(camera_pos - vec_vert_wld.xyz);
	vec3 H = normalize(L + V);
	float d = dot(vec_norm_wld, L);
	float s = dot(H, vec_norm_wld);
	if (d > 0.0) return light.color * material.refl_spec * pow(clamp(s, 0.0, 1.0), material.refl_exp);
	return vec3(0.0);
}
vec3 get_light_blinn_model(in const Material2D material, in const Light light) {
	return get_light_amb_factor(material) + get_light_diff_factor(material, light) + get_light_blinn_factor(material, light);
}
vec3 get_light_blinn_model(in const Material3D material, in const Light light) {
	return get_light_amb_factor(material) + get_light_diff_factor(material, light) + get_light_blinn_factor(material, light);
}
)GLSL";

// -1 outside the light's map (behind the light or off the unit square), 1 lit, 0 shadowed.
const char* const SHADOW_MAP_GROUP = R"GLSL(float get_shadowmap(sampler2D depthtex,vec4 light_vert) {
	if (!(light_vert.w > 0.0)) return -1.0;
	vec3 p = light_vert.xyz / light_vert.w;
	if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0) return -1.0;
	return clamp(p.z, 0.0, 1.0) <= textureProj(depthtex, light_vert).r ? 1.0 : 0.0;
}
)GLSL";

// The cube shadow map stores window depth; it is turned back into a distance along the
// dominant axis (a tie between the two largest components selects z).
const char* const CUBE_MAP_GROUP = R"GLSL(float get_cubemap_shadowmap(samplerCube depthtex, vec3 center, float near,float far) {
	vec3 dir = vec_vert_wld.xyz - center;
	vec3 a = abs(dir);
	float depth_wld = a.z;
	if (a.x > a.y && a.x > a.z) depth_wld = a.x;
	else if (a.y > a.x && a.y > a.z) depth_wld = a.y;
	float s = texture(depthtex, normalize(dir)).r;
	float dist = -near * far / (s * (far - near) - far);
	return depth_wld > dist ? 0.0 : 1.0;
}
vec4 get_cubemap_reflect(samplerCube cubetex, vec3 cubemap_normal_wld) {
	vec3 V = normalize(camera_pos - vec_vert_wld.xyz);
	return texture(cubetex, reflect(-V, cubemap_normal_wld));
}
vec4 get_cubemap_refract(samplerCube cubetex, vec3 cubemap_normal_wld, float eta) {
	vec3 V = normalize(camera_pos - vec_vert_wld.xyz);
	return texture(cubetex, refract(-V, cubemap_normal_wld, eta));
}
)GLSL";

// An object-space normal from a tangent-space normal map; blue is stored unsigned.
const char* const NORMAL_MAP_GROUP = R"GLSL(vec3 get_normalmap(sampler2D normalmap, vec2 uv) {
	vec3 t = texture(normalmap, uv).rgb;
	vec3 n = vec3((t.r - 0.5) * 2.0, (t.g - 0.5) * 2.0, t.b);
	return normalize(mat3(vec_tang_obj, vec_btng_obj, vec_norm_obj) * n);
}
)GLSL";

// Texture-coordinate offsets for height maps, returned negated for adding to the coordinates.
// Note the opposite sense of `recip` in the two functions.
const char* const PARALLAX_GROUP = R"GLSL(vec2 get_parallaxmap(sampler2D heightmap, vec2 texcoords, float scale, bool recip) {
	vec3 V = normalize(camera_pos - vec_vert_wld.xyz);
	vec3 v = inverse(mat3(vec_tang_wld, vec_btng_wld, vec_norm_wld)) * V;
	float h = texture(heightmap, texcoords).x;
	if (!recip) h = 1.0 - h;
	float hs = scale * h;
	vec2 offset = hs / v.z * v.xy;
	if (length(offset) > hs) offset = normalize(offset) * hs;
	return -offset;
}
vec2 get_parallaxocculsionmap(sampler2D heightmap, vec2 texcoords, float scale, bool recip, int min_samples,int max_samples) {
	vec3 V = normalize(camera_pos - vec_vert_wld.xyz);
	int steps = int(mix(float(max_samples), float(min_samples), dot(V, vec_norm_wld)));
	vec3 v = inverse(mat3(vec_tang_wld, vec_btng_wld, vec_norm_wld)) * V;
	vec2 full_offset = normalize(v.xy) * sqrt(dot(v, v) - v.z * v.z) / v.z;
	float step_size = 1.0 / float(steps);
	vec2 uv = texcoords;
	float bound = 1.0;
	float prev_height = 1.0;
	vec2 p1 = vec2(0.0);
	vec2 p2 = vec2(0.0);
	for (int i = 0; i < steps; ++i) {
		uv -= step_size * full_offset;
		float h = texture(heightmap, uv).r;
		if (recip) h = 1.0 - h;
		float height = 1.0 - scale + scale * h;
		bound -= step_size;
		if (height > bound) {
			p1 = vec2(bound, height);
			p2 = vec2(bound + step_size, prev_height);
			break;
		}
		prev_height = height;
	}
	float d1 = p1.x - p1.y;
	float d2 = p2.x - p2.y;
	float amount = (p1.x * d2 - p2.x * d1) / (d2 - d1);
	return -(full_offset * (1.0 - amount));
}
)GLSL";

// Caustic light colour projected like the shadow map; vec3(-1.0) outside the light's map.
const char* const CAUSTIC_GROUP = R"GLSL(vec3 get_causticmap(sampler2D caustictex,vec4 light_vert) {
	if (!(light_vert.w > 0.0)) return vec3(-1.0);
	vec3 p = light_vert.xyz / light_vert.w;
	if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0) return vec3(-1.0);
	return textureProj(caustictex, light_vert).rgb;
}
)GLSL";

struct LibraryGroup {
    const char* text;
    const char* triggers[4];  // unused entries are null
};

const LibraryGroup GROUPS[] = {
    {LIGHT_GROUP,
     {"get_light_amb_factor", "get_light_diff_factor", "get_light_blinn_factor",
      "get_light_blinn_model"}},
    {SHADOW_MAP_GROUP, {"get_shadowmap"}},
    {CUBE_MAP_GROUP, {"get_cubemap_shadowmap", "get_cubemap_reflect", "get_cubemap_refract"}},
    {NORMAL_MAP_GROUP, {"get_normalmap"}},
    {PARALLAX_GROUP, {"get_parallaxmap", "get_parallaxocculsionmap"}},
    {CAUSTIC_GROUP, {"get_causticmap"}},
};

}  // namespace

std::string glsl_library_for(const std::string& code_main) {
    std::string text;
    for (const LibraryGroup& group : GROUPS) {
        for (const char* trigger : group.triggers) {
            if (trigger != nullptr && code_main.find(trigger) != std::string::npos) {
                text += group.text;
                break;
            }
        }
    }
    return text;
}

}  // namespace Orvel::Shading
