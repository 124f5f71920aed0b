/*
 * Builds the sample settings and flattens a frame style into a string that tests can compare
 * whole.
 */
#include "testing/boards.h"

Settings StandardBoard() {
  Settings s;
  s.BackgroundColour = 1;
  s.FrameColour = 14;
  s.TextColour = 15;
  s.HighlightColour = 11;
  s.FrameStyleNumber = 1;
  return s;
}

std::string FramePieces(const FrameStyle& f) {
  const char pieces[] = {f.Horizontal, f.Vertical,  f.TopLeft,    f.TopTee,
                         f.TopRight,   f.LeftTee,   f.Cross,      f.RightTee,
                         f.BottomLeft, f.BottomTee, f.BottomRight};
  // The explicit size is needed because the array has no terminating zero.
  return std::string(pieces, sizeof pieces);
}
