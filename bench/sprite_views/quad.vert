#version 450
// One 32x32 quad per instance: the corner comes from the vertex index, the top-left corner in
// pixels from the instance.
layout(location = 0) in vec2 aPosition;
layout(push_constant) uniform Push {
    vec4 screen; // 2 / width, 2 / height, quad size in pixels, alpha
    vec4 texels; // u0, v0, u1, v1 of the quad's picture
} push;
layout(location = 0) out vec2 vTexcoord;
void main() {
    vec2 corner = vec2(gl_VertexIndex & 1, gl_VertexIndex >> 1);
    vec2 pixel = aPosition + corner * push.screen.z;
    gl_Position = vec4(pixel * push.screen.xy - 1.0, 0.0, 1.0);
    vTexcoord = mix(push.texels.xy, push.texels.zw, corner);
}
