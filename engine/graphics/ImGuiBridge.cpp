/*
 * Runs Dear ImGui on the engine's managers: init registers the render states, creates the context
 * and builds the fonts, and then each frame calls newFrame, the widget code and render, in that
 * order. newFrame turns time, display size and input into ImGuiIO fields and reports back what
 * ImGui wants to capture; render closes the frame and replays its draw lists through Graphic. One
 * static state record links the calls, holding the atlas, the registered ids, the last time marker
 * and the last display width. Texture ids are pointers to ImGuiTextureBinding, so each binding
 * must stay alive until render has drawn the commands that use it.
 */
#include "engine/graphics/ImGuiBridge.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/input/InputCodes.h"
#include "engine/input/InputMgr.h"
#include "engine/core/math/Matrix44.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/time/TimeMgr.h"
#include "engine/graphics/Graphic.h"
#include "engine/graphics/GraphicContext.h"
#include "engine/graphics/GraphicsBackend.h"
#include "engine/graphics/RenderStates.h"
#include "engine/graphics/ShaderProgram.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureData.h"
#include "engine/graphics/TextureFormat.h"
#include "engine/graphics/TransientBuffers.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Kesto {

namespace {

// Shared by all the static methods of the bridge. The render state ids and the vertex declaration
// start as kNoRenderState, meaning not registered yet, and they are kept across shutdown.
struct BridgeState {
    bool initialised = false;
    Texture* atlas = nullptr;
    uint32_t atlasFlags = 0;
    ImGuiTextureBinding atlasBinding;
    ImFont* defaultFont = nullptr;
    ImFont* smallFont = nullptr;
    uint8_t depthState = kNoRenderState;
    uint8_t stencilState = kNoRenderState;
    uint8_t rasterizerState = kNoRenderState;
    uint8_t vertexDeclaration = kNoRenderState;
    int64_t previousMarker = 0;
    float scale = 1.0f;
    // Display width, in ImGui units, that the windows were last laid out for; onDisplaySizeChanged
    // divides the new width by it.
    float viewportWidth = 0.0f;
};

BridgeState& state() {
    static BridgeState s;
    return s;
}

constexpr uint32_t kNearestAtlasFlags = 0x1500; // nearest minification, magnification and mip selection

void* allocHook(size_t size, void*) { return ::operator new(size); }
void freeHook(void* block, void*) { ::operator delete(block); }

int64_t timeMarker() {
    TimeMgr* time = TimeMgr::getSingleton();
    return time ? time->getTimeMarker() : 0;
}

// ImGui units are physical pixels divided by the scale, so at scale 1 they are the same. Without a
// device manager the size falls back to 1280 by 720 before that division.
ImVec2 displaySize() {
    DeviceMgr* device = DeviceMgr::getSingleton();
    const float s = state().scale;
    if (!device) return ImVec2(1280.0f / s, 720.0f / s);
    return ImVec2(static_cast<float>(device->getPhysicalWidth()) / s, static_cast<float>(device->getPhysicalHeight()) / s);
}

// Registers the layout on first use and reuses the id afterwards. The offsets must match
// ImDrawVert: position at byte 0, texture coordinate at 8 and four normalised colour bytes at 16,
// which makes 20 bytes per vertex. The all-zero element ends the list.
uint8_t imguiVertexDeclaration() {
    BridgeState& s = state();
    if (s.vertexDeclaration == kNoRenderState) {
        const VertexElement elements[] = {{0, kSemPosition, kElemF32, 2},
                                          {8, kSemTexcoord0, kElemF32, 2},
                                          {16, kSemColor, kElemU8Norm, 4},
                                          {0, 0, 0, 0}};
        s.vertexDeclaration = registerVertexDeclaration(elements);
    }
    return s.vertexDeclaration;
}

} // namespace

// Overwrites the value if the name is present, otherwise inserts it in name order, so a name set
// through here appears once. The float is kept as its bit pattern: 1.0f is stored as 0x3F800000.
void ImGuiTextureBinding::setFloat(const char* name, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (Parameter& parameter : parameters) {
        if (parameter.name == name) {
            parameter.value = bits;
            return;
        }
    }
    Parameter parameter{name, bits};
    // lower_bound needs the list sorted by name already, so code that fills the public vector
    // directly must keep that order too.
    auto at = std::lower_bound(parameters.begin(), parameters.end(), parameter,
                               [](const Parameter& a, const Parameter& b) { return a.name < b.name; });
    parameters.insert(at, std::move(parameter));
}

// ---- pieces -------------------------------------------------------------------------------------

float ImGuiBridge::timeStep(int64_t previousMarker, int64_t nowMarker) {
    // Equal or backward markers count as one microsecond, so ImGui gets a positive step. Markers
    // 16667 apart give about 0.0167 seconds; with no time manager both markers are 0 and the step
    // is 0.000001.
    const int64_t delta = std::max<int64_t>(nowMarker - previousMarker, 1);
    return static_cast<float>(static_cast<double>(delta) / 1e6);
}

float ImGuiBridge::limitWheel(float value) { return std::clamp(value, -1.0f, 1.0f); }

void ImGuiBridge::stickInputs(float x, float y, float inputs[4]) {
    // The order is up, down, left, right. Each direction has a dead zone of 0.3 and reaches 1 at a
    // deflection of 0.9: x = -0.6 gives left (-0.6 + 0.3) / -0.6 = 0.5, while right comes out
    // negative and changes nothing when its input is already 0 or more.
    const float values[4] = {(y - 0.3f) / 0.6f, (y + 0.3f) / -0.6f, (x + 0.3f) / -0.6f, (x - 0.3f) / 0.6f};
    for (int i = 0; i < 4; ++i) {
        const float v = std::min(values[i], 1.0f);
        if (v > inputs[i]) inputs[i] = v;
    }
}

// Moves the rectangle to the display origin, then scales it to framebuffer pixels. With a display
// position of (10, 20) and a scale of 2, the clip (110, 70, 210, 120) becomes x 200, y 100, width
// 200, height 100. When the result is false, the scissor array is left unwritten.
bool ImGuiBridge::clipToScissor(const ImVec4& clip, const ImVec2& displayPosition, const ImVec2& framebufferScale,
                                int32_t scissor[4]) {
    const float x = (clip.x - displayPosition.x) * framebufferScale.x;
    const float y = (clip.y - displayPosition.y) * framebufferScale.y;
    const int32_t width = static_cast<int32_t>((clip.z - displayPosition.x) * framebufferScale.x - x);
    const int32_t height = static_cast<int32_t>((clip.w - displayPosition.y) * framebufferScale.y - y);
    // The test comes after truncation to whole pixels, so a sliver narrower than one pixel is
    // rejected as well.
    if (width <= 0 || height <= 0) return false;
    scissor[0] = std::max(static_cast<int32_t>(x), 0);
    scissor[1] = std::max(static_cast<int32_t>(y), 0);
    scissor[2] = width;
    scissor[3] = height;
    return true;
}

// Writes straight into ImGui's internal window records, since the public interface has no call
// that rescales them all. Without a context it does nothing.
void ImGuiBridge::scaleWindows(float factor) {
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (!context) return;
    const ImVec2 origin = ImGui::GetMainViewport()->Pos;
    for (ImGuiWindow* window : context->Windows) {
        const ImVec2 relative(window->Pos.x - origin.x, window->Pos.y - origin.y);
        // Only the offset from the viewport origin is scaled. With the origin at 100, a window at
        // 300 and a factor of 1.5, the new position is 100 + 200 * 1.5 = 400.
        window->Pos = ImVec2(ImFloor(origin.x + relative.x * factor), ImFloor(origin.y + relative.y * factor));
        window->Size = ImVec2(ImFloor(window->Size.x * factor), ImFloor(window->Size.y * factor));
        window->SizeFull = ImVec2(ImFloor(window->SizeFull.x * factor), ImFloor(window->SizeFull.y * factor));
        window->ContentSize = ImVec2(ImFloor(window->ContentSize.x * factor), ImFloor(window->ContentSize.y * factor));
    }
}

// ---- life cycle ---------------------------------------------------------------------------------

void ImGuiBridge::init() {
    BridgeState& s = state();
    DepthState depth;
    depth.flags = 0;
    // ImGui sends its triangles back to front, so a depth test that always passes lets later
    // windows cover earlier ones.
    depth.compare = kCompareAlways;
    s.depthState = registerDepthState(depth);
    StencilState stencil;
    stencil.reference = 0;
    stencil.readMask = 0;
    stencil.writeMask = 0;
    stencil.compare = kCompareAlways;
    stencil.depthFailOp = stencil.failOp = stencil.passOp = kStencilZero;
    s.stencilState = registerStencilState(stencil);
    RasterizerState rasterizer;
    // With culling off, the winding of the triangles does not matter.
    rasterizer.cull = kCullNone;
    s.rasterizerState = registerRasterizerState(rasterizer);

    // Must come before CreateContext, because the context itself is allocated through these hooks
    // and is later freed through them.
    ImGui::SetAllocatorFunctions(allocHook, freeHook, nullptr);
    if (!ImGui::GetCurrentContext()) ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = displaySize();
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr; // the debug windows keep no settings file beside the game
    const struct {
        ImGuiKey key;
        int code;
    } keyMap[] = {{ImGuiKey_Tab, 109}, {ImGuiKey_LeftArrow, 72}, {ImGuiKey_RightArrow, 74}, {ImGuiKey_UpArrow, 75}, {ImGuiKey_DownArrow, 73}, {ImGuiKey_PageUp, 121}, {ImGuiKey_PageDown, 122}, {ImGuiKey_Home, 120}, {ImGuiKey_End, 119}, {ImGuiKey_Insert, 118}, {ImGuiKey_Delete, 117}, {ImGuiKey_Backspace, 105}, {ImGuiKey_Space, 108}, {ImGuiKey_Enter, 107}, {ImGuiKey_Escape, 106}, {ImGuiKey_A, 29}, {ImGuiKey_C, 31}, {ImGuiKey_V, 50}, {ImGuiKey_X, 52}, {ImGuiKey_Y, 53}, {ImGuiKey_Z, 54}};
    // KeyMap holds indices into KeysDown. They are the engine's own key codes, so every code in
    // the table has to lie within the 29 to 132 range that newFrame copies.
    for (const auto& entry : keyMap) io.KeyMap[entry.key] = entry.code;
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(4, 4);
    style.WindowMinSize = ImVec2(16, 16);
    style.FramePadding = ImVec2(3, 2);
    style.ItemSpacing = ImVec2(7, 3);
    ImGui::SetColorEditOptions(ImGuiColorEditFlags_NoOptions | ImGuiColorEditFlags_AlphaBar |
                               ImGuiColorEditFlags_AlphaPreview);
    // A second init with the atlas still present must not add the two fonts again. After shutdown
    // the atlas is null, so a new context gets its fonts here.
    if (!s.atlas) {
        ImFontConfig defaultConfig;
        defaultConfig.SizePixels = 13.0f;
        s.defaultFont = io.Fonts->AddFontDefault(&defaultConfig);
        ImFontConfig smallConfig;
        smallConfig.SizePixels = 10.0f;
        // Moves the small font's glyphs up by one pixel, as y grows downwards.
        smallConfig.GlyphOffset.y = -1.0f;
        s.smallFont = io.Fonts->AddFontDefault(&smallConfig);
        createFontAtlas(false);
    }
    s.viewportWidth = io.DisplaySize.x;
    s.previousMarker = timeMarker();
    s.initialised = true;
}

// Needs only a context, not the initialised flag, which is why init can call it before it has
// finished. The old texture is released first; if no new one can be made, the binding holds a null
// texture and null is returned.
Texture* ImGuiBridge::createFontAtlas(bool linearFiltering) {
    BridgeState& s = state();
    if (!ImGui::GetCurrentContext()) return nullptr;
    if (s.atlas) {
        destroyTexture(s.atlas);
        s.atlas = nullptr;
    }
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Builds the atlas if necessary. The pixel memory belongs to io.Fonts, so it is not freed
    // here.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    s.atlasFlags = linearFiltering ? 0 : kNearestAtlasFlags;
    if (pixels && width > 0 && height > 0) {
        TextureData data;
        data.width = static_cast<uint16_t>(width);
        data.height = static_cast<uint16_t>(height);
        data.format = TextureFormat::RGBA8;
        data.setLayerCount(1);
        data.layer(0).data[0] = pixels;
        // Four bytes per pixel: an atlas of 512 by 64 takes 131072 bytes.
        data.layer(0).size[0] = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4u;
        s.atlas = createTextureFromData(data, s.atlasFlags);
        if (s.atlas) s.atlas->setDebugName("ImGuiAtlas");
    }
    s.atlasBinding.texture = s.atlas;
    s.atlasBinding.secondTexture = nullptr;
    s.atlasBinding.program = nullptr;
    // The id is the address of the binding inside the static state, not the texture itself. It
    // therefore stays the same when the atlas is rebuilt, and render reads the current texture
    // through it.
    io.Fonts->SetTexID(&s.atlasBinding);
    return s.atlas;
}

// Clearing the atlas and font pointers matters as much as releasing the objects: the fonts die
// with the context, and a null atlas is what makes the next init add them again.
void ImGuiBridge::shutdown() {
    BridgeState& s = state();
    if (s.atlas) {
        destroyTexture(s.atlas);
        s.atlas = nullptr;
    }
    if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
    s.defaultFont = s.smallFont = nullptr;
    s.initialised = false;
}

bool ImGuiBridge::isInitialised() { return state().initialised; }
ImFont* ImGuiBridge::getSmallFont() { return state().smallFont; }
Texture* ImGuiBridge::getFontAtlasTexture() { return state().atlas; }
uint32_t ImGuiBridge::getFontAtlasFlags() { return state().atlasFlags; }

// Rescales open windows by the ratio of widths alone, applied to both axes: going from 1280 to
// 1920 gives a factor of 1.5. It has to run before newFrame sees the new size, because newFrame
// also stores the width and the ratio would then be 1.
void ImGuiBridge::onDisplaySizeChanged() {
    BridgeState& s = state();
    if (!s.initialised || !ImGui::GetCurrentContext()) return;
    const float oldWidth = s.viewportWidth > 0.0f ? s.viewportWidth : ImGui::GetIO().DisplaySize.x;
    const ImVec2 size = displaySize();
    ImGui::GetIO().DisplaySize = size;
    s.viewportWidth = size.x;
    if (oldWidth > 0.0f && size.x != oldWidth) scaleWindows(size.x / oldWidth);
}

// ---- frame --------------------------------------------------------------------------------------

void ImGuiBridge::newFrame() {
    BridgeState& s = state();
    if (!s.initialised || !ImGui::GetCurrentContext()) return;
    ImGuiIO& io = ImGui::GetIO();
    InputMgr* input = InputMgr::getSingleton();
    // The capture flags are rebuilt every frame: lowered here, then raised after ImGui::NewFrame,
    // once ImGui has worked out what it wants.
    if (input) input->debugCapturesTouch = input->debugCapturesKeyboard = input->debugWantsText = false;
    const int64_t now = timeMarker();
    io.DeltaTime = timeStep(s.previousMarker, now);
    s.previousMarker = timeMarker();
    io.DisplaySize = displaySize();
    s.viewportWidth = io.DisplaySize.x;
    if (input) {
        DeviceMgr* device = DeviceMgr::getSingleton();
        // ImGui asks to move the pointer itself here, so the position goes from ImGui to the input
        // manager instead of the other way.
        if (io.WantSetMousePos) {
            input->setTouchPosition(static_cast<int32_t>(io.MousePos.x), static_cast<int32_t>(io.MousePos.y));
        } else {
            int32_t x = 0, y = 0;
            input->getTouchPosition(x, y);
            float sx = 1.0f, sy = 1.0f;
            if (device && device->getLogicalWidth() > 0 && device->getLogicalHeight() > 0) {
                sx = static_cast<float>(device->getPhysicalWidth()) / static_cast<float>(device->getLogicalWidth());
                sy = static_cast<float>(device->getPhysicalHeight()) / static_cast<float>(device->getLogicalHeight());
            }
            // Touch positions are in logical units. With a physical width of 1920 over a logical
            // width of 960, x = 100 becomes 200 at scale 1. If there is no device or a logical
            // size is not positive, the ratio stays 1.
            io.MousePos = ImVec2(static_cast<float>(x) * sx / s.scale, static_cast<float>(y) * sy / s.scale);
        }
        // MouseDown keeps its value between frames, so only the press and the release need a write
        // and a held touch stays down.
        if (input->isTouching() && input->wasTouchUp()) io.MouseDown[0] = true;
        else if (!input->isTouching() && input->wasTouching()) io.MouseDown[0] = false;
        io.MouseDown[1] = input->isButtonDown(InputDevice::kMouse, 135);
        io.MouseDown[2] = input->isButtonDown(InputDevice::kMouse, 134);
        io.MouseWheel = limitWheel(input->getValue(InputDevice::kMouse, 136));
        for (int code = 29; code <= 132; ++code) io.KeysDown[code] = input->isButtonDown(InputDevice::kKeyboard, code);
        // Key 91 also acts as Enter, whose index is 107. This has to follow the loop, which
        // rewrites entry 107 from its own key and would undo it.
        if (input->isButtonDown(InputDevice::kKeyboard, 91)) io.KeysDown[107] = true;
        io.KeyCtrl = input->isButtonDown(InputDevice::kKeyboard, 68) || input->isButtonDown(InputDevice::kKeyboard, 69);
        io.KeyShift = input->isButtonDown(InputDevice::kKeyboard, 70) || input->isButtonDown(InputDevice::kKeyboard, 71);
        io.KeyAlt = input->isButtonDown(InputDevice::kKeyboard, 66) || input->isButtonDown(InputDevice::kKeyboard, 67);
        // Characters typed since the last frame go to the text field being edited.
        if (const char* typed = input->getTypedText(); typed && typed[0]) io.AddInputCharactersUTF8(typed);
        // Pad navigation is read only if other code has turned on this config flag; init does not
        // set it. Codes 20 and 21 each drive two inputs, a focus change and a tweak speed.
        if (io.ConfigFlags & ImGuiConfigFlags_NavEnableGamepad) {
            const struct {
                ImGuiNavInput nav;
                int code;
            } pad[] = {{ImGuiNavInput_Activate, 18}, {ImGuiNavInput_Cancel, 17}, {ImGuiNavInput_Input, 16}, {ImGuiNavInput_Menu, 19}, {ImGuiNavInput_DpadLeft, 0}, {ImGuiNavInput_DpadRight, 2}, {ImGuiNavInput_DpadUp, 3}, {ImGuiNavInput_DpadDown, 1}, {ImGuiNavInput_FocusPrev, 20}, {ImGuiNavInput_TweakSlow, 20}, {ImGuiNavInput_FocusNext, 21}, {ImGuiNavInput_TweakFast, 21}};
            for (const auto& entry : pad) {
                if (input->isButtonDown(0, entry.code)) io.NavInputs[entry.nav] = 1.0f;
            }
            // The stick starts from the values already in NavInputs, because stickInputs only
            // raises them and so keeps a stronger input.
            float stick[4] = {io.NavInputs[ImGuiNavInput_LStickUp], io.NavInputs[ImGuiNavInput_LStickDown],
                              io.NavInputs[ImGuiNavInput_LStickLeft], io.NavInputs[ImGuiNavInput_LStickRight]};
            stickInputs(input->getValue(0, 4), input->getValue(0, 7), stick);
            io.NavInputs[ImGuiNavInput_LStickUp] = stick[0];
            io.NavInputs[ImGuiNavInput_LStickDown] = stick[1];
            io.NavInputs[ImGuiNavInput_LStickLeft] = stick[2];
            io.NavInputs[ImGuiNavInput_LStickRight] = stick[3];
        }
    }
    // All input must be in ImGuiIO by now, since ImGui works out hovering, focus and its capture
    // wishes for the frame in this call.
    ImGui::NewFrame();
    if (input) {
        if (io.WantCaptureMouse) input->debugCapturesTouch = true;
        if (io.WantCaptureKeyboard) input->debugCapturesKeyboard = true;
        if (io.WantTextInput) input->debugWantsText = true;
    }
}

void ImGuiBridge::render(Graphic* graphic) {
    BridgeState& s = state();
    if (!s.initialised || !ImGui::GetCurrentContext()) return;
    constexpr uint32_t kImGuiHash = djb2Hash("ImGui");
    GraphicContext* context = getCurrentGraphicContext();
    Profiler* profiler = Profiler::get();
    if (profiler) {
        profiler->beginMarker("ImGui", kImGuiHash);
        profiler->beginGpuMarker("ImGui", context, kImGuiHash);
    }
    ImGuiIO& io = ImGui::GetIO();
    // Draw callbacks get only the list and the command, so they can reach the Graphic through this
    // pointer.
    io.UserData = graphic;
    // Runs even when there is no graphic or context to draw with, so that the frame opened by
    // newFrame is still closed.
    ImGui::Render();
    ImDrawData* drawData = ImGui::GetDrawData();
    if (graphic && context && drawData && drawData->CmdListsCount > 0) {
        // Both matrices are replaced below and put back after the last list.
        const Matrix44 projection = graphic->getProjection();
        const Matrix44 current = graphic->getMatrix();
        Graphic::setViewport(0, 0, static_cast<uint16_t>(drawData->DisplaySize.x * drawData->FramebufferScale.x),
                             static_cast<uint16_t>(drawData->DisplaySize.y * drawData->FramebufferScale.y));
        // The bottom bound is passed before the top one, to match ImGui's downward y axis: a
        // display of 1280 by 720 at the origin gives 0, 1280, 720, 0.
        graphic->setProjection(Matrix44::makeOrtho(drawData->DisplayPos.x, drawData->DisplayPos.x + drawData->DisplaySize.x,
                                                   drawData->DisplayPos.y + drawData->DisplaySize.y, drawData->DisplayPos.y,
                                                   -1.0f, 1.0f));
        graphic->loadMatrix(Matrix44::identity());
        context->resetState();
        context->setDepthStateId(s.depthState);
        context->setStencilStateId(s.stencilState);
        context->setRasterizerStateId(s.rasterizerState);
        graphic->setBlendMode(2);
        ShaderProgram* defaultProgram = Graphic::getDefaultShaderProgram(5);
        s.atlasBinding.program = defaultProgram;
        graphic->setColor(1.0f, 1.0f, 1.0f);
        graphic->setAlpha(1.0f);
        Graphic::setForcedShaderProgram(defaultProgram);
        ShaderProgram* currentProgram = defaultProgram;
        Texture* lastTexture = nullptr;
        // A null texture is a valid binding, so lastTexture alone cannot tell that nothing has
        // been bound yet.
        bool textureBound = false;
        const uint8_t declaration = imguiVertexDeclaration();
        Graphic::setVertexDeclaration(declaration);
        for (int n = 0; n < drawData->CmdListsCount; ++n) {
            const ImDrawList* list = drawData->CmdLists[n];
            // A list larger than the transient pool gets a buffer of its own for this frame; the
            // slice's bytes are the list's vertices, copied when bound.
            const uint32_t vertexCount = static_cast<uint32_t>(list->VtxBuffer.Size);
            VertexBuffer* ownVertices = nullptr;
            BufferSlice vertices;
            // A list that exactly fills the pool still goes through it. At 20 bytes a vertex,
            // 10000 vertices need 200000 bytes.
            if (static_cast<size_t>(vertexCount) * sizeof(ImDrawVert) > getTransientVertexPoolSize()) {
                ownVertices = createVertexBufferById(declaration, vertexCount, 0);
                if (!ownVertices) continue;
                vertices = vertexBufferSlice(ownVertices);
                vertices.data = list->VtxBuffer.Data;
            } else {
                vertices = allocTransientVertices(declaration, vertexCount, 0);
                // A failed allocation drops this list only; the remaining lists are still tried.
                if (!vertices.buffer || !vertices.data) continue;
                std::memcpy(vertices.data, list->VtxBuffer.Data, static_cast<size_t>(vertexCount) * sizeof(ImDrawVert));
            }
            Graphic::bindVertexSlice(vertices);
            // Start of the current command's indices within the list. It must advance for
            // callbacks and clipped commands too: with counts of 6, 12 and 30 the starts are 0, 6
            // and 18, and skipping the second advance would make the third command read from 6.
            uint32_t indexCursor = 0;
            for (int c = 0; c < list->CmdBuffer.Size; ++c) {
                const ImDrawCmd& command = list->CmdBuffer[c];
                if (command.UserCallback) {
                    // ImDrawCallback_ResetRenderState is a marker value rather than a real
                    // function, so it must not be called.
                    if (command.UserCallback != ImDrawCallback_ResetRenderState) command.UserCallback(list, &command);
                    indexCursor += command.ElemCount;
                    continue;
                }
                int32_t scissor[4];
                if (clipToScissor(command.ClipRect, drawData->DisplayPos, drawData->FramebufferScale, scissor) &&
                    command.ElemCount > 0) {
                    graphic->setScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
                    auto* binding = static_cast<ImGuiTextureBinding*>(command.GetTexID());
                    if (binding) {
                        if (!textureBound || binding->texture != lastTexture) {
                            Graphic::setTexture(1, 0, binding->texture);
                            Graphic::setTexture(1, 1, binding->secondTexture);
                            lastTexture = binding->texture;
                            textureBound = true;
                        }
                        ShaderProgram* program = binding->program ? binding->program : defaultProgram;
                        if (program != currentProgram) {
                            Graphic::setForcedShaderProgram(program);
                            currentProgram = program;
                        }
                        // Parameters are written for each command, even if the program has not
                        // changed, because two bindings may share a program and differ in their
                        // values. Names the program does not have are skipped.
                        if (binding->program) {
                            for (const ImGuiTextureBinding::Parameter& parameter : binding->parameters) {
                                if (ShaderParam* param = binding->program->getParam(parameter.name.c_str())) {
                                    if (param->getElementSize() == 4) param->setValues(&parameter.value, 1);
                                    else param->setRawValues(&parameter.value, 1, 4, param->getDestinationStride());
                                }
                            }
                        }
                    }
                    IndexBuffer* ownIndices = nullptr;
                    BufferSlice indices;
                    // The same choice as for the vertices, but made per command, so a failure here
                    // loses one command and not the whole list.
                    if (static_cast<size_t>(command.ElemCount) * sizeof(ImDrawIdx) > getTransientIndexPoolSize()) {
                        ownIndices = createIndexBuffer(command.ElemCount, 0);
                        if (ownIndices) {
                            indices = indexBufferSlice(ownIndices);
                            indices.data = list->IdxBuffer.Data + indexCursor;
                        }
                    } else {
                        indices = allocTransientIndices(command.ElemCount, 0);
                        if (indices.data)
                            std::memcpy(indices.data, list->IdxBuffer.Data + indexCursor, command.ElemCount * sizeof(ImDrawIdx));
                    }
                    if (indices.buffer && indices.data) {
                        Graphic::bindIndexSlice(indices);
                        graphic->applyBlendMode();
                        graphic->drawBoundIndexed(kTriangleList);
                    }
                    // Can follow the draw directly because destruction is deferred until the GPU
                    // is done. For pooled indices the pointer is null and the call does nothing.
                    destroyIndexBuffer(ownIndices);
                }
                indexCursor += command.ElemCount;
            }
            destroyVertexBuffer(ownVertices);
        }
        // Unbinds the slices of this pass, whose buffers may already be queued for destruction.
        Graphic::bindVertexBuffer(nullptr);
        Graphic::bindIndexBuffer(nullptr);
        graphic->setProjection(projection);
        graphic->loadMatrix(current);
        graphic->setScissor(0, 0, 0, 0);
        // Ends the override; otherwise later drawing through Graphic would keep using the last
        // ImGui program.
        Graphic::setForcedShaderProgram(nullptr);
    }
    // Outside the drawing branch, so the markers opened above are closed even when nothing was
    // drawn.
    if (profiler) {
        profiler->endGpuMarker("ImGui", context, kImGuiHash);
        profiler->endMarker("ImGui", kImGuiHash);
    }
}

// ---- small helpers ------------------------------------------------------------------------------

void helpMarker(const char* text) {
    ImGui::TextDisabled("(?)");
    // Refers to the last item submitted, so it must directly follow the question mark.
    if (ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        // The wrap width follows the font: 35 * 13 = 455 pixels with the 13-pixel default font.
        ImGui::PushTextWrapPos(ImGui::GetFontSize() * 35.0f);
        // Unformatted, so a percent sign in the text is shown as it is.
        ImGui::TextUnformatted(text);
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }
}

// The buffer must really have 1024 bytes, since its size is not passed in. A formatting error
// gives an empty string and 0.
int32_t imguiFormat(char* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, 1024, format, args);
    va_end(args);
    if (written < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the full text would have had: for 2000 characters it reports
    // 2000, while 1023 and the terminator were stored.
    return std::min(written, 1023);
}

} // namespace Kesto
