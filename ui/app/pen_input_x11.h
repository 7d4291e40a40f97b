// ui/app/pen_input_x11.h: the XInput2 records of pens and their motion, decoded. Includes
// Xlib: include it last, and only where X types are wanted.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <optional>
#include <span>
#include <vector>

namespace vx {

// The axis labels a pen's valuators carry.
struct PenAtoms {
  Atom abs_x = 0, abs_y = 0, abs_pressure = 0;
};

struct PenDevice {
  int id = 0;              // the slave device
  int pressure_axis = 0;   // valuator number of "Abs Pressure"
  double min = 0, max = 0; // its range
};

// A slave pointer (or floating slave) with Abs X, Abs Y and Abs Pressure axes; none otherwise.
std::optional<PenDevice> pen_device(const XIDeviceInfo& info, const PenAtoms& atoms);
std::vector<PenDevice> find_pens(const XIDeviceInfo* infos, int count, const PenAtoms& atoms);

// What one motion event says: whether a pen moved, and with what pressure when the event
// carries that axis (normalised by its range; none for an empty range or a value that is not
// finite). Master-device copies of slave events are not motions of their own.
struct PenMotion {
  bool counts = false;   // a slave device's motion (the one to take as the newest)
  bool from_pen = false;
  std::optional<float> pressure;
};
PenMotion decode_motion(const XIDeviceEvent& event, std::span<const PenDevice> pens);

}  // namespace vx
