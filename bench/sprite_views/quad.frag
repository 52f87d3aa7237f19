#version 450
layout(set = 0, binding = 0) uniform sampler2D uPicture;
layout(push_constant) uniform Push {
    vec4 screen;
    vec4 texels;
} push;
layout(location = 0) in vec2 vTexcoord;
layout(location = 0) out vec4 oColor;
void main() { oColor = texture(uPicture, vTexcoord) * vec4(1.0, 1.0, 1.0, push.screen.w); }
