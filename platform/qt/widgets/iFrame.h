// Frame drawing shared by the instrument controls.
#pragma once
#include <QColor>
#include <QRect>
#include <cstdint>

class QPainter;

namespace instruments {

// The frame kinds, in the order of the controls' BorderStyle enumerations.
enum class FrameKind : uint8_t { None, Raised, Lowered, Single };

// Draws the frame just inside Outer and returns what lies within it.
QRect DrawFrame(QPainter& Painter, const QRect& Outer, FrameKind Kind);
// The same interior, without drawing.
QRect FrameInterior(const QRect& Outer, FrameKind Kind);

// Mixes Amount (0..1) of Over into Base.
QColor Blend(const QColor& Base, const QColor& Over, double Amount);

}  // namespace instruments
