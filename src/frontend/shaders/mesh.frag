#version 300 es
// A key light from the upper front left with a shadow map, a sky-and-floor
// ambient, and a highlight whose size follows the material's roughness and
// whose colour its metalness, and a fog that fades far things into the
// horizon's haze. Faces seen from behind are lit as their fronts would be.
//
// Written for a software rasteriser as much as for a phone's GPU: it has no
// branches (a software rasteriser runs both sides of each one), the shadow
// is one lookup that the sampler filters over 2 x 2 texels of the map, and
// its coordinates come ready from the vertex shader.
precision highp float;
precision mediump sampler2DShadow;
in vec3 v_normal;
in vec3 v_world;
in vec3 v_shadow; // the light's map coordinates, depth bias taken off
uniform vec3 u_eye;
uniform vec3 u_toLight;
uniform vec4 u_colour;
uniform float u_metallic;
uniform float u_roughness;
uniform bool u_receiveShadow;
uniform sampler2DShadow u_shadowMap;
uniform vec3 u_haze; // the horizon's colour, which far things fade into
uniform vec2 u_fog;  // where the fog starts and where it is whole, from the eye
uniform vec2 u_rim;  // the rim light: its strength and how narrow it is
uniform float u_darkest; // the least a colour's brightest channel is lit from, its hue kept (0 in the scene)
out vec4 o_colour;

// 1 where the key light reaches, 0 in shadow; a point outside the map (or a
// surface that takes no shadow) is lit.
float lightSeen() {
    bool inside = u_receiveShadow && all(greaterThan(v_shadow.xy, vec2(0.0))) && all(lessThan(v_shadow, vec3(1.0)));
    return inside ? texture(u_shadowMap, v_shadow) : 1.0;
}

void main() {
    vec3 toEye = normalize(u_eye - v_world);
    // A normal squashed to nothing (a skin fold) faces the eye.
    float length2 = dot(v_normal, v_normal);
    vec3 n = length2 > 1e-12 ? v_normal * inversesqrt(length2) : toEye;
    n = dot(n, toEye) < 0.0 ? -n : n;
    float brightest = max(max(u_colour.r, u_colour.g), u_colour.b);
    vec3 base = u_colour.rgb * max(1.0, u_darkest / max(brightest, 0.001));
    float seen = lightSeen();
    float lit = max(dot(n, u_toLight), 0.0) * mix(0.1, 1.0, seen);
    // Ambient: a warm floor bounce below, a cool sky above.
    vec3 ambient = mix(vec3(0.36, 0.31, 0.27), vec3(0.45, 0.48, 0.55), n.y * 0.5 + 0.5) * mix(0.8, 1.0, seen);
    vec3 diffuse = base * (ambient + vec3(1.0, 0.96, 0.9) * 0.75 * lit) * (1.0 - 0.5 * u_metallic);
    vec3 h = normalize(u_toLight + toEye);
    float shininess = mix(48.0, 4.0, u_roughness);
    float spec = pow(max(dot(n, h), 0.0), shininess) * (1.0 - u_roughness) * 0.6 * lit;
    vec3 specColour = mix(vec3(0.5), base * 1.6, u_metallic);
    // Metal mirrors its surroundings: a bright sky above, a darker floor
    // below, tinted by its own colour (so gold shines gold, not brown).
    vec3 r = reflect(-toEye, n);
    vec3 around = mix(vec3(0.16, 0.15, 0.15), vec3(0.95, 0.95, 0.93), smoothstep(-0.1, 0.45, r.y));
    vec3 mirrored = base * around * u_metallic * (0.75 - 0.5 * u_roughness);
    // A soft rim from behind keeps the figure clear of the wall.
    float edge = 1.0 - max(dot(n, toEye), 0.0);
    float rim = pow(edge, u_rim.y) * u_rim.x;
    vec3 colour = diffuse + mirrored + specColour * spec + vec3(rim);
    float far = clamp((length(u_eye - v_world) - u_fog.x) / (u_fog.y - u_fog.x), 0.0, 1.0);
    colour = mix(colour, u_haze, far * (2.0 - far) * 0.92);
    o_colour = vec4(min(colour, vec3(1.0)), u_colour.a);
}
