#include "ui/app/shell.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(ShellClose, TheProgramsOwnCloseComesBackAsARequest) {
  struct Case {
    bool requested, close, cancel;
    CloseOutcome want;
  } cases[] = {
      {false, false, false, {false, false}},
      {true, false, false, {true, false}},   // the close button, nothing refused
      {true, false, true, {false, false}},   // refused: unsaved changes
      {false, true, false, {false, true}},   // a close command is checked like the button
      {true, true, true, {false, true}},
      {true, true, false, {true, false}},
  };
  for (const auto& c : cases) {
    ViewportCommands commands;
    commands.close = c.close;
    commands.cancel_close = c.cancel;
    EXPECT_EQ(close_outcome(c.requested, commands), c.want) << c.requested << c.close << c.cancel;
  }
}

}  // namespace
}  // namespace vx
