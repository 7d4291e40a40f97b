/*
 * Checks the pen decoding on hand-built XInput2 records, so no X server is needed. One helper
 * builds device descriptions and the other motion events; both hold the arrays their records point
 * into, so a helper must outlive the use of its record. The first test sorts pens from other
 * devices, and the second runs a table of motions against a fixed list of pens.
 */
#include <gtest/gtest.h>  // before Xlib, whose macros it would trip on

#include <cmath>
#include <limits>
#include <vector>

#include "ui/app/pen_input_x11.h"

namespace vx {
namespace {

const PenAtoms ATOMS{11, 12, 13};

// A device with valuators labelled as given, numbered in order; pressure runs 0..max.
struct FakeDevice {
  std::vector<XIValuatorClassInfo> valuators;
  std::vector<XIAnyClassInfo*> classes;
  XIDeviceInfo info{};

  // valuators gets its full size before any address is taken; growing it later could leave classes
  // pointing at freed memory.
  FakeDevice(int id, int use, std::vector<Atom> labels, double max = 1024) : valuators(labels.size()) {
    for (size_t i = 0; i < labels.size(); ++i) {
      valuators[i].type = XIValuatorClass;
      valuators[i].label = labels[i];
      valuators[i].number = int(i);
      valuators[i].min = 0;
      // The other axes end at 4096, so the expected 1024 shows that the range came from the
      // pressure axis.
      valuators[i].max = labels[i] == ATOMS.abs_pressure ? max : 4096;
      classes.push_back(reinterpret_cast<XIAnyClassInfo*>(&valuators[i]));
    }
    info.deviceid = id;
    info.use = use;
    info.num_classes = int(classes.size());
    info.classes = classes.data();
  }
};

TEST(PenDecoding, PensAreSlavesWithBothAbsoluteAxesAndPressure) {
  FakeDevice pen(9, XISlavePointer, {ATOMS.abs_x, ATOMS.abs_y, ATOMS.abs_pressure});
  FakeDevice mouse(10, XISlavePointer, {101, 102});
  FakeDevice master(2, XIMasterPointer, {ATOMS.abs_x, ATOMS.abs_y, ATOMS.abs_pressure});
  FakeDevice no_y(11, XISlavePointer, {ATOMS.abs_x, ATOMS.abs_pressure});
  // Pressure comes first here, so its axis number must be 0 and the position axes are found after
  // it.
  FakeDevice floating(12, XIFloatingSlave, {ATOMS.abs_pressure, ATOMS.abs_y, ATOMS.abs_x});
  std::vector<XIDeviceInfo> all{pen.info, mouse.info, master.info, no_y.info, floating.info};
  auto pens = find_pens(all.data(), int(all.size()), ATOMS);
  ASSERT_EQ(pens.size(), 2u);
  EXPECT_EQ(pens[0].id, 9);
  EXPECT_EQ(pens[0].pressure_axis, 2);
  EXPECT_EQ(pens[0].max, 1024);
  EXPECT_EQ(pens[1].id, 12);
  EXPECT_EQ(pens[1].pressure_axis, 0);
}

// A motion event of `source` carrying the given (axis, value) pairs.
struct FakeMotion {
  unsigned char mask[2] = {};
  std::vector<double> values;
  XIDeviceEvent ev{};
  // Values are stored in the order given, while the decoder reads them by ascending axis, so list
  // the axes in ascending order; the two mask bytes hold axes 0 to 15.
  FakeMotion(int device, int source, std::vector<std::pair<int, double>> axes) {
    for (auto [axis, value] : axes) {
      XISetMask(mask, axis);
      values.push_back(value);
    }
    ev.evtype = XI_Motion;
    ev.deviceid = device;
    ev.sourceid = source;
    ev.valuators.mask_len = sizeof mask;
    ev.valuators.mask = mask;
    ev.valuators.values = values.data();
  }
};

TEST(PenDecoding, MotionPressureIsNormalisedAndOnlyAPensCounts) {
  const std::vector<PenDevice> pens{{9, 2, 0, 1024}, {12, 5, 100, 100}};  // the second has no range
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    int device, source;
    std::vector<std::pair<int, double>> axes;
    bool counts, from_pen;
    std::optional<float> pressure;
  };
  // For pen 9 the raw value is divided by 1024: 512 gives 0.5, and 4096 gives 4, which is clamped
  // to 1. In the last case device and source differ, so the motion is not counted even though
  // source 9 is a pen.
  const std::vector<Case> cases = {
      {9, 9, {{0, 10}, {1, 20}, {2, 512}}, true, true, 0.5f},
      {9, 9, {{2, 1024}}, true, true, 1.0f},         // values packed: the only one is pressure
      {9, 9, {{0, 10}, {1, 20}}, true, true, std::nullopt},  // pressure unchanged, not sent
      {9, 9, {{2, 4096}}, true, true, 1.0f},         // held to the range
      {9, 9, {{2, nan}}, true, true, std::nullopt},
      {12, 12, {{5, 100}}, true, true, std::nullopt},
      {10, 10, {{0, 1}, {1, 2}, {2, 300}}, true, false, std::nullopt},  // a mouse
      {2, 9, {{2, 512}}, false, false, std::nullopt},                   // the master's copy
  };
  for (const Case& c : cases) {
    FakeMotion m(c.device, c.source, c.axes);
    PenMotion got = decode_motion(m.ev, pens);
    EXPECT_EQ(got.counts, c.counts) << c.device << "/" << c.source;
    EXPECT_EQ(got.from_pen, c.from_pen) << c.device;
    EXPECT_EQ(got.pressure, c.pressure) << c.device;
  }
}

}  // namespace
}  // namespace vx
