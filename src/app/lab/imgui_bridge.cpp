#include "app/lab/imgui_bridge.hpp"

#include <GL/glew.h>

#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_opengl3.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "app/lab/font_lookup.hpp"
#include "app/virtual_keys.hpp"
#include "platform/clipboard.hpp"

namespace App::Lab {

namespace {

// The renderer's shaders for our OpenGL 4.0 core context: ImGui picks its GLSL 1.30 sources
// for any version below 4.10 and puts this line in front of them.
constexpr const char* GLSL_VERSION = "#version 400 core";
constexpr const char* FONT_PATTERN = "DejaVu Sans";
constexpr float FONT_PIXELS = 15.0f;

void map_keys(ImGuiIO& io) {
    io.KeyMap[ImGuiKey_Tab] = KEY_TAB;
    io.KeyMap[ImGuiKey_LeftArrow] = KEY_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = KEY_RIGHT;
    io.KeyMap[ImGuiKey_UpArrow] = KEY_UP;
    io.KeyMap[ImGuiKey_DownArrow] = KEY_DOWN;
    io.KeyMap[ImGuiKey_PageUp] = KEY_PAGE_UP;
    io.KeyMap[ImGuiKey_PageDown] = KEY_PAGE_DOWN;
    io.KeyMap[ImGuiKey_Home] = KEY_HOME;
    io.KeyMap[ImGuiKey_End] = KEY_END;
    io.KeyMap[ImGuiKey_Insert] = KEY_INSERT;
    io.KeyMap[ImGuiKey_Delete] = KEY_DELETE;
    io.KeyMap[ImGuiKey_Backspace] = KEY_BACKSPACE;
    io.KeyMap[ImGuiKey_Space] = KEY_SPACE;
    io.KeyMap[ImGuiKey_Enter] = KEY_ENTER;
    io.KeyMap[ImGuiKey_Escape] = KEY_ESCAPE;
    io.KeyMap[ImGuiKey_KeyPadEnter] = KEY_ENTER;
    io.KeyMap[ImGuiKey_A] = 'A';
    io.KeyMap[ImGuiKey_C] = 'C';
    io.KeyMap[ImGuiKey_V] = 'V';
    io.KeyMap[ImGuiKey_X] = 'X';
    io.KeyMap[ImGuiKey_Y] = 'Y';
    io.KeyMap[ImGuiKey_Z] = 'Z';
}

// DejaVu Sans rasterised by FreeType, or ImGui's own font when fontconfig has none. Returns
// the file loaded, or an empty string for the built-in font.
std::string load_font(ImGuiIO& io) {
    io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    // The atlas is sampled without filtering (see sample_font_unfiltered), which ImGui's
    // texture-drawn anti-aliased lines cannot take; they are drawn as geometry instead.
    io.Fonts->Flags |= ImFontAtlasFlags_NoBakedLines;
    const std::string file = find_font_file(FONT_PATTERN);
    if (!file.empty() && io.Fonts->AddFontFromFileTTF(file.c_str(), FONT_PIXELS) != nullptr) return file;
    io.Fonts->AddFontDefault();
    return "";
}

// The renderer samples its font atlas with linear filtering. ImGui puts every glyph on whole
// pixels at scale 1, where the nearest texel is the same colour, and the software renderer
// spends about a tenth of the lab window's frame less on the panel without the filtering.
void sample_font_unfiltered(const ImGuiIO& io) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(io.Fonts->TexID)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

// Popups, tooltips, child windows and windows without a background of their own lie over others
// or let the scene show through; the rest are ordinary windows.
constexpr ImGuiWindowFlags NOT_ORDINARY = ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup |
                                          ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoBackground;

// Fills the backgrounds of ImGui's ordinary windows (not popups, tooltips or child windows),
// opaque in `colour`, with scissored clears, which ImGui then draws over: the software renderer
// spends much of the panel's cost blending and texturing its whole rectangle, and a clear costs
// a fraction of that. Windows are ordered back to front, and only ordinary windows lie under
// the others, so filling them all before ImGui draws anything keeps the order.
void fill_window_backgrounds(const ImGuiContext& context, const float colour[3], int framebuffer_height) {
    GLfloat clear_colour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_colour);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(colour[0], colour[1], colour[2], 1.0f);
    for (const ImGuiWindow* window : context.Windows) {
        if (!window->WasActive || window->Hidden || window->Collapsed || (window->Flags & NOT_ORDINARY)) continue;
        // Below the title bar, which ImGui draws opaque itself; scissor rows count from the bottom.
        const float top = window->Pos.y + window->TitleBarHeight();
        const int x0 = static_cast<int>(window->Pos.x), x1 = static_cast<int>(window->Pos.x + window->Size.x);
        const int y0 = static_cast<int>(top), y1 = static_cast<int>(window->Pos.y + window->Size.y);
        if (x1 <= x0 || y1 <= y0) continue;
        glScissor(x0, framebuffer_height - y1, x1 - x0, y1 - y0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glClearColor(clear_colour[0], clear_colour[1], clear_colour[2], clear_colour[3]);
    glScissor(box[0], box[1], box[2], box[3]);
    if (!scissor) glDisable(GL_SCISSOR_TEST);
}

}  // namespace

ImGuiBridge::~ImGuiBridge() {
    if (context_ == nullptr) return;
    ImGui::SetCurrentContext(context_);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context_);
    context_ = nullptr;
}

void ImGuiBridge::start() {
    if (context_ != nullptr) return;
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // The panel's place and size come from the program each run, not from a file left behind.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendPlatformName = "ikdemo";
    map_keys(io);
    io.ClipboardUserData = this;
    io.SetClipboardTextFn = [](void*, const char* text) { Sarn::set_selection_text(Sarn::Selection::Clipboard, text); };
    io.GetClipboardTextFn = [](void* user) -> const char* {
        auto* bridge = static_cast<ImGuiBridge*>(user);
        bridge->clipboard_ = Sarn::get_selection_text(Sarn::Selection::Clipboard);
        return bridge->clipboard_.c_str();
    };
    ImGui::StyleColorsDark();
    // Ordinary windows get their background from fill_window_backgrounds, opaque; with no
    // alpha ImGui adds no rectangle of its own for it.
    ImGuiStyle& style = ImGui::GetStyle();
    window_background_[0] = style.Colors[ImGuiCol_WindowBg].x;
    window_background_[1] = style.Colors[ImGuiCol_WindowBg].y;
    window_background_[2] = style.Colors[ImGuiCol_WindowBg].z;
    style.Colors[ImGuiCol_WindowBg].w = 0.0f;
    font_file_ = load_font(io);
    // The renderer fetches its own OpenGL entry points (ImGui's small gl3w loader, through
    // libGL's glXGetProcAddress) beside GLEW's; both resolve to the same driver functions in
    // the current context, and the renderer saves and restores the state it touches.
    ImGui_ImplOpenGL3_Init(GLSL_VERSION);
}

void ImGuiBridge::mouse_move(int x, int y) {
    if (context_ == nullptr) return;
    ImGui::GetIO().MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
}

void ImGuiBridge::mouse_button(int button, bool down) {
    if (context_ == nullptr || button < 0 || button >= BUTTONS) return;
    button_held_[button] = down;
    if (down) button_pressed_[button] = true;
}

void ImGuiBridge::wheel(float horizontal, float vertical) {
    if (context_ == nullptr) return;
    ImGuiIO& io = ImGui::GetIO();
    io.MouseWheelH += horizontal;
    io.MouseWheel += vertical;
}

void ImGuiBridge::key(int code, bool down, bool ctrl, bool shift, bool alt) {
    if (context_ == nullptr) return;
    ImGuiIO& io = ImGui::GetIO();
    if (code >= 0 && code < KEYS) {
        key_held_[code] = down;
        if (down) key_pressed_[code] = true;
    }
    // The modifiers' own keys say it too, whichever event reports them first.
    ctrl_held_ = ctrl || (code == KEY_CONTROL && down);
    shift_held_ = shift || (code == KEY_SHIFT && down);
    alt_held_ = alt || (code == KEY_ALT && down);
    if (!down) {
        if (code == KEY_CONTROL) ctrl_held_ = false;
        if (code == KEY_SHIFT) shift_held_ = false;
        if (code == KEY_ALT) alt_held_ = false;
    }
    // A chord released before the next frame (Ctrl+V at a low frame rate) still reaches ImGui
    // as a chord: the modifiers held at a key's press stay down with it for that frame.
    if (down && code != KEY_CONTROL && code != KEY_SHIFT && code != KEY_ALT) {
        ctrl_pressed_ = ctrl_pressed_ || ctrl_held_;
        shift_pressed_ = shift_pressed_ || shift_held_;
        alt_pressed_ = alt_pressed_ || alt_held_;
    }
    io.KeyCtrl = ctrl_held_;
    io.KeyShift = shift_held_;
    io.KeyAlt = alt_held_;
}

void ImGuiBridge::character(std::uint32_t code_point) {
    if (context_ == nullptr) return;
    ImGui::GetIO().AddInputCharacter(code_point);
}

void ImGuiBridge::paste_at(int x, int y, const std::string& text) {
    if (context_ == nullptr || text.empty()) return;
    mouse_move(x, y);
    paste_text_ = text;
    paste_stage_ = 1;
}

void ImGuiBridge::focus(bool gained) {
    if (context_ == nullptr) return;
    ImGui::GetIO().AddFocusEvent(gained);
}

void ImGuiBridge::new_frame(int width, int height, float seconds) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    // ImGui refuses a frame time of zero.
    io.DeltaTime = seconds > 0.0f ? seconds : 1.0f / 60.0f;
    for (int i = 0; i < BUTTONS; ++i) {
        io.MouseDown[i] = button_held_[i] || button_pressed_[i];
        button_pressed_[i] = false;
    }
    // The field takes the click in one frame and the text in the next, once it is active.
    if (paste_stage_ == 1) {
        io.MouseDown[0] = true;
        paste_stage_ = 2;
    } else if (paste_stage_ == 2) {
        io.AddInputCharactersUTF8(paste_text_.c_str());
        paste_text_.clear();
        paste_stage_ = 0;
    }
    static_assert(KEYS <= IM_ARRAYSIZE(io.KeysDown), "ImGui keeps 512 keys");
    for (int i = 0; i < KEYS; ++i) {
        io.KeysDown[i] = key_held_[i] || key_pressed_[i];
        key_pressed_[i] = false;
    }
    io.KeyCtrl = ctrl_held_ || ctrl_pressed_;
    io.KeyShift = shift_held_ || shift_pressed_;
    io.KeyAlt = alt_held_ || alt_pressed_;
    ctrl_pressed_ = shift_pressed_ = alt_pressed_ = false;
    // The renderer makes its font texture in its first NewFrame.
    ImGui_ImplOpenGL3_NewFrame();
    if (!font_unfiltered_) {
        sample_font_unfiltered(io);
        font_unfiltered_ = true;
    }
    ImGui::NewFrame();
}

void ImGuiBridge::end_frame() { ImGui::Render(); }

void ImGuiBridge::render() {
    fill_window_backgrounds(*context_, window_background_, static_cast<int>(ImGui::GetIO().DisplaySize.y));
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

Vec4i ImGuiBridge::opaque_rect(int height) const {
    Vec4i rect{0, 0, 0, 0};
    if (context_ == nullptr) return rect;
    long largest = 0;
    for (const ImGuiWindow* window : context_->Windows) {
        if (!window->WasActive || window->Hidden || window->Collapsed || (window->Flags & NOT_ORDINARY)) continue;
        // One pixel in from every edge: the border and its smoothing blend over what lies below.
        const int x0 = static_cast<int>(std::ceil(window->Pos.x)) + 1;
        const int x1 = static_cast<int>(std::floor(window->Pos.x + window->Size.x)) - 1;
        const int y0 = static_cast<int>(std::ceil(window->Pos.y)) + 1;
        const int y1 = static_cast<int>(std::floor(window->Pos.y + window->Size.y)) - 1;
        const long area = static_cast<long>(x1 - x0) * static_cast<long>(y1 - y0);
        if (x1 <= x0 || y1 <= y0 || area <= largest) continue;
        largest = area;
        rect = Vec4i{x0, height - y1, x1 - x0, y1 - y0};
    }
    return rect;
}

bool ImGuiBridge::wants_pointer() const { return context_ != nullptr && ImGui::GetIO().WantCaptureMouse; }

bool ImGuiBridge::wants_keyboard() const { return context_ != nullptr && ImGui::GetIO().WantCaptureKeyboard; }

bool ImGuiBridge::claims_press(int x, int y) const {
    if (context_ == nullptr) return false;
    const ImVec2 point(static_cast<float>(x), static_cast<float>(y));
    // ImGui's public calls only answer for the pointer as of the last frame, so its window
    // list is read directly; tooltips follow the pointer and never take a press.
    for (const ImGuiWindow* window : context_->Windows)
        if (window->WasActive && !window->Hidden && !(window->Flags & ImGuiWindowFlags_Tooltip) &&
            window->Rect().Contains(point))
            return true;
    return false;
}

}  // namespace App::Lab
