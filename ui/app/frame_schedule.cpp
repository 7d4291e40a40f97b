#include "ui/app/frame_schedule.h"

#include <algorithm>
#include <cstring>

#include "imgui.h"
#include "imgui_internal.h"  // windows still fitting, focus requests in flight

namespace vx {

void FrameSchedule::set_refresh_rate(int hz) {
  if (hz <= 0) hz = 60;
  period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
}

void FrameSchedule::wake_at(Clock::time_point t) { timer_ = timer_ ? std::min(*timer_, t) : t; }

void FrameSchedule::frame_drawn(Clock::time_point started, uint64_t picture, bool in_motion) {
  // A frame drawn for input (or asked for at once) acts on it while it draws: a menu item takes
  // its click on the release and the change it makes shows only in the frame after. Such a
  // frame never counts as the second of two alike.
  const bool for_input = at_once_;
  at_once_ = false;
  timer_.reset();  // each frame asks again for what it still wants
  settled_ = !for_input && !in_motion && last_picture_ == picture;
  last_picture_ = picture;
  last_start_ = started;
}

std::optional<FrameSchedule::Clock::time_point> FrameSchedule::next_frame() const {
  if (at_once_) return Clock::time_point::min();
  std::optional<Clock::time_point> next = timer_;
  if (!settled_) next = next ? std::min(*next, last_start_ + period_) : last_start_ + period_;
  return next;
}

bool FrameSchedule::due(Clock::time_point now) const {
  auto next = next_frame();
  return next && *next <= now;
}

// ---- Fingerprints ----

namespace {

struct Hasher {
  uint64_t h;
  void word(uint64_t w) {
    h ^= w * 0x9E3779B97F4A7C15ull;
    h = (h << 29 | h >> 35) * 0xBF58476D1CE4E5B9ull;
  }
  void bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; n >= 8; p += 8, n -= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      word(w);
    }
    uint64_t tail = 0;
    if (n) std::memcpy(&tail, p, n);
    word(tail ^ (uint64_t(n) << 56));
  }
  void real(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    word(bits);
  }
};

}  // namespace

uint64_t picture_fingerprint(const ImDrawData* data, uint64_t salt) {
  Hasher hash{0x84222325CBF29CE4ull};
  hash.word(salt);
  if (!data || !data->Valid) return hash.h;
  hash.real(data->DisplayPos.x), hash.real(data->DisplayPos.y);
  hash.real(data->DisplaySize.x), hash.real(data->DisplaySize.y);
  for (int i = 0; i < data->CmdListsCount; ++i) {
    const ImDrawList* list = data->CmdLists[i];
    hash.bytes(list->VtxBuffer.Data, size_t(list->VtxBuffer.Size) * sizeof(ImDrawVert));
    hash.bytes(list->IdxBuffer.Data, size_t(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      hash.real(cmd.ClipRect.x), hash.real(cmd.ClipRect.y), hash.real(cmd.ClipRect.z), hash.real(cmd.ClipRect.w);
      hash.word(reinterpret_cast<uintptr_t>(cmd.TextureId));
      hash.word(uint64_t(cmd.VtxOffset) << 32 | cmd.IdxOffset);
      hash.word(cmd.ElemCount);
      hash.word(reinterpret_cast<uintptr_t>(cmd.UserCallback));
    }
  }
  return hash.h;
}

bool toolkit_settling() {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (!context) return false;
  const ImGuiContext& g = *context;
  for (const ImGuiWindow* w : g.Windows) {
    if (!w->Active && !w->WasActive) continue;
    if (w->Appearing || w->HiddenFramesCanSkipItems > 0 || w->HiddenFramesCannotSkipItems > 0 ||
        w->HiddenFramesForRenderOnly > 0 || w->AutoFitFramesX > 0 || w->AutoFitFramesY > 0)
      return true;
  }
  // A button let go in this frame: what it released (a menu item, a list entry) acts now, and
  // shows in the next frame. The press and the release of a quick click come in one batch of
  // events, so the release is seen in a frame that no event asked for.
  for (bool released : g.IO.MouseReleased)
    if (released) return true;
  // SetKeyboardFocusHere and item activation are carried out in the next frame.
  return g.NavMoveSubmitted || g.NavMoveForwardToNextFrame || g.NavNextActivateId != 0 || g.NavInitRequest ||
         g.ActiveIdIsJustActivated;
}

}  // namespace vx
