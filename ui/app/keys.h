// ui/app/keys.h: the keys the program reacts to, and one frame's key presses.
//
// The toolkit (ImGui 1.86 with its SDL backend) keeps key state indexed by SDL scancode and
// maps only a few named keys through io.KeyMap; it has no queue of presses and no way to
// consume one. The shell therefore hands each frame the key-down events that arrived
// (auto-repeats included) as `KeyPress` records, and the update consumes them itself.
// Letter keys are reported by the letter the keyboard layout produces, other keys by their
// position, so Ctrl+Z is the key labelled Z on any layout.
#pragma once
#include <string_view>
#include <vector>

#include <SDL_scancode.h>

#include "imgui.h"

namespace vx {

struct KeyPress {
  int key = 0;  // SDL scancode; for letters, the scancode of that letter on a US layout
  bool ctrl = false, shift = false, alt = false;  // held when the key went down
  bool repeat = false;                            // an auto-repeat of a held key
};

// Every key name the program uses, with its code and the toolkit's own name for it when the
// toolkit has one (-1: reached by scancode only).
struct KeyName {
  std::string_view name;
  int key;
  int imgui_key;
};
inline constexpr KeyName KEY_NAMES[] = {
    {"Z", SDL_SCANCODE_Z, ImGuiKey_Z},
    {"Y", SDL_SCANCODE_Y, ImGuiKey_Y},
    {"S", SDL_SCANCODE_S, -1},
    {"O", SDL_SCANCODE_O, -1},
    {"V", SDL_SCANCODE_V, ImGuiKey_V},
    {"E", SDL_SCANCODE_E, -1},
    {"B", SDL_SCANCODE_B, -1},
    {"P", SDL_SCANCODE_P, -1},
    {"M", SDL_SCANCODE_M, -1},
    {"G", SDL_SCANCODE_G, -1},
    {"L", SDL_SCANCODE_L, -1},
    {"I", SDL_SCANCODE_I, -1},
    {"U", SDL_SCANCODE_U, -1},
    {"K", SDL_SCANCODE_K, -1},
    {"Delete", SDL_SCANCODE_DELETE, ImGuiKey_Delete},
    {"Backspace", SDL_SCANCODE_BACKSPACE, ImGuiKey_Backspace},
    {"Escape", SDL_SCANCODE_ESCAPE, ImGuiKey_Escape},
    {"ArrowLeft", SDL_SCANCODE_LEFT, ImGuiKey_LeftArrow},
    {"ArrowRight", SDL_SCANCODE_RIGHT, ImGuiKey_RightArrow},
};

// The key code for a name of the table; -1 for a name it does not hold.
constexpr int key_code(std::string_view name) {
  for (const auto& k : KEY_NAMES)
    if (k.name == name) return k.key;
  return -1;
}

// One frame's presses. A press taken by a shortcut is not seen again.
class KeyPresses {
 public:
  KeyPresses() = default;
  explicit KeyPresses(std::vector<KeyPress> presses)
      : presses_(std::move(presses)), used_(presses_.size(), false) {}

  // Whether `key` went down this frame with Ctrl held; takes every such press.
  bool take_with_ctrl(int key) {
    bool any = false;
    for (size_t i = 0; i < presses_.size(); ++i)
      if (!used_[i] && presses_[i].key == key && presses_[i].ctrl) any = used_[i] = true;
    return any;
  }
  // The same, only for presses with Shift held (true) or not held (false).
  bool take_with_ctrl(int key, bool shift) {
    bool any = false;
    for (size_t i = 0; i < presses_.size(); ++i)
      if (!used_[i] && presses_[i].key == key && presses_[i].ctrl && presses_[i].shift == shift)
        any = used_[i] = true;
    return any;
  }
  // Whether `key` went down this frame, whatever the modifiers (taken presses aside).
  bool pressed(int key) const {
    for (size_t i = 0; i < presses_.size(); ++i)
      if (!used_[i] && presses_[i].key == key) return true;
    return false;
  }

 private:
  std::vector<KeyPress> presses_;
  std::vector<bool> used_;
};

}  // namespace vx
