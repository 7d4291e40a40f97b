/*
 * Reads pen pressure through an X connection of its own, beside the one SDL holds. Starting the
 * listener selects motion and device changes and scans the devices for pens; polling then drains
 * the queue, decodes each motion against that list and remembers the pressure between calls. The
 * decoding functions work on plain XInput2 records and need no connection, while the listener
 * state owns the connection and closes it when freed.
 */
#include "ui/app/pen_input.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>

#include "ui/app/pen_input_x11.h"

namespace vx {

// ---- Decoding ----

std::optional<PenDevice> pen_device(const XIDeviceInfo& info, const PenAtoms& atoms) {
  if (info.use != XISlavePointer && info.use != XIFloatingSlave) return std::nullopt;
  bool x = false, y = false;
  std::optional<PenDevice> pen;
  for (int i = 0; i < info.num_classes; ++i) {
    if (!info.classes[i] || info.classes[i]->type != XIValuatorClass) continue;
    const auto* v = reinterpret_cast<const XIValuatorClassInfo*>(info.classes[i]);
    if (v->label == atoms.abs_x) x = true;
    else if (v->label == atoms.abs_y) y = true;
    else if (v->label == atoms.abs_pressure) pen = PenDevice{info.deviceid, v->number, v->min, v->max};
  }
  // Checked after the loop because the axes may come in any order, pressure first included.
  if (!x || !y) return std::nullopt;
  return pen;
}

std::vector<PenDevice> find_pens(const XIDeviceInfo* infos, int count, const PenAtoms& atoms) {
  std::vector<PenDevice> pens;
  for (int i = 0; i < count; ++i)
    if (auto p = pen_device(infos[i], atoms)) pens.push_back(*p);
  return pens;
}

PenMotion decode_motion(const XIDeviceEvent& ev, std::span<const PenDevice> pens) {
  PenMotion out;
  // A master pointer repeats its slave's motion with its own deviceid but the slave's sourceid, so
  // device 2 with source 9 is a copy and is not counted.
  out.counts = ev.deviceid == ev.sourceid;
  auto pen = std::find_if(pens.begin(), pens.end(), [&](const PenDevice& p) { return p.id == ev.sourceid; });
  if (!out.counts || pen == pens.end()) return out;
  out.from_pen = true;
  // Values are packed: one per set bit of the mask, in axis order.
  const XIValuatorState& vs = ev.valuators;
  // With mask bits 0 and 2 set and pressure on axis 2, packed is 1 on arrival, so values[1] is
  // read; 512 in a range of 0 to 1024 gives 0.5.
  int packed = 0;
  for (int axis = 0; axis < vs.mask_len * 8; ++axis) {
    if (!XIMaskIsSet(vs.mask, axis)) continue;
    if (axis == pen->pressure_axis) {
      double range = pen->max - pen->min;
      if (!(range > 0)) break;
      double value = (vs.values[packed] - pen->min) / range;
      if (std::isfinite(value)) out.pressure = static_cast<float>(std::clamp(value, 0.0, 1.0));
      break;
    }
    ++packed;
  }
  return out;
}

// ---- The listener ----

struct PenListenerState {
  Display* display = nullptr;
  int opcode = 0;
  PenAtoms atoms;
  std::vector<PenDevice> pens;
  std::optional<float> newest;      // of the newest motion, when a pen's
  // Shared by all pens, and kept while another device moves.
  std::optional<float> pen_pressure;  // the pens' last reported pressure
};

void free_pen_listener(PenListenerState* state) {
  if (!state) return;
  if (state->display) XCloseDisplay(state->display);
  delete state;
}

static void scan_pens(PenListenerState& s) {
  int count = 0;
  XIDeviceInfo* infos = XIQueryDevice(s.display, XIAllDevices, &count);
  s.pens = infos ? find_pens(infos, count, s.atoms) : std::vector<PenDevice>{};
  if (infos) XIFreeDeviceInfo(infos);
}

PenListener start_pen_listener(SDL_Window* window) {
  PenListener listener;
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the caller to have filled in the version.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return listener;
  Display* d = XOpenDisplay(DisplayString(info.info.x11.display));
  if (!d) return listener;
  // From here the state owns the connection, so the early return below closes it through the
  // deleter.
  listener.state.reset(new PenListenerState{d});
  PenListenerState& s = *listener.state;
  int event = 0, error = 0, major = 2, minor = 0;
  if (!XQueryExtension(d, "XInputExtension", &s.opcode, &event, &error) || XIQueryVersion(d, &major, &minor) != Success) {
    listener.state.reset();
    return listener;
  }
  unsigned char motion[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(motion, XI_Motion);
  XIEventMask on_window{XIAllDevices, sizeof motion, motion};
  XISelectEvents(d, info.info.x11.window, &on_window, 1);
  unsigned char hierarchy[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(hierarchy, XI_HierarchyChanged);
  XIEventMask on_root{XIAllDevices, sizeof hierarchy, hierarchy};
  XISelectEvents(d, DefaultRootWindow(d), &on_root, 1);
  s.atoms = {XInternAtom(d, "Abs X", False), XInternAtom(d, "Abs Y", False), XInternAtom(d, "Abs Pressure", False)};
  // Needs the atoms set above, and comes after the event selection so that a device added in
  // between still causes a rescan.
  scan_pens(s);
  XFlush(d);
  return listener;
}

std::optional<float> poll_pen_pressure(PenListener& listener) {
  if (!listener.state) return std::nullopt;
  PenListenerState& s = *listener.state;
  // XPending counts events that can be read without waiting, so XNextEvent does not block here.
  while (XPending(s.display) > 0) {
    XEvent ev;
    XNextEvent(s.display, &ev);
    XGenericEventCookie* cookie = &ev.xcookie;
    // XGetEventData is tried last: once it succeeds the data must be freed, which the end of the
    // loop does.
    if (cookie->type != GenericEvent || cookie->extension != s.opcode || !XGetEventData(s.display, cookie)) continue;
    if (cookie->evtype == XI_HierarchyChanged) {
      scan_pens(s);  // tablets may appear only when the pen first comes near
    } else if (cookie->evtype == XI_Motion) {
      PenMotion m = decode_motion(*static_cast<const XIDeviceEvent*>(cookie->data), s.pens);
      if (m.counts) {
        if (m.pressure) s.pen_pressure = m.pressure;
        // A pen motion without the axis keeps the pen's last pressure; any other device
        // hands the pointer back to the speed model.
        s.newest = m.from_pen ? s.pen_pressure : std::nullopt;
      }
    }
    XFreeEventData(s.display, cookie);
  }
  // With no new events this is still the result of the last counted motion.
  return s.newest;
}

}  // namespace vx
