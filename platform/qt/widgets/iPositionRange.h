// The value range shared by the knob and the LED bar: a position held within
// its two ends. An end may be written while the other is on its wrong side
// for a moment (a range being moved far in two writes); the position then
// sits on the end it fell below, else on the other.
#pragma once

namespace instruments {

struct PositionRange {
  double Min = 0.0;
  double Max = 100.0;
  double Position = 0.0;

  double Clamp(double Value) const {
    if (Value < Min) return Min;
    if (Value > Max) return Max;
    return Value;
  }
  // Each returns whether the position moved.
  bool SetPosition(double Value) { return Store(Clamp(Value)); }
  bool SetMin(double Value) {
    Min = Value;
    return Store(Clamp(Position));
  }
  bool SetMax(double Value) {
    Max = Value;
    return Store(Clamp(Position));
  }
  double Span() const { return Max - Min; }
  // Where the position lies on the scale, 0 at Min and 1 at Max; 0 while the
  // range is empty or upside down.
  double Fraction() const {
    const double span = Span();
    if (!(span > 0.0)) return 0.0;
    return (Position - Min) / span;
  }

 private:
  bool Store(double Value) {
    if (Value == Position) return false;
    Position = Value;
    return true;
  }
};

}  // namespace instruments
