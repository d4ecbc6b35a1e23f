#pragma once

#include <cstdint>
#include <string>

#include "math/math.hpp"

struct ImGuiContext;

namespace App::Lab {

// Dear ImGui on our platform layer, in the manner of ImGui's own GLFW and SDL backends: the
// frame hands over its input as it arrives (pointer, buttons, wheel, keys with modifiers,
// typed characters, focus) and the window size and frame time once per frame, and the bridge
// draws ImGui's lists with ImGui's OpenGL 3 renderer into the framebuffer bound for drawing.
// Nothing of ImGui exists until start(), so a program that never shows a panel pays nothing.
// ImGui's copy and paste go to the X selection CLIPBOARD.
class ImGuiBridge {
public:
    ImGuiBridge() = default;
    // Shuts ImGui down if it was started; the context it was started in must be current.
    ~ImGuiBridge();
    ImGuiBridge(const ImGuiBridge&) = delete;
    ImGuiBridge& operator=(const ImGuiBridge&) = delete;

    // Creates ImGui's context, loads the font (DejaVu Sans through fontconfig, else ImGui's
    // own) and starts the renderer in the current OpenGL context. Does nothing when started.
    void start();
    bool started() const { return context_ != nullptr; }

    // Input, in window client coordinates; ignored before start().
    void mouse_move(int x, int y);
    void mouse_button(int button, bool down);  // 0 left, 1 right, 2 middle
    void wheel(float horizontal, float vertical);  // notches, positive right and away from the user
    // A key by its virtual-key code with the modifiers held at that moment.
    void key(int code, bool down, bool ctrl, bool shift, bool alt);
    void character(std::uint32_t code_point);
    // Pastes `text` into the text field at (x, y), as X programs do on a middle click there:
    // a click that puts the field's cursor there, then the text as typed.
    void paste_at(int x, int y, const std::string& text);
    void focus(bool gained);

    // Begins an ImGui frame for a window of width x height pixels, `seconds` after the last.
    void new_frame(int width, int height, float seconds);
    // Ends the frame: its windows are laid out and its lists made, nothing drawn yet.
    void end_frame();
    // Draws the ended frame over what the bound framebuffer holds.
    void render();
    // The part of the window (left, bottom, width, height; rows from the bottom of a window
    // `height` pixels high) that the ended frame paints opaque: the inside of its ordinary
    // window, whose title bar ImGui draws opaque and whose body render() fills. Zero width when
    // there is none (collapsed, hidden, or ImGui not started).
    Vec4i opaque_rect(int height) const;

    // Whether ImGui uses the pointer or the keyboard now (from the last frame), in which case
    // the scene must not get them.
    bool wants_pointer() const;
    bool wants_keyboard() const;
    // Whether a button pressed now at (x, y) belongs to ImGui: the point lies on one of its
    // windows as last drawn. Unlike wants_pointer() it does not wait for a frame to see where
    // the pointer went, and a text field still being edited does not keep a press on the scene
    // from the scene.
    bool claims_press(int x, int y) const;

    // Which font was loaded: the file, or empty for ImGui's built-in one.
    const std::string& font_file() const { return font_file_; }

private:
    static constexpr int BUTTONS = 5;
    static constexpr int KEYS = 512;

    ImGuiContext* context_ = nullptr;
    // ImGui 1.86 samples buttons and keys once per frame, so a press released before the next
    // frame would be lost; such a press is held down for that one frame (as ImGui's own GLFW
    // backend of this version does).
    bool button_held_[BUTTONS] = {};
    bool button_pressed_[BUTTONS] = {};
    bool key_held_[KEYS] = {};
    bool key_pressed_[KEYS] = {};
    bool ctrl_held_ = false, shift_held_ = false, alt_held_ = false;
    bool ctrl_pressed_ = false, shift_pressed_ = false, alt_pressed_ = false;
    // A paste in progress (paste_at): 1 the click goes down, 2 it comes up and the text follows.
    int paste_stage_ = 0;
    std::string paste_text_;
    std::string clipboard_;  // what ImGui last read from the clipboard, kept while it reads
    std::string font_file_;
    bool font_unfiltered_ = false;  // the font atlas set to unfiltered sampling
    float window_background_[3] = {};  // the style's window background, drawn opaque by the bridge
};

}  // namespace App::Lab
